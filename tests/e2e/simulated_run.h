// A test run of the simulator on a pseudo-terminal, in a folder of its own that goes with the
// test, read through the virtual port library by the unchanged programs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "json_lines.h"

namespace kelvaro::test {

class SimulatedRun : public testing::Test {
  protected:
    void SetUp() override {
        // A parameterised test's name holds a "/": one folder, not a folder in a folder.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvaro-e2e-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("LIBSERIALPORT_PATH", KELVARO_VIRTUAL_PORT_DIR, 1);
        setenv("KELVARO_VIRTUAL_PORTS", path("port").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::unique_ptr<ChildProcess> startSimulator(std::vector<std::string> args) {
        args.insert(args.end(), {"--pty", "--link", path("port"), "--log", path("sim.log")});
        auto sim =
            std::make_unique<ChildProcess>("kelvaro-sim", args, path("sim.out"), path("sim.err"));
        EXPECT_TRUE(waitForPath(path("port"), childWaitSeconds)) << readFile(path("sim.err"));
        return sim;
    }

    std::vector<nlohmann::json> loggedFrames() const {
        return jsonLines(readFile(path("sim.log")));
    }

    std::filesystem::path dir_;
};

}  // namespace kelvaro::test

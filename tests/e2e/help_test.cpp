// Every program and verb answers --help with its usage on standard output and exit code 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "version.h"

namespace kelvaro::test {
namespace {

class Help : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Help, PrintsTheUsageAndSucceeds) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string out =
        (dir / ("kelvaro-help-" + std::to_string(::getpid()) + ".out")).string();
    const std::string err =
        (dir / ("kelvaro-help-" + std::to_string(::getpid()) + ".err")).string();
    std::vector<std::string> args(GetParam().begin() + 1, GetParam().end());
    ChildProcess program(GetParam().front(), args, out, err);
    EXPECT_EQ(program.waitFor(childWaitSeconds), std::optional<int>(0)) << readFile(err);
    EXPECT_EQ(readFile(out).rfind("usage: " + GetParam().front(), 0), 0u) << readFile(out);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
}

INSTANTIATE_TEST_SUITE_P(Programs, Help,
                         testing::Values(std::vector<std::string>{"kelvaro-cli", "--help"},
                                         std::vector<std::string>{"kelvaro-cli", "decode",
                                                                  "--help"},
                                         std::vector<std::string>{"kelvaro-cli", "ports", "--help"},
                                         std::vector<std::string>{"kelvaro-cli", "record", "-h"},
                                         std::vector<std::string>{"kelvaro-sim", "--help"},
                                         std::vector<std::string>{"kelvaro-tool", "--help"}));

class Version : public testing::TestWithParam<std::string> {};

// What a bug report starts with: the program, its version, the day it was built.
TEST_P(Version, PrintsTheProgramItsVersionAndBuildDay) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string out =
        (dir / ("kelvaro-version-" + std::to_string(::getpid()) + ".out")).string();
    const std::string err =
        (dir / ("kelvaro-version-" + std::to_string(::getpid()) + ".err")).string();
    ChildProcess program(GetParam(), {"--version"}, out, err);
    EXPECT_EQ(program.waitFor(childWaitSeconds), std::optional<int>(0)) << readFile(err);
    EXPECT_EQ(readFile(out).rfind(GetParam() + " " + std::string(programVersion) + " (built ", 0),
              0u)
        << readFile(out);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
}

INSTANTIATE_TEST_SUITE_P(Programs, Version,
                         testing::Values("kelvaro-cli", "kelvaro-sim", "kelvaro-tool"));

}  // namespace
}  // namespace kelvaro::test

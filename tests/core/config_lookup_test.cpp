// Which configuration file a program reads: the one given, the user's own copy, the installed
// one; and where the files delivered with the program are found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "config/app_config.h"
#include "temporary_folder.h"
#include "text/utf8_path.h"

namespace kelvaro {
namespace {

// Sets an environment variable for one test, and puts back what was there.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name), before_(environmentVariable(name)) {
        set(value);
    }
    ~ScopedVariable() { set(before_.value_or("")); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void set(const std::string& value) {
#ifdef _WIN32
        _putenv_s(name_, value.c_str());
#else
        if (value.empty()) {
            unsetenv(name_);
        } else {
            setenv(name_, value.c_str(), 1);
        }
#endif
    }
    const char* name_;
    std::optional<std::string> before_;
};

#ifdef _WIN32
constexpr const char* userFolderVariable = "APPDATA";
#else
constexpr const char* userFolderVariable = "XDG_CONFIG_HOME";
#endif

TEST(ConfigLookup, TheFileGivenWinsThenTheUsersCopyThenTheInstalledOne) {
    test::TemporaryFolder folder;
    const ScopedVariable userFolder(userFolderVariable, utf8Of(folder.path()));
    const auto own = folder / "Kelvaro" / "config.json";
    ASSERT_EQ(userConfigPath(), own);

    EXPECT_EQ(configPath(), assetPath(configAsset)) << "no copy of the user's yet";
    std::filesystem::create_directory(folder / "Kelvaro");
    std::ofstream(own) << R"({"config": {"serialPort": {"baudRate": 9600}}})";
    EXPECT_EQ(configPath(), own);
    EXPECT_EQ(configuredBaudRate(configPath()), 9600);
    EXPECT_EQ(configPath("/elsewhere/bench.json"), pathFromUtf8("/elsewhere/bench.json"));
}

#ifdef _WIN32
// A program started without the variables (by a service, a scheduled task) still keeps its
// queues and finds the user's copy in the shell's own folders, as the window's other files are.
TEST(ConfigLookup, WithoutTheVariablesTheShellsKnownFoldersServe) {
    const ScopedVariable local("LOCALAPPDATA", "");
    const ScopedVariable roaming("APPDATA", "");
    const auto state = userStateFolder();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->filename(), "Kelvaro");
    EXPECT_TRUE(std::filesystem::is_directory(state->parent_path()));
    const auto own = userConfigPath();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->filename(), "config.json");
    EXPECT_TRUE(std::filesystem::is_directory(own->parent_path().parent_path()));
}
#endif

#ifndef _WIN32
TEST(ConfigLookup, WithoutXdgConfigHomeTheUsersCopyIsInDotConfig) {
    const ScopedVariable home("HOME", "/home/ana");
    for (const char* xdg : {"", "relative/config"}) {  // a relative one is to be ignored
        const ScopedVariable userFolder("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(userConfigPath(), std::filesystem::path("/home/ana/.config/Kelvaro/config.json"))
            << xdg;
    }
    const ScopedVariable noHome("HOME", "");
    const ScopedVariable noXdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(userConfigPath(), std::nullopt);
}
#endif

// A build folder (and Windows) keeps the files beside the program; the tests run from one.
TEST(ConfigLookup, TheDeliveredFilesAreBesideTheProgramInABuild) {
    EXPECT_EQ(dataDirectory(), programDirectory());
    EXPECT_TRUE(std::filesystem::exists(assetPath(configAsset))) << assetPath(configAsset);
}

}  // namespace
}  // namespace kelvaro

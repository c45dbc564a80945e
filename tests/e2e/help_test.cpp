// Every program and verb answers --help with its usage on standard output and exit code 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "version.h"

namespace kelvaro::test {
namespace {

// What a program of the build printed and how it ended; its output files are removed.
struct ProgramRun {
    // Empty when the wait ran out before the program ended, so a comparison with 0 fails for a
    // program that hangs as well as for one that reports an error.
    std::optional<int> exit;
    std::string out;
    std::string err;
};

// Sends both streams to files in the temporary folder, waits for the program up to the shared
// limit, then reads the files back and deletes them.
ProgramRun run(const std::string& program, const std::vector<std::string>& args) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes that run side by side apart. Within one process the
    // names repeat from run to run, which works because the runs follow each other and each
    // removes its files before it returns.
    const std::string out =
        (dir / ("kelvaro-help-" + std::to_string(::getpid()) + ".out")).string();
    const std::string err =
        (dir / ("kelvaro-help-" + std::to_string(::getpid()) + ".err")).string();
    ProgramRun ran;
    {
        // The inner block destroys the child before its output files are read and removed.
        ChildProcess child(program, args, out, err);
        ran.exit = child.waitFor(childWaitSeconds);
    }
    ran.out = readFile(out);
    ran.err = readFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return ran;
}

class Help : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Help, PrintsTheUsageAndSucceeds) {
    // The first element names the program and the rest are its arguments, so a parameter must hold
    // at least one element.
    const ProgramRun ran = run(GetParam().front(), {GetParam().begin() + 1, GetParam().end()});
    EXPECT_EQ(ran.exit, std::optional<int>(0)) << ran.err;
    // Searching backwards from position 0 can match only at the very start: any text before the
    // usage line gives npos instead of 0.
    EXPECT_EQ(ran.out.rfind("usage: " + GetParam().front(), 0), 0u) << ran.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Help,
                         testing::Values(std::vector<std::string>{"kelvaro-cli", "--help"},
                                         std::vector<std::string>{"kelvaro-cli", "decode",
                                                                  "--help"},
                                         std::vector<std::string>{"kelvaro-cli", "ports", "--help"},
                                         std::vector<std::string>{"kelvaro-cli", "record", "-h"},
                                         std::vector<std::string>{"kelvaro-sim", "--help"},
                                         std::vector<std::string>{"kelvaro-tool", "--help"}));

// A verb's help says what each option does, how to stop when it runs on, and shows an example.
TEST(Help, EachVerbExplainsItselfWithAnExample) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string out =
        (dir / ("kelvaro-verb-" + std::to_string(::getpid()) + ".out")).string();
    const std::string err =
        (dir / ("kelvaro-verb-" + std::to_string(::getpid()) + ".err")).string();
    // Each verb with pieces of text its help must contain. They are searched for one by one, so
    // their order and the layout around them are free to change.
    const std::vector<std::pair<std::string, std::vector<std::string>>> verbs = {
        {"record",
         {"--port NAME", "--baud N", "--config FILE", "~/.config/Kelvaro/config.json", "--period S",
          "every whole frame is kept", "--csv FILE", "--jsonl", "Ctrl-C"}},
        {"decode", {"--time T", "standard input", "Exits 0"}},
        {"show", {"--phase P", "--hide L", "--time T"}},
        {"ports", {"one name a line"}},
    };
    for (const auto& [verb, says] : verbs) {
        const ProgramRun ran = run("kelvaro-cli", {verb, "--help"});
        EXPECT_EQ(ran.exit, std::optional<int>(0));
        const std::string& help = ran.out;
        for (const auto& words : says) {
            EXPECT_NE(help.find(words), std::string::npos) << verb << ": " << words;
        }
        // The line breaks pin the layout: the heading stands on a line of its own and the next
        // line, indented by two spaces, starts with a command for this same verb, as in
        // "kelvaro-cli decode".
        EXPECT_NE(help.find("\nExample:\n  kelvaro-cli " + verb), std::string::npos) << help;
    }
}

// The program's own top-level help, as a user gets it, names every verb and option.
TEST(Help, TheTopLevelHelpNamesEveryVerbAndOption) {
    const ProgramRun ran = run("kelvaro-cli", {"--help"});
    ASSERT_EQ(ran.exit, std::optional<int>(0)) << ran.err;
    for (const char* words : {"kelvaro-cli decode", "kelvaro-cli ports", "kelvaro-cli record",
                              "kelvaro-cli show graphs", "kelvaro-cli show fresnel",
                              "kelvaro-cli show trends", "kelvaro-cli show data", "--mqtt URL",
                              "--mqtt-version 3.1.1|5", "--influx URL", "--queue-dir DIR"}) {
        EXPECT_NE(ran.out.find(words), std::string::npos) << words << "\n" << ran.out;
    }
}

class Version : public testing::TestWithParam<std::string> {};

// What a bug report starts with: the program, its version, the day it was built.
TEST_P(Version, PrintsTheProgramItsVersionAndBuildDay) {
    const ProgramRun ran = run(GetParam(), {"--version"});
    EXPECT_EQ(ran.exit, std::optional<int>(0)) << ran.err;
    // The comparison stops after "(built ", so the test holds whatever the day of the build.
    EXPECT_EQ(ran.out.rfind(GetParam() + " " + std::string(programVersion) + " (built ", 0), 0u)
        << ran.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Version,
                         testing::Values("kelvaro-cli", "kelvaro-sim", "kelvaro-tool"));

// Each program reads the line speed from the file --config names, and says so when it cannot.
TEST(ConfigOption, EachProgramReadsTheFileGiven) {
    // Both commands name a configuration file that does not exist. The count of 1 bounds the
    // simulator's output should it get past the file.
    const std::vector<std::string> stopsAtTheSpeed[] = {
        {"kelvaro-cli", "record", "--port", "/dev/kelvaro-none", "--jsonl", "--config",
         "/nonexistent/bench.json"},
        {"kelvaro-sim", "--stdout", "--count", "1", "--config", "/nonexistent/bench.json"}};
    for (const auto& command : stopsAtTheSpeed) {
        const ProgramRun ran = run(command.front(), {command.begin() + 1, command.end()});
        EXPECT_NE(ran.exit, std::optional<int>(0)) << command.front();
        // The exit code alone would not show why record failed, since its port is not a real one
        // either: the message must name the configuration file.
        EXPECT_NE(ran.err.find("cannot read /nonexistent/bench.json"), std::string::npos)
            << command.front() << ": " << ran.err;
    }
    // As the last argument, --config has no value after it. That is a mistake in the command line,
    // answered with exit code 2 and the usage after the message.
    const ProgramRun without = run("kelvaro-tool", {"--config"});
    EXPECT_EQ(without.exit, std::optional<int>(2));
    EXPECT_EQ(without.err.rfind("kelvaro-tool: --config needs a FILE\nusage: kelvaro-tool", 0), 0u)
        << without.err;
}

}  // namespace
}  // namespace kelvaro::test

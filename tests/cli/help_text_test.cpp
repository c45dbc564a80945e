// kelvaro-cli --help names every verb the program dispatches and every option each verb's own
// help describes, so that the top-level help cannot fall behind the verbs again.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <stdexcept>

#include "commands.h"
#include "record_options.h"
#include "show_command.h"
#include "text/local_time.h"

namespace kelvaro::cli {
namespace {

// The options a help describes: those that begin a line of its list ("  --port NAME  …").
std::vector<std::string> describedOptions(const std::string& help) {
    static const std::regex option(R"((^|\n)  (--[a-z0-9-]+))");
    std::vector<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.push_back((*it)[2]);
    }
    return options;
}

bool namesOption(const std::string& text, const std::string& option) {
    return std::regex_search(text, std::regex(option + "(?![a-z0-9-])"));
}

// The usage's lines without their first seven columns: "usage: " or its indent, which the
// top-level help writes before the first verb's alone.
std::vector<std::string> usageLines(const std::string& usage) {
    std::vector<std::string> lines;
    std::istringstream in(usage);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line.substr(7));
    }
    return lines;
}

TEST(TopLevelHelp, NamesEveryVerbWithItsWholeUsage) {
    const std::string help = topLevelUsage();
    ASSERT_TRUE(help.starts_with("usage: kelvaro-cli ")) << help;
    ASSERT_FALSE(commands().empty());
    for (const Command& command : commands()) {
        SCOPED_TRACE(command.verb);
        EXPECT_EQ(commandNamed(command.verb), &command) << "dispatched through the same table";
        EXPECT_NE(help.find("\n  " + std::string(command.verb) + " "), std::string::npos) << help;
        for (const std::string& line : usageLines(command.usage)) {
            EXPECT_NE(help.find(line + "\n"), std::string::npos) << line << "\n" << help;
        }
    }
    EXPECT_EQ(commandNamed("trends"), nullptr);
    EXPECT_NE(help.find("kelvaro-cli --version\n"), std::string::npos);
}

// A verb's help begins with its usage, and its usage names every option the help describes:
// the top-level help, which holds the usage whole, then names them too.
TEST(TopLevelHelp, NamesEveryOptionEachVerbDescribes) {
    const std::string help = topLevelUsage();
    for (const Command& command : commands()) {
        SCOPED_TRACE(command.verb);
        const std::string own = command.help;
        EXPECT_TRUE(own.starts_with(command.usage)) << own;
        for (const std::string& option : describedOptions(own)) {
            EXPECT_TRUE(namesOption(command.usage, option)) << option;
            EXPECT_TRUE(namesOption(help, option)) << option;
        }
    }
    // What users missed: the publishing of record and two of the screens show prints.
    for (const char* words :
         {"--mqtt URL", "--influx URL", "--queue-dir DIR", "kelvaro-cli show trends",
          "kelvaro-cli show data", "kelvaro-cli show graphs", "kelvaro-cli show fresnel"}) {
        EXPECT_NE(help.find(words), std::string::npos) << words;
    }
}

// The options record's help describes are those it takes.
TEST(TopLevelHelp, RecordTakesEveryOptionItsHelpDescribes) {
    const auto options = describedOptions(recordHelp);
    ASSERT_GE(options.size(), 15u);
    for (const std::string& option : options) {
        try {
            parseRecordOptions({option, "x"});
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(std::string(e.what()).starts_with("unknown option")) << e.what();
        }
    }
}

// Each screen show's usage names is one it shows; another is refused.
TEST(TopLevelHelp, ShowShowsEveryScreenItsUsageNames) {
    static const std::regex screen(R"(kelvaro-cli show ([a-z]+))");
    const std::string usage = showUsage;
    int screens = 0;
    const FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}, 0};
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), screen);
         it != std::sregex_iterator(); ++it, ++screens) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        runShow({(*it)[1]}, in, out, err, clock);
        EXPECT_EQ(err.str().find("no screen"), std::string::npos) << (*it)[1] << ": " << err.str();
    }
    EXPECT_EQ(screens, 4);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runShow({"tables"}, in, out, err, clock), 2);
    EXPECT_NE(err.str().find("no screen tables to show"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace kelvaro::cli

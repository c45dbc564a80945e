// The verbs of kelvaro-cli: what each runs and says of itself. The program dispatches through
// this one table, and its top-level help is made from it, so that neither can leave a verb out.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::cli {

struct Command {
    const char* verb;
    // Its usage lines, the first "usage: kelvaro-cli VERB …"; its help begins with them.
    const char* usage;
    // What VERB --help prints.
    const char* help;
    // Its line in the top-level help, after the verb.
    const char* summary;
    // Runs it on the words after the verb; returns the exit code.
    int (*run)(const std::vector<std::string>& rest);
};

std::span<const Command> commands();

// Nothing for a word that is no verb.
const Command* commandNamed(std::string_view verb);

// What kelvaro-cli --help prints: the usage of every verb, then a line on each.
std::string topLevelUsage();

extern const char* const portsUsage;
extern const char* const portsHelp;

}  // namespace kelvaro::cli

// kelvaro-cli: the tool's companion on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "decode_command.h"

namespace {

constexpr const char* usage =
    "usage: kelvaro-cli decode [--time YYYY-MM-DDTHH:MM:SS] FILE...\n"
    "  decode  run the acquisition pipeline on captured reads (one file a poll, - for standard\n"
    "          input) and print the history, the trace and the frame buffer as JSON\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "--help" || words[0] == "-h") {
        (words.empty() ? std::cerr : std::cout) << usage;
        return words.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (words[0] == "decode") {
        const kelvaro::SystemClock clock;
        return kelvaro::cli::runDecode(rest, std::cin, std::cout, std::cerr, clock);
    }
    std::cerr << "kelvaro-cli: unknown command " << words[0] << "\n" << usage;
    return 2;
}

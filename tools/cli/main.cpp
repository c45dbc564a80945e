// kelvaro-cli: the tool's companion on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "checked_output.h"
#include "commands.h"
#include "files/new_file.h"
#include "text/binary_streams.h"
#include "text/help_option.h"
#include "text/utf8_path.h"
#include "text/version_option.h"

int main(int argc, char** argv) {
    kelvaro::ignoreFileSizeSignal();  // a file size limit is then a failed write, said in words
    kelvaro::useBinaryStandardStreams();
    const std::vector<std::string> words = kelvaro::argumentsOf(argc, argv);
    if (words.empty() || words[0] == "--help" || words[0] == "-h") {
        (words.empty() ? std::cerr : std::cout) << kelvaro::cli::topLevelUsage();
        return words.empty() ? 2 : 0;
    }
    if (words[0] == "--version") {
        std::cout << kelvaro::versionLine("kelvaro-cli") << "\n";
        return 0;
    }
    const kelvaro::cli::Command* command = kelvaro::cli::commandNamed(words[0]);
    if (command == nullptr) {
        std::cerr << "kelvaro-cli: unknown command " << words[0] << "\n"
                  << kelvaro::cli::topLevelUsage();
        return 2;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (kelvaro::asksForHelp(rest)) {
        std::cout << command->help;
        return 0;
    }
    const int status = command->run(rest);
    if (status != 0) {
        return status;  // it said why
    }
    // What a verb printed is its answer: one that did not reach its reader is a failure.
    try {
        kelvaro::cli::CheckedStream(std::cout, "standard output").flush();
    } catch (const kelvaro::cli::WriteError& e) {
        std::cerr << "kelvaro-cli " << words[0] << ": " << e.what() << "\n";
        return 2;
    }
    return status;
}

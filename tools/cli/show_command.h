// `kelvaro-cli show graphs`: runs the polls of captured reads, applies the choices a user would
// make on the screen, and prints what the screen then shows as one JSON document.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "text/local_time.h"

namespace kelvaro::cli {

extern const char* const showUsage;
// What --help prints: what is read, what is written, the options, an example.
extern const char* const showHelp;

// args are the words after "show". Returns 0, or 2 with a message on err.
int runShow(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err, const Clock& clock);

}  // namespace kelvaro::cli

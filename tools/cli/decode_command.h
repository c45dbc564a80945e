// `kelvaro-cli decode`: runs the poll pipeline on captured reads and prints what it made of
// them as one JSON document.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "text/local_time.h"

namespace kelvaro::cli {

extern const char* const decodeUsage;
// What --help prints: what is read, what is written, the options, an example.
extern const char* const decodeHelp;

// args are the words after "decode". Returns the exit code: 0 when every file could be read
// (malformed frames are reported in "errors"), 2 otherwise, with a message on err.
int runDecode(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err, const Clock& clock);

}  // namespace kelvaro::cli

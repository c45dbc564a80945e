/*
 * Words the warning for quitting while a recording runs, with the row count grouped and "row" in
 * the singular for exactly one.
 */
#include "views/quit_texts.h"

#include "text/grouped_count.h"

namespace kelvaro {

std::string recordingAtQuitText(std::string_view fileName, std::uint64_t rows) {
    const std::string written = groupedCount(rows) + (rows == 1 ? " row" : " rows");
    return "Recording is running, to " + std::string(fileName) + " (" + written +
           " so far).\nQuitting stops the recording: the file keeps every row written "
           "until then; readings after that are not recorded.";
}

}  // namespace kelvaro

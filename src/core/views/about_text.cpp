/*
 * Joins the facts into four lines without a final newline; serialLibraryFound decides whether
 * serialLibrary is shown as a file or as a reason.
 */
#include "views/about_text.h"

#include "version.h"

namespace kelvaro {

std::string aboutText(const AboutFacts& facts) {
    return "Kelvaro Tool " + std::string(programVersion) + " (built " + std::string(buildDate) +
           ")\nQt " + facts.qtVersion + "\nlibserialport: " +
           (facts.serialLibraryFound ? facts.serialLibrary : "not loaded: " + facts.serialLibrary) +
           "\nConfiguration: " + facts.configFile + " (" + facts.configSpeed + ")";
}

}  // namespace kelvaro

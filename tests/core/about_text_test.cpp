/*
 * Compares the whole about text for a library that loaded and one that did not: the flag chooses
 * between its path and the reason.
 */
#include "views/about_text.h"

#include <gtest/gtest.h>

#include "version.h"

namespace kelvaro {
namespace {

TEST(AboutText, SaysWhatABugReportNeeds) {
    // Built from the program's own version and date, so the test holds for each build.
    const std::string head =
        "Kelvaro Tool " + std::string(programVersion) + " (built " + std::string(buildDate) + ")\n";
    EXPECT_EQ(aboutText({"6.4.2", "/usr/lib/libserialport.so.0", true, "/opt/k/assets/config.json",
                         "115200 baud"}),
              head +
                  "Qt 6.4.2\nlibserialport: /usr/lib/libserialport.so.0\n"
                  "Configuration: /opt/k/assets/config.json (115200 baud)");
    EXPECT_EQ(aboutText({"6.4.2", "no libserialport.so.0", false, "/c.json", "no such file"}),
              head +
                  "Qt 6.4.2\nlibserialport: not loaded: no libserialport.so.0\n"
                  "Configuration: /c.json (no such file)");
}

}  // namespace
}  // namespace kelvaro

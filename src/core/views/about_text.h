// What the "About" entry says: the lines a user copies into a bug report.
#pragma once

#include <string>

namespace kelvaro {

struct AboutFacts {
    std::string qtVersion;      // "6.4.2"
    std::string serialLibrary;  // the file loaded, or why none was
    bool serialLibraryFound = false;
    std::string configFile;   // the configuration file in use
    std::string configSpeed;  // "115200 baud", or what is wrong with the file
};

// "Kelvaro Tool 1.1 (built 2026-12-17)\nQt 6.4.2\nlibserialport: /usr/lib/…/libserialport.so.0\n
// Configuration: /opt/kelvaro/assets/config.json (115200 baud)".
std::string aboutText(const AboutFacts& facts);

}  // namespace kelvaro

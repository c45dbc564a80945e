// A saved picture says what it shows, in which unit and when, and is offered under a name that
// says the same.
#include <gtest/gtest.h>

#include "views/image_captions.h"

namespace kelvaro {
namespace {

// The one-digit minute and second show that captions and file names pad with zeros. The last
// value, the offset from UTC in minutes, appears in neither.
const LocalTime afternoon{2026, 12, 17, 14, 3, 7, 60};
// An hour and a minute of 0 must still be written as "00".
const LocalTime justAfterMidnight{2026, 12, 18, 0, 0, 5, 60};

TEST(ImageCaptions, AChartSaysItsPhaseTitleUnitAndTime) {
    EXPECT_EQ(chartImageCaption("Phase 1", {"Voltage V1", "voltage"}, afternoon),
              (std::vector<std::string>{"Phase 1 · Voltage V1 (V)",
                                        "Newest reading 2026-12-17 14:03:07"}));
    // Without a time the second line is left out altogether, not written empty. The unit comes
    // from the key and not from the title, so "Power" gets var here where an active power key
    // would get W.
    EXPECT_EQ(chartImageCaption("Phase 3", {"Power", "reactivePowerInst"}, std::nullopt),
              (std::vector<std::string>{"Phase 3 · Power (var)"}));
}

TEST(ImageCaptions, EveryPlottedKeyHasItsUnit) {
    const std::pair<const char*, const char*> cases[] = {{"voltage", "V"},
                                                         {"deltaVoltage", "V"},
                                                         {"current", "A"},
                                                         {"angle", "°"},
                                                         {"deltaAngle", "°"},
                                                         {"activePowerInst", "W"},
                                                         {"reactivePowerInst", "var"},
                                                         {"cpt", ""}};
    // The key of the position, "cpt", is covered as well: it counts records and therefore has an
    // empty unit.
    for (const auto& [key, unit] : cases) {
        EXPECT_EQ(chartUnit(key), unit) << key;
    }
}

TEST(ImageCaptions, TheFourChartsAndTheDiagramSayWhatEachShows) {
    // The charts share one line, each title followed by its own unit. Just that first line is
    // compared here.
    EXPECT_EQ(chartsImageCaption(
                  "Phase 2", {{"Voltage U13", "deltaVoltage"}, {"Current", "current"}}, afternoon)
                  .front(),
              "Phase 2 · Voltage U13 (V) · Current (A)");
    // The legend lines come last, after the time, and are taken over as they were passed in.
    EXPECT_EQ(fresnelImageCaption("Star", {"(I1,V1) : 30°, 1.5 A, 230.0 V"}, afternoon),
              (std::vector<std::string>{"Fresnel diagram · Mode : Star",
                                        "Newest reading 2026-12-17 14:03:07",
                                        "(I1,V1) : 30°, 1.5 A, 230.0 V"}));
}

TEST(ImageCaptions, FileNamesSayWhatAndWhen) {
    // The time is written with points because Windows does not allow a colon in a file name. The
    // parts are joined by single spaces.
    EXPECT_EQ(imageFileName({"Phase 1", "Voltage V1"}, afternoon),
              "Kelvaro Phase 1 Voltage V1 2026-12-17 14.03.07.png");
    EXPECT_EQ(imageFileName({"Fresnel"}, justAfterMidnight),
              "Kelvaro Fresnel 2026-12-18 00.00.05.png");
    // With no time known, the name ends after the last part and leaves no trailing space before
    // the extension.
    EXPECT_EQ(imageFileName({"Fresnel"}, std::nullopt), "Kelvaro Fresnel.png");
}

}  // namespace
}  // namespace kelvaro

/*
 * Runs the show command in-process on sample captures, with a string as standard input and a clock
 * that stands still, and checks the exit code, the JSON and the error text. Two helpers put the
 * screen's name, graphs or fresnel, before the arguments and collect what one run gives. Most
 * tests read single members of the document; the last compares whole documents, a recording
 * against the captures it is made of.
 */
#include "show_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kelvaro::cli {
namespace {

const std::string samples = KELVARO_SAMPLES_DIR;

// After a refusal the document is null, so the tests assert the code before they read members.
// With the ordered type two objects are equal only when their members also come in the same order.
struct Shown {
    int code;
    nlohmann::ordered_json document;
    std::string err;
};

// The input is what a file argument of "-" reads. The output is parsed only on exit 0: parse
// throws on text that is not JSON, and the test would lose the code and the message.
Shown show(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const FixedClock clock(LocalTime{2030, 1, 1, 0, 0, 0});
    args.insert(args.begin(), "graphs");
    const int code = runShow(args, in, out, err, clock);
    return {code, code == 0 ? nlohmann::ordered_json::parse(out.str()) : nlohmann::ordered_json{},
            err.str()};
}

TEST(ShowGraphs, StarWiringShowsFourChartsAndThePowerChoiceOnly) {
    // The same capture twice makes a history of two equal readings, 230.1 V at positions 0 and 1.
    // The axis still has a height, 229 to 231, and its second tick is at 229.5.
    const Shown run = show({samples + "/star-frame.txt", samples + "/star-frame.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& doc = run.document;
    EXPECT_EQ(doc["mode"], "Mode : Star");
    EXPECT_EQ(doc["chartsShown"], true);
    EXPECT_EQ(doc["voltageChoices"], false);
    EXPECT_EQ(doc["powerChoices"], true);
    const auto& voltage = doc["charts"]["voltage"];
    EXPECT_EQ(voltage["title"], "Voltage V1");
    EXPECT_EQ(voltage["min"], 229);
    EXPECT_EQ(voltage["max"], 231);
    EXPECT_EQ(voltage["valueTicks"][1]["label"], "229.5");
    EXPECT_EQ(voltage["positionLabels"], nlohmann::ordered_json::parse(R"(["0", "1"])"));
    EXPECT_EQ(voltage["points"][1]["text"], "230.1");
    EXPECT_EQ(doc["charts"]["angle"]["points"][0]["text"], "345");
    EXPECT_TRUE(doc["errors"].empty());
}

// The choices are applied in the screen's order: the voltage choice leaves one point.
TEST(ShowGraphs, DeltaPhase2HidesThePowerChart) {
    const Shown run = show({"--phase", "Phase 2", "--voltage", "U", "--angle", "(I,U)",
                            samples + "/star-frame.txt", samples + "/delta-frame-cut-next.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& doc = run.document;
    // The star capture is given first and the delta one last: the mode shown is that of the last
    // frame.
    EXPECT_EQ(doc["mode"], "Mode : Delta");
    EXPECT_EQ(doc["powerChoices"], false);
    // The hidden chart has no member at all, so the test asks contains: operator[] on a const
    // document requires the key to be there.
    EXPECT_FALSE(doc["charts"].contains("power"));
    EXPECT_EQ(doc["charts"]["voltage"]["title"], "Voltage U13");
    EXPECT_EQ(doc["charts"]["voltage"]["points"].size(), 2u) << "a choice draws the whole history";
    EXPECT_EQ(doc["charts"]["angle"]["title"], "Angle (I2,U13)");
}

TEST(ShowGraphs, AnEmptyHistoryShowsNoChart) {
    // Text without a frame is no refusal: the run ends with 0 and the mode is the bare prefix.
    const Shown run = show({"-"}, "no frame here");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.document["mode"], "Mode : ");
    EXPECT_EQ(run.document["chartsShown"], false);
    EXPECT_TRUE(run.document["charts"].empty());
}

TEST(ShowGraphs, RefusesWhatTheScreenDoesNotOffer) {
    // Only the first list spells its type: the loop deduces the element type from it and the
    // braced lists after it convert. The last one, {}, is a call without any argument.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--voltage", "W", "-"},
                                                 {"--phase", "Sum Phases", "-"},
                                                 {"--power", "actif", "-"},
                                                 {"--fast", "-"},
                                                 {}}) {
        const Shown run = show(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("usage: kelvaro-cli show graphs"), std::string::npos) << run.err;
    }
    std::istringstream in;
    std::ostringstream out, err;
    const FixedClock clock(LocalTime{});
    // Called directly, since the helper would put graphs before debug.
    EXPECT_EQ(runShow({"debug", "-"}, in, out, err, clock), 2);
    EXPECT_NE(err.str().find("no screen debug to show"), std::string::npos);
}

Shown showFresnel(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    const FixedClock clock(LocalTime{2030, 1, 1, 0, 0, 0});
    args.insert(args.begin(), "fresnel");
    const int code = runShow(args, in, out, err, clock);
    return {code, code == 0 ? nlohmann::ordered_json::parse(out.str()) : nlohmann::ordered_json{},
            err.str()};
}

TEST(ShowFresnel, PrintsTheLegendTheBoxesAndThePhasorsDrawn) {
    // Hiding 2 and 3 leaves phase 1 alone: two phasors, its voltage and then its current.
    const Shown run = showFresnel({"--hide", "2,3", samples + "/star-frame.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& doc = run.document;
    EXPECT_EQ(doc["mode"], "Mode : Star");
    EXPECT_EQ(doc["accordingToShown"], false);
    EXPECT_EQ(doc["legend"][0], "(I1,V1) : 345\u00B0, 5.2 A, 230.1 V");
    EXPECT_EQ(doc["checkBoxes"][1]["checked"], false);
    ASSERT_EQ(doc["phasors"].size(), 2u);
    EXPECT_EQ(doc["phasors"][0]["label"], "V1");
    EXPECT_EQ(doc["phasors"][0]["colour"], "#FF2196F3");
    EXPECT_EQ(doc["phasors"][0]["end"], nlohmann::ordered_json::parse("[470.0, 250.0]"));
    EXPECT_EQ(doc["phasors"][1]["label"], "I1");
}

TEST(ShowFresnel, DeltaOffersTheReferenceAndUUsesItsForms) {
    const Shown run = showFresnel({"--voltage", "U", samples + "/delta-frame-cut-next.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.document["accordingToShown"], true);
    // The first eleven characters are the label up to its values; phase 2 goes with U13.
    EXPECT_EQ(run.document["legend"][1].get<std::string>().substr(0, 11), "(I2,U13) : ");
    EXPECT_EQ(run.document["checkBoxes"][0]["text"], "U1 : ");
    EXPECT_EQ(showFresnel({"--hide", "4", "-"}).code, 2);
    EXPECT_EQ(showFresnel({"--phase", "Phase 1", "-"}).code, 2) << "a Graphs choice";
}

// A trace CSV of the three frames that the captures held shows, alone, what the captures showed.
TEST(Show, ARecordingShowsWhatItsFramesShowedLive) {
    std::ifstream capture(samples + "/star-frame.txt", std::ios::binary);
    const std::string frame((std::istreambuf_iterator<char>(capture)),
                            std::istreambuf_iterator<char>());
    std::string trace;
    // Each pass stamps the whole capture with one second, so the trace holds the same frame three
    // times, a second apart. The graphs run is therefore compared with the capture given three
    // times.
    for (const char* second : {"07", "08", "09"}) {
        std::istringstream lines(frame);
        for (std::string line; std::getline(lines, line);) {
            trace += std::string("2024-05-02 14.03.") + second + ", " + line + "\n";
        }
    }
    const std::string file = testing::TempDir() + "/kelvaroData-show.csv";
    // The temporary stream closes at the end of this statement, so the whole trace is on disk
    // before a run opens it.
    std::ofstream(file, std::ios::binary) << trace;
    const std::string star = samples + "/star-frame.txt";
    // All four runs are done while this list is built, before the first comparison. Only the
    // recorded code is asserted: a live run that failed would leave a null document, and the
    // comparison would fail.
    for (const auto& [recorded, live] :
         {std::pair{show({"--phase", "Phase 2", file}),
                    show({"--phase", "Phase 2", star, star, star})},
          std::pair{showFresnel({"--hide", "2", file}), showFresnel({"--hide", "2", star})}}) {
        ASSERT_EQ(recorded.code, 0) << recorded.err;
        EXPECT_EQ(recorded.document, live.document);
    }
    std::remove(file.c_str());
}

}  // namespace
}  // namespace kelvaro::cli

/*
 * Checks how parseSimOptions turns a list of command-line words into a SimOptions: the defaults
 * for an empty list, many options given at once, and calls it must refuse. The words are passed
 * directly, without a program name, so no process is started.
 */
#include "sim_options.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvaro::sim {
namespace {

TEST(SimOptions, DefaultsToAStarDeviceOnAPseudoTerminalOnceASecond) {
    const SimOptions options = parseSimOptions({});
    EXPECT_EQ(options.wiring, Wiring::star);
    EXPECT_EQ(options.periodMs, 1000);
    EXPECT_FALSE(options.count);
    EXPECT_EQ(options.output, Output::pty);
    EXPECT_FALSE(options.baud);
}

TEST(SimOptions, ReadsEveryOption) {
    const SimOptions options = parseSimOptions(
        {"--mode", "delta", "--period-ms", "250", "--count", "3", "--seed", "9", "--device",
         "/dev/ttyUSB0", "--baud", "9600", "--faults", "cr", "--log", "sent.jsonl"});
    EXPECT_EQ(options.wiring, Wiring::delta);
    EXPECT_EQ(options.periodMs, 250);
    EXPECT_EQ(options.count, 3);
    EXPECT_EQ(options.seed, 9u);
    EXPECT_EQ(options.output, Output::device);
    EXPECT_EQ(options.device, "/dev/ttyUSB0");
    EXPECT_EQ(options.baud, 9600);
    EXPECT_EQ(options.faults.size(), 1u);
    EXPECT_EQ(options.logPath, "sent.jsonl");
}

TEST(SimOptions, RefusesWhatItDoesNotTake) {
    // Each row is one whole call: a value outside its set or range, options that exclude each
    // other, a missing value, or an unknown option.
    const std::vector<std::vector<std::string>> calls = {
        {"--mode", "wye"},     {"--period-ms", "0"},
        {"--count", "-1"},     {"--baud", "fast"},
        {"--pty", "--stdout"}, {"--stdout", "--link", "/tmp/x"},
        {"--faults", "smoke"}, {"--seed"},
        {"--verbose"}};
    for (const auto& call : calls) {
        // No two rows start with the same word, so this one names the row that failed.
        EXPECT_THROW(parseSimOptions(call), std::invalid_argument) << call[0];
    }
}

}  // namespace
}  // namespace kelvaro::sim

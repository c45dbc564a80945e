/*
 * Checks how a Phase turns into JSON text and back. On the way out the key order and the form of
 * reals are fixed to the character; on the way back a parsed copy must equal its source. Most
 * rejection cases start from a valid default record and spoil a single entry, so the
 * RecordTypeError can only come from that entry; the last one is not a map at all.
 */
#include "classes/phase.h"

#include <gtest/gtest.h>

#include "errors.h"

namespace kelvaro {
namespace {

Phase filledPhase() {
    Phase p;
    // Each field differs from its start value and from the other fields, so a key dropped or mixed
    // up on the way back makes the copy unequal.
    p.mode = "D";
    p.voltage = 230.9;
    p.current = 5.2;
    p.angle = 350;
    p.deltaVoltage = 400.0;
    p.deltaAngle = 20;
    p.activePowerInst = 1150;
    p.reactivePowerInst = -300;
    p.activePowerAv = 1140;
    p.reactivePowerAv = -310;
    p.activeEnergy = 987;
    p.reactiveEnergy = -78;
    p.timingSec = 10;
    return p;
}

TEST(PhaseJson, NewRecordHasTheStartValuesInFieldOrderWithRealsWrittenAsReals) {
    EXPECT_EQ(Phase{}.toJson().dump(),
              R"({"mode":"0","voltage":0.0,"current":0.0,"angle":0,"deltaVoltage":0.0,)"
              R"("deltaAngle":0,"activePowerInst":0,"reactivePowerInst":0,"activePowerAv":0,)"
              R"("reactivePowerAv":0,"activeEnergy":0,"reactiveEnergy":0,"timingSec":0})");
}

TEST(PhaseJson, RealsKeepAFractionOrAnExponent) {
    Phase p;
    p.voltage = 230.0;
    p.current = 1e21;
    p.deltaVoltage = 230.1;
    const std::string text = p.toJson().dump();
    // The comma closes the number in the searched text; without it 230.0 would also match 230.01.
    EXPECT_NE(text.find(R"("voltage":230.0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("current":1e+21,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("deltaVoltage":230.1,)"), std::string::npos) << text;
}

TEST(PhaseJson, TextRoundTripGivesAnEqualIndependentRecord) {
    const Phase original = filledPhase();
    Phase copy = Phase::fromJson(nlohmann::ordered_json::parse(original.toJson().dump()));
    EXPECT_EQ(copy, original);
    copy.mode = "S";
    EXPECT_EQ(original.mode, "D");
}

TEST(PhaseJson, ExtremeIntegersSurviveTheRoundTrip) {
    Phase p;
    // A double cannot hold this maximum exactly, so a detour through one on the way would change
    // it.
    p.activeEnergy = std::numeric_limits<std::int64_t>::max();
    p.reactiveEnergy = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(Phase::fromJson(nlohmann::ordered_json::parse(p.toJson().dump())), p);
}

struct BadMap {
    const char* name;
    const char* json;

    friend void PrintTo(const BadMap& c, std::ostream* os) { *os << c.name; }
};

class PhaseFromJsonRejects : public testing::TestWithParam<BadMap> {};

TEST_P(PhaseFromJsonRejects, WithATypeError) {
    const auto map = nlohmann::ordered_json::parse(GetParam().json);
    EXPECT_THROW(Phase::fromJson(map), RecordTypeError);
}

nlohmann::ordered_json withValue(const char* key, nlohmann::ordered_json value) {
    auto map = Phase{}.toJson();
    map[key] = std::move(value);
    return map;
}

// The cases keep bare pointers into these strings, so the strings live at namespace scope to
// outlast the tests.
const std::string realAngle = withValue("angle", 12.0).dump();
const std::string integerVoltage = withValue("voltage", 230).dump();
const std::string numericMode = withValue("mode", 0).dump();
const std::string tooLargeInteger = [] {
    auto text = Phase{}.toJson().dump();
    // The key with its quotes and colon takes 12 characters, so the offset lands on the 0. It
    // gives way to 2^63, one more than a signed 64-bit integer can hold.
    return text.replace(text.find("\"timingSec\":0") + 12, 1, "9223372036854775808");
}();
const std::string missingKey = [] {
    auto map = Phase{}.toJson();
    map.erase("reactiveEnergy");
    return map.dump();
}();

INSTANTIATE_TEST_SUITE_P(Cases, PhaseFromJsonRejects,
                         testing::Values(BadMap{"realWhereIntegerBelongs", realAngle.c_str()},
                                         BadMap{"integerWhereRealBelongs", integerVoltage.c_str()},
                                         BadMap{"numberWhereTextBelongs", numericMode.c_str()},
                                         BadMap{"integerBeyond64Bits", tooLargeInteger.c_str()},
                                         BadMap{"missingKey", missingKey.c_str()},
                                         BadMap{"notAMap", "[1,2]"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro

/*
 * Turns a Phase into a key/value map and back, strict about the kind of each value. fromJson reads
 * field by field: valueAt finds the key, and the reader for the field's kind checks the stored
 * JSON type before it converts, because the library's get would turn one kind of number into
 * another without a word. Keys that fromJson does not ask for are ignored. The key names stand in
 * both toJson and fromJson and must stay the same in both.
 */
#include "classes/phase.h"

#include <limits>

#include "errors.h"

namespace kelvaro {

namespace {

const nlohmann::ordered_json& valueAt(const nlohmann::ordered_json& map, const char* key) {
    // Checked first because find on a value that is no object just returns end(), which would then
    // be reported as a missing key. The reference returned points into map and lives no longer
    // than it.
    if (!map.is_object()) {
        throw RecordTypeError("a Phase is read from a key/value map, not from " +
                              std::string(map.type_name()));
    }
    const auto found = map.find(key);
    if (found == map.end()) {
        throw RecordTypeError(std::string("missing key \"") + key + "\"");
    }
    return *found;
}

RecordTypeError wrongKind(const char* key, const char* expected, const nlohmann::ordered_json& v) {
    return RecordTypeError(std::string("\"") + key + "\" must be " + expected + ", not " +
                           v.dump());
}

std::string readText(const nlohmann::ordered_json& map, const char* key) {
    const auto& v = valueAt(map, key);
    if (!v.is_string()) {
        throw wrongKind(key, "a text", v);
    }
    return v.get<std::string>();
}

double readReal(const nlohmann::ordered_json& map, const char* key) {
    const auto& v = valueAt(map, key);
    // 230.0 passes and 230 does not, since JSON text without a point or exponent is parsed as an
    // integer.
    if (!v.is_number_float()) {
        throw wrongKind(key, "a real", v);
    }
    return v.get<double>();
}

std::int64_t readInteger(const nlohmann::ordered_json& map, const char* key) {
    const auto& v = valueAt(map, key);
    // is_number_integer is true for unsigned values too, hence the second test. The parser stores
    // 5 as unsigned and -5 as signed, while toJson stores both as signed, so both kinds must be
    // taken.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        return v.get<std::int64_t>();
    }
    // The largest value taken is 9223372036854775807; one more would turn negative in the cast, so
    // it is refused as a wrong kind.
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    throw wrongKind(key, "a 64-bit integer", v);
}

}  // namespace

nlohmann::ordered_json Phase::toJson() const {
    return nlohmann::ordered_json{
        {"mode", mode},
        {"voltage", voltage},
        {"current", current},
        {"angle", angle},
        {"deltaVoltage", deltaVoltage},
        {"deltaAngle", deltaAngle},
        {"activePowerInst", activePowerInst},
        {"reactivePowerInst", reactivePowerInst},
        {"activePowerAv", activePowerAv},
        {"reactivePowerAv", reactivePowerAv},
        {"activeEnergy", activeEnergy},
        {"reactiveEnergy", reactiveEnergy},
        {"timingSec", timingSec},
    };
}

Phase Phase::fromJson(const nlohmann::ordered_json& map) {
    // The first bad key throws, so a caller gets a Phase with all its fields read or none at all.
    Phase p;
    p.mode = readText(map, "mode");
    p.voltage = readReal(map, "voltage");
    p.current = readReal(map, "current");
    p.angle = readInteger(map, "angle");
    p.deltaVoltage = readReal(map, "deltaVoltage");
    p.deltaAngle = readInteger(map, "deltaAngle");
    p.activePowerInst = readInteger(map, "activePowerInst");
    p.reactivePowerInst = readInteger(map, "reactivePowerInst");
    p.activePowerAv = readInteger(map, "activePowerAv");
    p.reactivePowerAv = readInteger(map, "reactivePowerAv");
    p.activeEnergy = readInteger(map, "activeEnergy");
    p.reactiveEnergy = readInteger(map, "reactiveEnergy");
    p.timingSec = readInteger(map, "timingSec");
    return p;
}

}  // namespace kelvaro

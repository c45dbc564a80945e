// One decoded line of a device frame: the measurements of one phase, or of the sum of the three.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvaro {

struct Phase {
    std::string mode = "0";
    double voltage = 0.0;
    double current = 0.0;
    std::int64_t angle = 0;
    double deltaVoltage = 0.0;
    std::int64_t deltaAngle = 0;
    std::int64_t activePowerInst = 0;
    std::int64_t reactivePowerInst = 0;
    std::int64_t activePowerAv = 0;
    std::int64_t reactivePowerAv = 0;
    std::int64_t activeEnergy = 0;
    std::int64_t reactiveEnergy = 0;
    std::int64_t timingSec = 0;

    bool operator==(const Phase&) const = default;

    // The key/value form: the thirteen fields in declaration order, reals always as reals.
    nlohmann::ordered_json toJson() const;

    // Throws RecordTypeError when a key is missing or a value is of another kind; an integer
    // where a real belongs is another kind, and so is the reverse.
    static Phase fromJson(const nlohmann::ordered_json& map);
};

}  // namespace kelvaro

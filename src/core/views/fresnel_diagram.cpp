#include "views/fresnel_diagram.h"

#include <cmath>
#include <cstdio>

#include "text/number_text.h"
#include "views/data_phase.h"

namespace kelvaro {

namespace {

constexpr std::uint32_t blue = 0xFF2196F3;
constexpr std::uint32_t red = 0xFFF44336;
constexpr std::uint32_t green = 0xFF4CAF50;
constexpr double voltageLength = 220;
constexpr double currentLength = 110;
constexpr double labelOffset = 10;

struct PhasorSpec {
    const char* label;      // in "V" mode
    const char* lineLabel;  // in "U" mode: the line voltage the legend pairs with the phase
    int phase;              // 1, 2 or 3
    bool current;
    std::uint32_t colour;
};

constexpr PhasorSpec phasorOrder[] = {
    {"V1", "U12", 1, false, blue}, {"V3", "U32", 3, false, green}, {"V2", "U13", 2, false, red},
    {"I1", "I1", 1, true, blue},   {"I3", "I3", 3, true, green},   {"I2", "I2", 2, true, red},
};

// The phase voltages' directions, whatever was measured: V1 0, V2 240, V3 120 degrees.
double phaseVoltageDirection(int phase) {
    return phase == 1 ? 0 : phase == 2 ? 240 : 120;
}

const PhaseList& listOf(const Phases& history, int phase) {
    return phase == 1 ? history.phase1 : phase == 2 ? history.phase2 : history.phase3;
}

bool shown(const FresnelShowFlags& flags, int phase) {
    return phase == 1 ? flags.showPhase1 : phase == 2 ? flags.showPhase2 : flags.showPhase3;
}

// Any whole number of degrees, into 0..359: 720 draws as 0 and -450 as 270.
double degreesOf(std::int64_t angle) {
    // In C++ the remainder takes the sign of the dividend: -450 % 360 is -90, and adding 360 gives
    // 270.
    const std::int64_t rest = angle % 360;
    return static_cast<double>(rest < 0 ? rest + 360 : rest);
}

Phasor drawVector(CanvasPoint origin, double direction, double length, std::uint32_t colour,
                  const std::string& label) {
    const double theta = direction * 3.14 / 180;
    const CanvasPoint end =
        changeCoordonneesRepere(length * std::cos(theta), length * std::sin(theta));
    Phasor phasor{label, colour, origin, end, std::nullopt};
    if (length > labelOffset) {
        phasor.labelCorner = CanvasPoint{end.x + labelOffset, end.y + labelOffset};
    }
    return phasor;
}

// A current is its phase voltage turned clockwise on the screen by its angle to it.
double currentDirection(int phase, const Phase& newest) {
    return phaseVoltageDirection(phase) - degreesOf(newest.angle);
}

}  // namespace

CanvasPoint changeCoordonneesRepere(double x, double y) {
    // y is subtracted because canvas rows grow downwards: (0, 220) lands at (250, 30), above the
    // centre.
    return {diagramSize / 2 + x, diagramSize / 2 - y};
}

FresnelShowFlags& FresnelShowFlags::instance() {
    // Created on the first call and kept until the program ends, so each caller gets the same
    // flags.
    static FresnelShowFlags flags;
    return flags;
}

void FresnelShowFlags::toggle(std::string_view label) {
    // Binds a reference to the member itself, so the inversion below changes the stored flag and
    // not a copy.
    bool& flag = label == "1" ? showPhase1 : label == "2" ? showPhase2 : showPhase3;
    flag = !flag;
}

// A current has one direction whatever it is referred to. With the line voltages ("U"), each
// is drawn where the current's angle to it, as the legend prints it, puts it: the current turned
// back by that angle. In a balanced delta this puts U12 30 degrees ahead of V1, U13 at -30 and
// U32 at 90, as U12 = V1 - V2, U13 = V1 - V3 and U32 = V3 - V2 give.
std::vector<Phasor> fresnelPhasors(const Phases& history, std::string_view voltageMode,
                                   const FresnelShowFlags& flags) {
    std::vector<Phasor> phasors;
    if (history.phase1.empty()) {
        return phasors;
    }
    const bool lineVoltages = voltageMode == "U";
    const CanvasPoint origin = changeCoordonneesRepere(0, 0);
    for (const PhasorSpec& spec : phasorOrder) {
        const PhaseList& list = listOf(history, spec.phase);
        const bool needsRecord = spec.current || lineVoltages;
        if (!shown(flags, spec.phase) || (needsRecord && list.empty()) ||
            phaseAbsent(history, spec.phase)) {
            continue;
        }
        if (spec.current) {
            phasors.push_back(drawVector(origin, currentDirection(spec.phase, list.back()),
                                         currentLength, spec.colour, spec.label));
        } else if (lineVoltages) {
            const Phase& newest = list.back();
            phasors.push_back(drawVector(
                origin, currentDirection(spec.phase, newest) + degreesOf(newest.deltaAngle),
                voltageLength, spec.colour, spec.lineLabel));
        } else {
            phasors.push_back(drawVector(origin, phaseVoltageDirection(spec.phase), voltageLength,
                                         spec.colour, spec.label));
        }
    }
    return phasors;
}

std::array<std::string, 3> fresnelLegendLines(const Phases& history, std::string_view voltageMode) {
    const bool compound = voltageMode == "U";
    const char* prefixes[2][3] = {{"(I1,V1) : ", "(I2,V2) : ", "(I3,V3) : "},
                                  {"(I1,U12) : ", "(I2,U13) : ", "(I3,U32) : "}};
    std::array<std::string, 3> lines;
    for (int phase = 1; phase <= 3; ++phase) {
        std::string& line = lines[static_cast<std::size_t>(phase - 1)];
        line = prefixes[compound ? 1 : 0][phase - 1];
        const PhaseList& list = listOf(history, phase);
        if (list.empty()) {
            line += "no reading";  // a frame that failed after its first line
            continue;
        }
        if (phaseAbsent(history, phase)) {
            line += absentText;
            continue;
        }
        const Phase& p = list.back();
        line += numberText(compound ? p.deltaAngle : p.angle) + "\u00B0, " + numberText(p.current) +
                " A, " + numberText(compound ? p.deltaVoltage : p.voltage) + " V";
    }
    return lines;
}

std::string checkBoxRowText(std::string_view voltageMode, std::string_view label) {
    std::string text(voltageMode == "U" ? "U" : "V");
    text += label;
    text += " : ";
    return text;
}

std::uint32_t phaseColour(int phase) {
    return phase == 1 ? blue : phase == 2 ? red : green;
}

std::string colourText(std::uint32_t argb) {
    // Exactly "#", eight hex digits and the terminating zero; blue gives "#FF2196F3".
    char text[10];
    std::snprintf(text, sizeof text, "#%08X", argb);
    return text;
}

}  // namespace kelvaro

/*
 * Computes the phasors, legend lines and colours of the Fresnel diagram from the newest records.
 * fresnelPhasors walks the phasorOrder table, skips what the flags hide, and hands each angle and
 * length to drawVector, which converts the end point to canvas coordinates. The show flags are one
 * shared instance that callers pass in, while the legend lines do not depend on them.
 */
#include "views/fresnel_diagram.h"

#include <cmath>
#include <cstdio>

#include "text/number_text.h"

namespace kelvaro {

namespace {

constexpr std::uint32_t blue = 0xFF2196F3;
constexpr std::uint32_t red = 0xFFF44336;
constexpr std::uint32_t green = 0xFF4CAF50;
constexpr double voltageLength = 220;
constexpr double currentLength = 110;
constexpr double labelOffset = 10;

struct PhasorSpec {
    const char* label;
    int phase;  // 1, 2 or 3
    bool current;
    double baseAngle;
    double offsetAngle;  // for a voltage; a current's is minus the measured angle
    std::uint32_t colour;
};

// Row order is drawing order. A voltage's angle is base plus offset, giving V1 0, V3 120 and V2
// 240 degrees; each current has its voltage's angle as its base, because its offset is replaced by
// the measured one.
constexpr PhasorSpec phasorOrder[] = {
    {"V1", 1, false, 0, 0, blue}, {"V3", 3, false, 0, 120, green}, {"V2", 2, false, 120, 120, red},
    {"I1", 1, true, 0, 0, blue},  {"I3", 3, true, 120, 0, green},  {"I2", 2, true, 240, 0, red},
};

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

Phasor drawVector(CanvasPoint origin, double baseAngle, double offsetAngle, double length,
                  std::uint32_t colour, const std::string& label) {
    const double theta = (baseAngle + offsetAngle) * 3.14 / 180;
    const CanvasPoint end =
        changeCoordonneesRepere(length * std::cos(theta), length * std::sin(theta));
    Phasor phasor{label, colour, origin, end, std::nullopt};
    // Both lengths in use, 220 and 110, pass this test and so get a label.
    if (length > labelOffset) {
        phasor.labelCorner = CanvasPoint{end.x + labelOffset, end.y + labelOffset};
    }
    return phasor;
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

std::vector<Phasor> fresnelPhasors(const Phases& history, std::string_view voltageMode,
                                   const FresnelShowFlags& flags) {
    std::vector<Phasor> phasors;
    if (history.phase1.empty()) {
        return phasors;
    }
    const CanvasPoint origin = changeCoordonneesRepere(0, 0);
    for (const PhasorSpec& spec : phasorOrder) {
        const PhaseList& list = listOf(history, spec.phase);
        // Only currents read their own list, so the empty check is for them alone: it protects
        // back() below, and a voltage is still drawn at its fixed angle.
        if (!shown(flags, spec.phase) || (spec.current && list.empty())) {
            continue;
        }
        double offset = spec.offsetAngle;
        double length = voltageLength;
        if (spec.current) {
            const Phase& newest = list.back();
            // The minus turns the current clockwise from its voltage for a positive angle. With 30
            // measured, I3 is drawn at 120 - 30 = 90 degrees, ending near (250, 140).
            offset = -degreesOf(voltageMode == "V" ? newest.angle : newest.deltaAngle);
            length = currentLength;
        }
        phasors.push_back(
            drawVector(origin, spec.baseAngle, offset, length, spec.colour, spec.label));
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
        // The prefix is written before the list is checked, so a phase without records still names
        // its pair ahead of "no reading".
        line = prefixes[compound ? 1 : 0][phase - 1];
        const PhaseList& list = listOf(history, phase);
        if (list.empty()) {
            line += "no reading";  // a frame that failed after its first line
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

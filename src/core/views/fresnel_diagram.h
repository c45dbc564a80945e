// What the Fresnel screen draws and prints: the six phasors of the three phases on a 500 by 500
// surface, the legend lines and the rows of the show check boxes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/phases.h"

namespace kelvaro {

struct CanvasPoint {
    double x;
    double y;
};

// The diagram's frame (origin at the centre, y upwards) on the canvas (origin top left, y
// downwards): (250 + x, 250 - y).
CanvasPoint changeCoordonneesRepere(double x, double y);

// Which phases the diagram shows: process-wide, all shown at start, kept across visits.
struct FresnelShowFlags {
    bool showPhase1 = true;
    bool showPhase2 = true;
    bool showPhase3 = true;

    static FresnelShowFlags& instance();
    // Inverts the flag of the label: "1", "2", anything else phase 3.
    void toggle(std::string_view label);
};

struct Phasor {
    std::string label;     // "V1", "I3", ...
    std::uint32_t colour;  // ARGB
    CanvasPoint start;
    CanvasPoint end;
    std::optional<CanvasPoint> labelCorner;  // top left of the label, for lengths above 10
};

inline constexpr double diagramSize = 500;

// The phasors drawn, in drawing order (a later one on top): V1, V3, V2, then I1, I3, I2, each
// only when its phase is shown, phase1 holds a record and the wiring has the phase, a current
// also needing a record of its own phase. A current turns from its phase voltage by the newest
// `angle` of its phase, brought into 0..359 first, in either mode. With "U" the voltages are
// the line voltages U12, U32, U13 (in phase 1's, 3's, 2's colour), each at the current of its
// phase turned back by that phase's `deltaAngle`, so that the angle drawn between them is the
// one the legend prints. The angle factor is 3.14, not pi, as the diagram has always been drawn.
std::vector<Phasor> fresnelPhasors(const Phases& history, std::string_view voltageMode,
                                   const FresnelShowFlags& flags);

// "(I1,V1) : 30°, 1.5 A, 230.0 V" or, with "U", "(I1,U12) : -2°, 1.5 A, 400.25 V", from the
// newest record of each phase; "(I2,V2) : —" for a phase the wiring does not have.
std::array<std::string, 3> fresnelLegendLines(const Phases& history, std::string_view voltageMode);

// "V1 : " or, with "U", "U1 : ".
std::string checkBoxRowText(std::string_view voltageMode, std::string_view label);

// The colour of a phase's phasors (1, 2 or 3), as the legend's key shows it: ARGB.
std::uint32_t phaseColour(int phase);

// "#AARRGGBB".
std::string colourText(std::uint32_t argb);

}  // namespace kelvaro

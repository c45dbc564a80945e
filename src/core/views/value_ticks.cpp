/*
 * Chooses round tick values for a value axis by scoring candidate labellings and keeping the best,
 * the extended Wilkinson search. A labelling scores on how simple its step is, how closely it
 * covers the data and how near its density is to the wanted one. The loops go from the simplest
 * steps to the less simple, and each level first works out the highest score still possible, to
 * stop once that is below the best found. valueTicks then turns the winner into values and labels.
 */
#include "views/value_ticks.h"

#include <array>
#include <cmath>
#include <limits>

#include "text/number_text.h"

namespace kelvaro {

namespace {

// In order of preference: simplicityMax takes off 0.2 for each place further back, so reordering
// these changes which ticks win.
constexpr std::array<double, 6> niceSteps = {1, 5, 2, 2.5, 4, 3};
constexpr double simplicityWeight = 0.25;
constexpr double coverageWeight = 0.2;
constexpr double densityWeight = 0.5;
constexpr double legibilityWeight = 0.05;
constexpr double epsilon = 1e-10;
// Beyond these the search could not find a better labelling (the bounds fall too low).
constexpr int longestSkip = 50;
constexpr int mostTicks = 50;

struct Labelling {
    double low = 0;
    double high = 0;
    double step = 0;
    double score = -2;
};

double simplicityMax(std::size_t qIndex, int skip) {
    const double n = static_cast<double>(niceSteps.size());
    return 1 - static_cast<double>(qIndex) / (n - 1) - skip + 1;
}

double simplicity(std::size_t qIndex, int skip, double low, double high, double step) {
    double rest = std::fmod(low, step);
    if (rest < 0) {
        rest += step;
    }
    // Both ends are tested because rounding can leave the rest just under a full step.
    const bool zeroIsATick = (rest < epsilon || step - rest < epsilon) && low <= 0 && high >= 0;
    return simplicityMax(qIndex, skip) - 1 + (zeroIsATick ? 1 : 0);
}

// 1 for an exact fit, falling with the square of the miss at each end: data from 0 to 10 labelled
// 0 to 12 gives 1 - 0.5 * 4 / 1 = -1.
double coverage(double dataLow, double dataHigh, double low, double high) {
    const double range = dataHigh - dataLow;
    return 1 - 0.5 * (std::pow(dataHigh - high, 2) + std::pow(dataLow - low, 2)) /
                   std::pow(0.1 * range, 2);
}

// Splitting the excess evenly between the ends gives the smallest sum of squares, so no placement
// of this span can score more.
double coverageMax(double dataLow, double dataHigh, double span) {
    const double range = dataHigh - dataLow;
    if (span <= range) {
        return 1;
    }
    const double half = (span - range) / 2;
    return 1 - 0.5 * (2 * half * half) / std::pow(0.1 * range, 2);
}

double density(int count, int wanted, double dataLow, double dataHigh, double low, double high) {
    const double r = (count - 1) / (high - low);
    const double target = (wanted - 1) / (std::max(high, dataHigh) - std::min(dataLow, low));
    return 2 - std::max(r / target, target / r);
}

double densityMax(int count, int wanted) {
    return count >= wanted ? 2 - static_cast<double>(count - 1) / (wanted - 1) : 1;
}

// The weights add up to 1 and legibility counts in full, so 1 is the highest score there is.
double score(double s, double c, double d) {
    return simplicityWeight * s + coverageWeight * c + densityWeight * d + legibilityWeight;
}

// Tries the labellings of `count` ticks, `skip` and `q` at every power of ten from the first
// that can cover the data, until none of them can beat the best.
void tryPowers(double dataLow, double dataHigh, int wanted, std::size_t qIndex, int skip,
               int count, double sMax, double dMax, Labelling& best) {
    const double q = niceSteps[qIndex];
    const double delta = (dataHigh - dataLow) / (count + 1) / skip / q;
    // A larger power widens the labels and so lowers the coverage bound, which ends the loop.
    for (int z = static_cast<int>(std::ceil(std::log10(delta)));; ++z) {
        const double step = skip * q * std::pow(10.0, z);
        const double cMax = coverageMax(dataLow, dataHigh, step * (count - 1));
        if (score(sMax, cMax, dMax) < best.score) {
            return;
        }
        // The starts run from the labelling whose last tick is the last multiple of step at or
        // below dataHigh to the one whose first tick is the first multiple at or above dataLow.
        const double firstStart = std::floor(dataHigh / step) * skip - (count - 1) * skip;
        const double lastStart = std::ceil(dataLow / step) * skip;
        for (double start = firstStart; start <= lastStart; ++start) {
            const double low = start * (step / skip);
            const double high = low + step * (count - 1);
            const double candidate =
                score(simplicity(qIndex, skip, low, high, step),
                      coverage(dataLow, dataHigh, low, high),
                      density(count, wanted, dataLow, dataHigh, low, high));
            if (candidate > best.score) {
                best = {low, high, step, candidate};
            }
        }
    }
}

Labelling extendedWilkinson(double dataLow, double dataHigh, int wanted) {
    Labelling best;
    for (int skip = 1; skip <= longestSkip; ++skip) {
        for (std::size_t qIndex = 0; qIndex < niceSteps.size(); ++qIndex) {
            const double sMax = simplicityMax(qIndex, skip);
            // This bound never rises with qIndex or skip, so the whole search can end here and not
            // just this step.
            if (score(sMax, 1, 1) < best.score) {
                return best;
            }
            for (int count = 2; count <= mostTicks; ++count) {
                const double dMax = densityMax(count, wanted);
                // densityMax is 1 up to the wanted count and falls from there, so larger counts
                // cannot recover.
                if (score(sMax, 1, dMax) < best.score) {
                    break;
                }
                tryPowers(dataLow, dataHigh, wanted, qIndex, skip, count, sMax, dMax, best);
            }
        }
    }
    return best;
}

}  // namespace

ValueTicks valueTicks(double low, double high, int wanted) {
    ValueTicks ticks;
    // Written as a negation so that a NaN, too, gives empty ticks.
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) {
        return ticks;
    }
    const Labelling best = extendedWilkinson(low, high, wanted);
    if (best.step <= 0) {
        return ticks;
    }
    // Multiples of the step, not sums, so that 0.1-steps do not drift away from their labels.
    const double first = best.low / best.step;
    const long count = std::lround((best.high - best.low) / best.step);
    for (long i = 0; i <= count; ++i) {
        const double value = (first + static_cast<double>(i)) * best.step;
        const double tolerance = best.step * epsilon;
        // The best labelling may reach past the data; such ticks are dropped, and the tolerance
        // keeps one that rounding put just outside. For 0 to 100 with 5 wanted the step is 25, and
        // 0, 25, 50, 75 and 100 stay.
        if (value >= low - tolerance && value <= high + tolerance) {
            const double clean = value == 0 ? 0.0 : value;  // no "-0.0" label
            ticks.values.push_back(clean);
            ticks.labels.push_back(numberText(clean));
        }
    }
    return ticks;
}

}  // namespace kelvaro

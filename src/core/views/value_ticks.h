// The ticks of a chart's value axis: nice numbers chosen by the extended Wilkinson algorithm
// (Talbot, Lin and Hanrahan, 2010), labelled with the number text of their value.
#pragma once

#include <string>
#include <vector>

namespace kelvaro {

struct ValueTicks {
    std::vector<double> values;
    std::vector<std::string> labels;  // "229.5", "230.0": always a digit after the point
};

// The labelling of low..high that scores best for simplicity, coverage and density around
// `wanted` ticks (Q = 1, 5, 2, 2.5, 4, 3; weights 0.25, 0.2, 0.5, 0.05; loose labellings
// allowed), keeping the ticks that lie within low..high. low must be below high.
ValueTicks valueTicks(double low, double high, int wanted = 5);

}  // namespace kelvaro

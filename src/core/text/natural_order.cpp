#include "text/natural_order.h"

#include <algorithm>

namespace kelvaro {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The run of digits at the front of text, its leading zeros left out, and what follows it.
std::string_view digitRun(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    std::string_view run = text.substr(0, end);
    text.remove_prefix(end);
    while (run.size() > 1 && run.front() == '0') {
        run.remove_prefix(1);
    }
    return run;
}

// Negative, zero or positive as a comes before, with or after b, numbers by their value.
int naturalCompare(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        if (isDigit(a.front()) && isDigit(b.front())) {
            const std::string_view x = digitRun(a);
            const std::string_view y = digitRun(b);
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;  // no leading zeros: longer is larger
            }
            if (const int order = x.compare(y); order != 0) {
                return order;
            }
            continue;
        }
        if (a.front() != b.front()) {
            return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front())
                       ? -1
                       : 1;
        }
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.empty() ? (b.empty() ? 0 : -1) : 1;
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

void sortNaturally(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
}

}  // namespace kelvaro

/*
 * Damages frames at random, at rates given as text. parseFaults reads the rates, and
 * FaultInjector::plan draws once for each of them, changing the frame itself or noting in the plan
 * what to do around it. The draws share one generator seeded in the constructor, so the same seed,
 * rates and frames in the same order repeat the same faults; one draw more or less shifts those
 * that follow.
 */
#include "faults.h"

#include <charconv>
#include <stdexcept>

namespace kelvaro::sim {

namespace {

// faultNamed searches this list, so a fault missing from it is refused by name even if faultName
// knows it.
constexpr Fault allFaults[] = {Fault::garbage,        Fault::highByte, Fault::badNumber,
                               Fault::carriageReturn, Fault::split,    Fault::burst};

Fault faultNamed(std::string_view name) {
    for (Fault fault : allFaults) {
        if (faultName(fault) == name) {
            return fault;
        }
    }
    throw std::invalid_argument("unknown fault \"" + std::string(name) +
                                "\" (garbage, high-byte, bad-number, cr, split, burst)");
}

double rateOf(std::string_view text) {
    double rate = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // The end test refuses trailing text, as in "0.5x". The range is written as a negated "inside"
    // test so that NaN, which from_chars accepts and which fails both comparisons, is refused too.
    if (ec != std::errc{} || end != text.data() + text.size() || !(rate >= 0.0 && rate <= 1.0)) {
        throw std::invalid_argument("a fault rate is a number from 0 to 1, not \"" +
                                    std::string(text) + "\"");
    }
    return rate;
}

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::string_view faultName(Fault fault) {
    switch (fault) {
        case Fault::garbage:
            return "garbage";
        case Fault::highByte:
            return "high-byte";
        case Fault::badNumber:
            return "bad-number";
        case Fault::carriageReturn:
            return "cr";
        case Fault::split:
            return "split";
        case Fault::burst:
            return "burst";
    }
    return "";
}

// "cr,split=0.25" gives cr a rate of 1 and split 0.25. An empty list gives no faults, and a comma
// at the very end is ignored, but an empty item elsewhere is refused as an unknown fault. A fault
// named twice is drawn twice.
std::vector<FaultRate> parseFaults(std::string_view list) {
    std::vector<FaultRate> rates;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::size_t equals = item.find('=');
        const Fault fault = faultNamed(item.substr(0, equals));
        const double rate =
            equals == std::string_view::npos ? 1.0 : rateOf(item.substr(equals + 1));
        rates.push_back({fault, rate});
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return rates;
}

FaultInjector::FaultInjector(std::vector<FaultRate> rates, std::uint64_t seed)
    : rates_(std::move(rates)), random_(seed) {}

// The draw is from 0 up to but not including 1, so with < a rate of 0 does not fire and a rate of
// 1 does.
bool FaultInjector::happens(double rate) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < rate;
}

// Gives 0 to count - 1. The count must be at least 1, as 0 - 1 would wrap to the largest value.
std::size_t FaultInjector::uniform(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
}

// The index stops at size - 2, which spares the frame's last byte, so the frame needs two bytes or
// more. The new byte is 0x80 to 0xFF.
void FaultInjector::putHighByte(std::string& frame) {
    frame[uniform(frame.size() - 1)] = static_cast<char>(0x80 + uniform(0x80));
}

// Empties a number field or puts a minus sign inside it.
void FaultInjector::breakNumber(std::string& frame) {
    // Holds where numbers start: a digit or minus right after a comma, so a number that opens the
    // frame does not count. In ",230,5", choosing 230 gives either ",,5" or ",230-,5".
    std::vector<std::size_t> digits;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (isNumberByte(frame[i]) && i > 0 && frame[i - 1] == ',') {
            digits.push_back(i);
        }
    }
    if (digits.empty()) {
        return;
    }
    const std::size_t start = digits[uniform(digits.size())];
    std::size_t end = start;
    while (end < frame.size() && isNumberByte(frame[end])) {
        ++end;
    }
    if (uniform(2) == 0) {
        frame.erase(start, end - start);
    } else {
        frame.insert(end, 1, '-');
    }
}

// Faults apply in the order of the rates, each to the frame as the earlier ones left it.
FramePlan FaultInjector::plan(std::string frame) {
    FramePlan plan;
    for (const FaultRate& rate : rates_) {
        if (!happens(rate.rate)) {
            continue;
        }
        plan.faults.push_back(rate.fault);
        switch (rate.fault) {
            case Fault::garbage:
                // The count is drawn once, in the loop's initialiser: 1 to 24 characters from 0x20
                // to 0x7E, the printable ASCII range.
                for (std::size_t n = 1 + uniform(24); n > 0; --n) {
                    plan.garbage += static_cast<char>(0x20 + uniform(0x5F));
                }
                break;
            case Fault::highByte:
                putHighByte(frame);
                break;
            case Fault::badNumber:
                breakNumber(frame);
                break;
            case Fault::carriageReturn:
                // The insertion moves the newline to i + 1, so the search resumes at i + 2; from i
                // + 1 it would find the same newline again without end.
                for (std::size_t i = frame.find('\n'); i != std::string::npos;
                     i = frame.find('\n', i + 2)) {
                    frame.insert(i, 1, '\r');
                }
                break;
            case Fault::split:
                // Draws 1 to size - 1, so neither part of the split is empty.
                plan.splitAt = 1 + uniform(frame.size() - 1);
                break;
            case Fault::burst:
                plan.burstFrames = 1 + static_cast<int>(uniform(3));
                break;
        }
    }
    // A bad number may have shortened the frame since its split was drawn.
    if (plan.splitAt >= frame.size()) {
        // A split drawn at 9 in a frame of 10 bytes that then lost 3 becomes 6, which leaves one
        // byte for the second part.
        plan.splitAt = frame.size() - 1;
    }
    plan.frame = std::move(frame);
    return plan;
}

}  // namespace kelvaro::sim

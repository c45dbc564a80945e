// The machine's time zone for the time of a test. A POSIX system takes any zone through TZ.
// Windows' C library reads TZ in a form of its own, with the United States' rules of change, so
// there a test can only have the system's zone (Wine's, which follows the TZ it was started
// with): the zone asked is in force when the system's has its offsets and changes of 2026.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro::test {

class TimeZone {
  public:
    explicit TimeZone(const char* name) : name_(name) {
        const char* before = std::getenv("TZ");
        before_ = before ? std::optional<std::string>(before) : std::nullopt;
#ifdef _WIN32
        _putenv("TZ=");
        _tzset();
#else
        setenv("TZ", name, 1);
        tzset();
#endif
    }
    ~TimeZone() {
#ifdef _WIN32
        _putenv_s("TZ", before_ ? before_->c_str() : "");
        _tzset();
#else
        if (before_) {
            setenv("TZ", before_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

    // Always on a POSIX system.
    bool inForce() const {
#ifdef _WIN32
        return systemZoneIs(name_);
#else
        return true;
#endif
    }

  private:
#ifdef _WIN32
    // Minutes east of UTC in winter and summer, and the moments of the two changes of 2026.
    struct Changes {
        std::string_view name;
        int winter;
        int summer;
        std::int64_t spring;
        std::int64_t autumn;
    };

    static int offsetAt(std::int64_t moment) {
        return localTimeOf(static_cast<std::time_t>(moment)).utcOffsetMinutes;
    }

    static bool systemZoneIs(std::string_view name) {
        constexpr Changes zones[] = {
            {"Europe/Paris", 60, 120, 1774746000, 1792890000},
            {"America/New_York", -300, -240, 1772953200, 1793512800},
        };
        for (const Changes& zone : zones) {
            if (zone.name == name) {
                return offsetAt(zone.spring - 1) == zone.winter &&
                       offsetAt(zone.spring) == zone.summer &&
                       offsetAt(zone.autumn - 1) == zone.summer &&
                       offsetAt(zone.autumn) == zone.winter;
            }
        }
        return false;
    }
#endif

    std::string_view name_;
    std::optional<std::string> before_;
};

}  // namespace kelvaro::test

// Sets the zone for the rest of the test, or skips the test where it cannot be had.
#define KELVARO_IN_TIME_ZONE(name)                                                           \
    const ::kelvaro::test::TimeZone timeZone(name);                                          \
    if (!timeZone.inForce()) {                                                               \
        GTEST_SKIP() << "the system's time zone is not " << (name)                           \
                     << ", and Windows takes no other from TZ (Wine: run with TZ=" << (name) \
                     << ")";                                                                 \
    }

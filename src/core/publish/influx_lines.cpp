/*
 * Turns a reading into InfluxDB lines, picks the time its points carry, and checks the write URL
 * they go to. The lines are built from the readings CSV: its header gives the field names and its
 * rows the values, so the two must keep the same column order. A URL is cut into host, path and
 * query by hand, and the first rule it breaks throws through refuse. influxServerOf counts on a
 * URL that has passed that check.
 */
#include "publish/influx_lines.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "publish/url_without_secrets.h"
#include "text/comma_fields.h"
#include "views/readings_csv.h"

namespace kelvaro {

namespace {

constexpr std::int64_t nanosInASecond = 1'000'000'000;

[[noreturn]] void refuse(std::string_view url, const std::string& why) {
    throw std::invalid_argument("--influx \"" + urlWithoutSecrets(url) + "\": " + why);
}

// The value of a query parameter, or nothing when absent.
std::optional<std::string_view> parameter(std::string_view query, std::string_view name) {
    // Takes one pair a turn, and the first match wins: in "db=lab&precision=ns" the first pair
    // ends at 6, so 7 characters go. The last pair has no & after it, hence the min. Names and
    // values are compared as written, without percent-decoding.
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            // A name without = counts as present with an empty value, unlike one that is absent.
            return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        }
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return std::nullopt;
}

}  // namespace

// Columns 1 and 2 of a row become the phase and wiring tags, and those from 3 on become fields.
// All lines of a reading share one time: second 100 with nanosAfter 250 gives 100000000250.
std::string influxLines(const StoredReading& reading, std::string_view device,
                        std::uint64_t nanosAfter) {
    // The header loses its last character, so that it does not end up in the last name. The names
    // are views into this string, which must outlive them.
    const std::string header(readingsHeader.substr(0, readingsHeader.size() - 1));
    const std::vector<std::string_view> names = commaFields(header);
    const std::string rows = readingsRows(reading);
    const std::string time =
        std::to_string(reading.time * nanosInASecond + static_cast<std::int64_t>(nanosAfter));
    std::string lines;
    for (std::size_t start = 0; start < rows.size();) {
        // Each row must end in a newline: without one, end + 1 would wrap to 0 and the loop would
        // start over.
        const std::size_t end = rows.find('\n', start);
        const auto fields = commaFields(std::string_view(rows).substr(start, end - start));
        start = end + 1;
        std::string values;
        for (std::size_t i = 3; i < fields.size() && i < names.size(); ++i) {
            // An empty column was not measured, and is left out rather than written as zero.
            if (!fields[i].empty()) {
                values.append(values.empty() ? "" : ",")
                    .append(names[i])
                    .append("=")
                    .append(fields[i]);
            }
        }
        // A line without a field is not valid line protocol, so a phase with no values gets no
        // line.
        if (values.empty()) {
            continue;
        }
        lines.append("kelvaro,device=").append(device).append(",phase=").append(fields[1]);
        lines.append(",wiring=").append(fields[2]).append(" ").append(values);
        lines.append(" ").append(time).append("\n");
    }
    return lines;
}

std::int64_t influxPointTime(std::int64_t readingSecond, std::int64_t nowNanos,
                             std::optional<std::int64_t> pointBefore) {
    const std::int64_t second = readingSecond * nanosInASecond;
    // The reading's second was taken a moment before now, which may have passed into the next.
    const std::int64_t time = std::clamp(nowNanos, second, second + nanosInASecond - 1);
    // With second 100 and a now of 101.2 s, the clamp gives 100999999999. A point before at or
    // past that time wins by one nanosecond, even if this leaves the reading's second.
    return pointBefore && *pointBefore >= time ? *pointBefore + 1 : time;
}

void checkInfluxUrl(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else {
        refuse(url, "the scheme is not http:// or https://");
    }
    const std::size_t slash = rest.find('/');
    if (slash == 0 || rest.empty()) {
        refuse(url, "the server's host is missing");
    }
    // Only the part before the first slash is searched, so an @ in the query passes.
    if (rest.substr(0, slash).find('@') != std::string_view::npos) {
        refuse(url, "a login has no place in the URL: the token goes in KELVARO_INFLUX_TOKEN");
    }
    const std::string_view target = slash == std::string_view::npos ? "" : rest.substr(slash);
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? "" : target.substr(question + 1);
    if (path == "/write") {
        // value_or makes a missing name and an empty one the same: both are refused.
        if (parameter(query, "db").value_or("").empty()) {
            refuse(url, "a 1.x write URL names its database: /write?db=NAME");
        }
    } else if (path == "/api/v2/write") {
        if (parameter(query, "org").value_or("").empty() ||
            parameter(query, "bucket").value_or("").empty()) {
            refuse(url,
                   "a 2.x write URL names its organisation and bucket: "
                   "/api/v2/write?org=NAME&bucket=NAME");
        }
    } else {
        refuse(url, "the path is neither /write (InfluxDB 1.x) nor /api/v2/write (2.x)");
    }
    // A password in the URL would stand in the command line, where any user of the machine
    // reads it, and in the window's settings file.
    if (parameter(query, "p") || parameter(query, "password") || parameter(query, "token")) {
        // Being present is enough to be refused, even with an empty value.
        refuse(url,
               "a password or a token has no place in the URL: the token goes in "
               "KELVARO_INFLUX_TOKEN (for InfluxDB 1.8 and later, USER:PASSWORD)");
    }
    // "precision=" without a value is refused too.
    if (const auto precision = parameter(query, "precision"); precision && *precision != "ns") {
        refuse(url, "the readings' times are in nanoseconds: leave precision out, or give ns");
    }
}

std::string influxServerOf(std::string_view url) {
    const std::size_t start = url.find("://") + 3;
    return std::string(url.substr(start, url.find('/', start) - start));
}

}  // namespace kelvaro

#include "publish/influx_sink.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <nlohmann/json.hpp>

#include "files/file_error.h"
#include "publish/influx_lines.h"
#include "publish/queued_reading.h"
#include "store/varint.h"

namespace kelvaro {

namespace {

constexpr long connectTimeoutSeconds = 5;
constexpr long answerTimeoutSeconds = 20;
// Four lines a reading.
constexpr std::uint64_t readingsInABatch = InfluxSink::linesInABatch / readingLines;

// A queued entry: its point's time as nanoseconds after the reading's second, then the reading.
// (An earlier form held the reading's place among those of its second: the same count.)
std::string entryOf(const StoredReading& reading, std::uint64_t nanosAfter) {
    std::string entry;
    varint::putUnsigned(entry, nanosAfter);
    return entry + encodeQueuedReading(reading);
}

struct QueuedPoint {
    StoredReading reading;
    std::uint64_t nanosAfter = 0;
};

// Nothing for an entry this program did not write.
std::optional<QueuedPoint> pointOf(std::string_view entry) {
    QueuedPoint point;
    std::size_t at = 0;
    if (!varint::getUnsigned(entry, at, point.nanosAfter)) {
        return std::nullopt;
    }
    const auto reading = decodeQueuedReading(entry.substr(at));
    if (!reading) {
        return std::nullopt;
    }
    point.reading = *reading;
    return point;
}

std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::size_t keepAnswer(char* bytes, std::size_t size, std::size_t count, void* answer) {
    auto& text = *static_cast<std::string*>(answer);
    const std::size_t length = size * count;
    if (text.size() < 4096) {  // an error says itself in far less
        text.append(bytes, std::min(length, 4096 - text.size()));
    }
    return length;
}

// "HTTP 404: database not found: \"lab\"": InfluxDB says why in {"error": …} (1.x) or
// {"message": …} (2.x).
std::string reasonOf(long code, const std::string& body) {
    std::string reason = "HTTP " + std::to_string(code);
    const auto json = nlohmann::json::parse(body, nullptr, false);
    for (const char* key : {"error", "message"}) {
        if (json.is_object() && json.contains(key) && json[key].is_string()) {
            return reason + ": " + json[key].get<std::string>();
        }
    }
    return reason;
}

// The failures of the TLS handshake and of the certificates' checks.
bool isTlsFailure(CURLcode result) {
    switch (result) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

}  // namespace

InfluxSink::InfluxSink(InfluxSettings settings, const std::filesystem::path& queueFolder,
                       std::uint64_t queueBytes)
    : QueuedSink(queueFolder, queueBytes),
      settings_(std::move(settings)),
      server_(influxServerOf(settings_.url)) {
    // A restart within the second of the last reading goes on after its point.
    if (const auto newest = queue_.newest()) {
        if (const auto point = pointOf(*newest)) {
            lastPoint_ =
                point->reading.time * 1'000'000'000 + static_cast<std::int64_t>(point->nanosAfter);
        }
    }
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    startSending([this] { run(); });
}

InfluxSink::~InfluxSink() {
    stopSending();
}

void InfluxSink::publish(const StoredReading& reading) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::int64_t time = influxPointTime(reading.time, nowNanos(), lastPoint_);
    queue(entryOf(reading, static_cast<std::uint64_t>(time - reading.time * 1'000'000'000)));
    lastPoint_ = time;
    ++gathering_;
    if (queue_.size() - queue_.sent() >= readingsInABatch) {
        wake_.notify_all();
    }
}

// A batch is written every second, or at once when 5,000 lines wait; at the stop, what waits
// is written once more, unless the server is away.
void InfluxSink::run() {
    int wait = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto due =
            std::chrono::steady_clock::now() + (wait > 0 ? std::chrono::milliseconds(wait * 1000)
                                                         : std::chrono::milliseconds(batchEveryMs));
        wake_.wait_until(lock, due, [&] {
            return stopping_ || (wait == 0 && queue_.size() >= readingsInABatch);
        });
        if (stopping_ && (wait > 0 || queue_.size() == 0)) {
            return;
        }
        const Batch batch = nextBatch();
        if (batch.readings == 0) {
            if (stopping_) {
                return;
            }
            wait = 0;
            continue;
        }
        lock.unlock();
        const Answer answer = post(batch.body);
        lock.lock();
        wait = take(answer, batch.readings);
        if (stopping_) {
            return;
        }
    }
}

InfluxSink::Batch InfluxSink::nextBatch() {
    Batch batch;
    queue_.sendAgainFromHead();
    gathering_ = 0;  // what is not taken now waits behind a backlog
    try {
        while (batch.readings < readingsInABatch) {
            const auto entry = queue_.nextToSend();
            if (!entry) {
                break;
            }
            ++batch.readings;
            // No entry this program wrote: nothing to write of it.
            if (const auto point = pointOf(*entry)) {
                batch.body += influxLines(point->reading, settings_.device, point->nanosAfter);
            }
        }
    } catch (const FileError& e) {
        failed(e.what());
    }
    return batch;
}

InfluxSink::Answer InfluxSink::post(const std::string& body) const {
    Answer answer;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        answer.reason = "libcurl could not start";
        return answer;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    if (!settings_.token.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Token " + settings_.token).c_str());
    }
    std::string said;
    curl_easy_setopt(curl, CURLOPT_URL, settings_.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, answerTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &said);
    const CURLcode result = curl_easy_perform(curl);
    answer.tls = isTlsFailure(result);
    if (result == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.code);
        answer.reason = reasonOf(answer.code, said);
    } else {
        // Not the error buffer: it counts the milliseconds, and each try would say a new reason.
        long systemError = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
        answer.reason = curl_easy_strerror(result);
        if (systemError != 0) {
            answer.reason += std::string(" (") + std::strerror(static_cast<int>(systemError)) + ")";
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

int InfluxSink::take(const Answer& answer, std::uint64_t readings) {
    if (answer.code >= 200 && answer.code < 300) {
        try {
            queue_.acknowledge(readings);
        } catch (const FileError& e) {
            failed(e.what());
        }
        status_.link = SinkStatus::Link::connected;
        status_.reason.clear();
        status_.cause = SinkStatus::Cause::other;
        answered();
        return 0;
    }
    if (answer.code >= 400 && answer.code < 500 && answer.code != 408 && answer.code != 429) {
        // The same readings would be refused again: no storm of them.
        status_.link = SinkStatus::Link::refused;
        status_.reason = "the readings (" + answer.reason + ")";
        // 401 and 403 refuse the token (or 1.x's user), not the readings.
        status_.cause = answer.code == 401 || answer.code == 403 ? SinkStatus::Cause::login
                                                                 : SinkStatus::Cause::readings;
        return longestWaitSeconds;
    }
    status_.link = SinkStatus::Link::unreachable;
    status_.reason = answer.reason;
    status_.cause = answer.tls ? SinkStatus::Cause::tls : SinkStatus::Cause::other;
    return backOff();
}

}  // namespace kelvaro

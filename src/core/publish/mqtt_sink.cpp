#include "publish/mqtt_sink.h"

#include <mosquitto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "files/file_error.h"
#include "files/whole_save.h"
#include "publish/mqtt_messages.h"
#include "publish/queued_reading.h"
#include "text/utf8_path.h"

namespace kelvaro {

namespace {

constexpr int keepAliveSeconds = 30;
constexpr int loopTimeoutMs = 100;
// At the stop, what is in flight has this long to be acknowledged.
constexpr auto stopWait = std::chrono::seconds(2);

// In the system's words, or for a TLS failure with the reason OpenSSL gave the library, which
// it logs ("OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed").
std::string reasonOf(int code, const std::string& libraryError) {
    if (code == MOSQ_ERR_ERRNO) {
        return std::strerror(errno);
    }
    std::string reason = mosquitto_strerror(code);
    const std::size_t colon = libraryError.rfind(':');
    if (code == MOSQ_ERR_TLS && libraryError.starts_with("OpenSSL Error") &&
        colon != std::string::npos) {
        reason += ": " + libraryError.substr(colon + 1);
    }
    return reason;
}

SinkStatus::Cause causeOf(int code) {
    return code == MOSQ_ERR_TLS ? SinkStatus::Cause::tls : SinkStatus::Cause::other;
}

// The refusals of a CONNACK that name the login: a wrong user or password, a user the broker
// does not let in, an authentication it does not take. Others (a protocol it does not speak, a
// client id it takes for another's, a broker too busy) say that the connection was refused.
// The codes of MQTT 3.1.1 (4, 5) and of MQTT 5 (0x86, 0x87, 0x8C), as the protocols number them.
bool refusesTheLogin(int code, bool version5) {
    if (version5) {
        return code == 0x86 || code == 0x87 || code == 0x8C;
    }
    return code == 4 || code == 5;
}

std::string newClientId(const std::string& device) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    return "kelvaro-" + device.substr(0, 40) + "-" + suffix;
}

}  // namespace

void checkCaFile(const std::filesystem::path& file) {
    const std::string name = utf8Of(file);
    errno = 0;
    // OpenSSL takes a name in UTF-8, on Windows too.
    BIO* in = BIO_new_file(name.c_str(), "r");
    if (in == nullptr) {
        ERR_clear_error();
        throw SinkSettingsError("--mqtt-ca " + name + ": cannot be read (" +
                                std::strerror(errno != 0 ? errno : ENOENT) + ")");
    }
    int certificates = 0;
    while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
        X509_free(certificate);
        ++certificates;
    }
    BIO_free(in);
    ERR_clear_error();
    if (certificates == 0) {
        throw SinkSettingsError("--mqtt-ca " + name +
                                ": holds no certificate that parses (PEM, \"-----BEGIN "
                                "CERTIFICATE-----\")");
    }
}

MqttSink::MqttSink(MqttSettings settings, const std::filesystem::path& queueFolder,
                   std::uint64_t queueBytes)
    : QueuedSink(queueFolder, queueBytes),
      settings_(std::move(settings)),
      clientId_(newClientId(settings_.device)) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    startSending([this] { run(); });
}

MqttSink::~MqttSink() {
    stopSending();
}

void MqttSink::publish(const StoredReading& reading) {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue(encodeQueuedReading(reading));
    if (client_ != nullptr) {
        sendWhatWaits(client_);
    }
}

void MqttSink::setLink(SinkStatus::Link link, std::string reason, SinkStatus::Cause cause) {
    status_.link = link;
    status_.reason = std::move(reason);
    status_.cause = cause;
}

void MqttSink::waitBeforeTrying(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_; });
}

// A new client for each connection: what an earlier one had in flight is sent again from the
// queue, in order, and none of its message ids can be taken for a new one's.
void MqttSink::run() {
    const std::string availability = availabilityTopic(settings_.prefix, settings_.device);
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        mosquitto* client = mosquitto_new(clientId_.c_str(), true, this);
        if (client == nullptr) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                setLink(SinkStatus::Link::unreachable, std::strerror(errno));
            }
            waitBeforeTrying(longestWaitSeconds);
            continue;
        }
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION,
                             settings_.version5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
        mosquitto_threaded_set(client, true);
        // The callbacks of MQTT 5, which serve 3.1.1 too (their reason codes then 0).
        mosquitto_connect_v5_callback_set(
            client, [](mosquitto* m, void* self, int code, int, const mosquitto_property*) {
                static_cast<MqttSink*>(self)->connected(m, code);
            });
        mosquitto_publish_v5_callback_set(
            client, [](mosquitto* m, void* self, int mid, int reason, const mosquitto_property*) {
                static_cast<MqttSink*>(self)->acknowledged(m, mid, reason);
            });
        mosquitto_log_callback_set(client, [](mosquitto*, void* self, int level, const char* text) {
            if (level == MOSQ_LOG_ERR) {
                auto* sink = static_cast<MqttSink*>(self);
                // The library also logs from within a publish, which holds mutex_.
                const std::lock_guard<std::mutex> lock(sink->errorMutex_);
                sink->libraryError_ = text;
            }
        });
        if (!settings_.user.empty()) {
            mosquitto_username_pw_set(
                client, settings_.user.c_str(),
                settings_.password.empty() ? nullptr : settings_.password.c_str());
        }
        mosquitto_will_set(client, availability.c_str(), 7, "offline", 1, true);
        if (settings_.tls) {
            mosquitto_tls_set(client, settings_.caFile.empty() ? nullptr : settings_.caFile.c_str(),
                              settings_.caFile.empty() ? "/etc/ssl/certs" : nullptr, nullptr,
                              nullptr, nullptr);
        }
        const int wait = serve(client);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            client_ = nullptr;
        }
        mosquitto_destroy(client);
        if (wait > 0) {
            waitBeforeTrying(wait);
        }
    }
}

int MqttSink::serve(mosquitto* client) {
    std::unique_lock<std::mutex> lock(mutex_);
    refused_ = false;
    lock.unlock();
    lastLibraryError();  // what an earlier connection met is of no account
    const int code =
        mosquitto_connect(client, settings_.host.c_str(), settings_.port, keepAliveSeconds);
    lock.lock();
    if (code != MOSQ_ERR_SUCCESS) {
        setLink(SinkStatus::Link::unreachable, reasonOf(code, lastLibraryError()), causeOf(code));
        return backOff();
    }
    for (;;) {
        if (stopping_) {
            lock.unlock();
            stopWhenAsked(client);
            return 0;
        }
        lock.unlock();
        const int served = mosquitto_loop(client, loopTimeoutMs, 1);
        lock.lock();
        if (served == MOSQ_ERR_SUCCESS) {
            continue;
        }
        if (refused_) {
            return longestWaitSeconds;  // a refused login is not tried again in a storm
        }
        setLink(SinkStatus::Link::unreachable, reasonOf(served, lastLibraryError()),
                causeOf(served));
        return backOff();
    }
}

std::string MqttSink::lastLibraryError() {
    const std::lock_guard<std::mutex> lock(errorMutex_);
    return std::exchange(libraryError_, {});
}

// What is in flight has a moment to be acknowledged; then the meter says it is offline.
void MqttSink::stopWhenAsked(mosquitto* client) {
    const auto until = std::chrono::steady_clock::now() + stopWait;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (client_ == nullptr || queue_.sent() == 0 ||
                std::chrono::steady_clock::now() >= until) {
                break;
            }
        }
        if (mosquitto_loop(client, loopTimeoutMs, 1) != MOSQ_ERR_SUCCESS) {
            return;
        }
    }
    const std::string availability = availabilityTopic(settings_.prefix, settings_.device);
    mosquitto_publish(client, nullptr, availability.c_str(), 7, "offline", 1, true);
    mosquitto_disconnect(client);
    while (mosquitto_loop(client, loopTimeoutMs, 1) == MOSQ_ERR_SUCCESS) {
    }
}

void MqttSink::connected(mosquitto* client, int code) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (code != 0) {
        refused_ = true;
        setLink(SinkStatus::Link::refused,
                std::string("the login (") +
                    (settings_.version5 ? mosquitto_reason_string(code)
                                        : mosquitto_connack_string(code)) +
                    ")",
                refusesTheLogin(code, settings_.version5) ? SinkStatus::Cause::login
                                                          : SinkStatus::Cause::other);
        mosquitto_disconnect(client);
        return;
    }
    answered();
    client_ = client;
    const std::string availability = availabilityTopic(settings_.prefix, settings_.device);
    mosquitto_publish(client, nullptr, availability.c_str(), 6, "online", 1, true);
    if (settings_.discovery) {
        for (const MqttMessage& message : discoveryMessages(settings_.prefix, settings_.device)) {
            mosquitto_publish(client, nullptr, message.topic.c_str(),
                              static_cast<int>(message.payload.size()), message.payload.data(), 1,
                              true);
        }
    }
    queue_.sendAgainFromHead();
    inFlight_.clear();
    readingOfMessage_.clear();
    frontIndex_ = 0;
    setLink(SinkStatus::Link::connected, {});
    sendWhatWaits(client);
}

void MqttSink::sendWhatWaits(mosquitto* client) {
    while (inFlight_.size() < readingsInFlight) {
        std::optional<std::string> entry;
        try {
            entry = queue_.nextToSend();
        } catch (const FileError& e) {
            failed(e.what());
            return;
        }
        if (!entry) {
            return;
        }
        const std::uint64_t index = frontIndex_ + inFlight_.size();
        InFlight& sent = inFlight_.emplace_back();
        const auto reading = decodeQueuedReading(*entry);
        if (!reading) {
            sent.whole = true;  // no reading this program wrote: nothing to send of it
            continue;
        }
        sent.whole = true;
        for (const MqttMessage& message :
             readingMessages(*reading, settings_.prefix, settings_.device)) {
            int mid = 0;
            if (mosquitto_publish(client, &mid, message.topic.c_str(),
                                  static_cast<int>(message.payload.size()), message.payload.data(),
                                  1, false) != MOSQ_ERR_SUCCESS) {
                sent.whole = false;  // sent again from the queue on the next connection
                return;
            }
            readingOfMessage_[mid] = index;
            ++sent.unacknowledged;
        }
    }
}

void MqttSink::acknowledged(mosquitto* client, int mid, int reason) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = readingOfMessage_.find(mid);
    if (found == readingOfMessage_.end()) {
        return;  // the availability or a discovery message
    }
    // An MQTT 5 broker may answer that it did not take the message (not authorised, quota
    // exceeded): the reading stays in the queue, sent again on a new connection in 30 s.
    if (reason >= 0x80) {
        refused_ = true;
        setLink(SinkStatus::Link::refused,
                std::string("the readings (") + mosquitto_reason_string(reason) + ")",
                SinkStatus::Cause::readings);
        mosquitto_disconnect(client);
        return;
    }
    --inFlight_[static_cast<std::size_t>(found->second - frontIndex_)].unacknowledged;
    readingOfMessage_.erase(found);
    std::uint64_t done = 0;
    while (!inFlight_.empty() && inFlight_.front().whole && inFlight_.front().unacknowledged == 0) {
        inFlight_.pop_front();
        ++frontIndex_;
        ++done;
    }
    if (done == 0) {
        return;
    }
    try {
        queue_.acknowledge(done);
    } catch (const FileError& e) {
        failed(e.what());
    }
    if (client_ != nullptr) {
        sendWhatWaits(client_);
    }
}

}  // namespace kelvaro

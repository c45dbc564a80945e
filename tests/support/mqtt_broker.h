// A real Mosquitto broker, Debian's, on a free loopback port in a folder of the test's, stopped
// at the end; and a subscriber with a session that outlives a stop of the broker.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "child_process.h"

struct mosquitto;
struct mosquitto_message;

namespace kelvaro::test {

// A loopback port that nothing listens on now.
int freeLoopbackPort();

// Runs a program of the system to its end; throws with what it said when it fails.
void runToEnd(const std::string& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder);

// A certificate authority of the test's own in folder (NAME.pem, NAME.key), and, when server is
// set, a certificate for 127.0.0.1 signed by it (server.pem, server.key).
void makeTestAuthority(const std::filesystem::path& folder, const std::string& name, bool server);

class MosquittoBroker {
  public:
    struct Options {
        std::string user = {};  // empty: anyone; else that login alone
        std::string password = {};
        // A TLS listener, its certificate for 127.0.0.1 signed by a test authority made here
        // (caFile()).
        bool tls = false;
        int port = 0;  // 0: a free one
        // A configuration of the caller's instead, made for the port and the folder.
        std::function<std::string(int port, const std::filesystem::path& folder)> config = {};
    };
    explicit MosquittoBroker(const std::filesystem::path& folder) : MosquittoBroker(folder, {}) {}
    MosquittoBroker(const std::filesystem::path& folder, const Options& options);
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    int port() const { return port_; }
    std::string url() const {
        return (tls_ ? "mqtts://127.0.0.1:" : "mqtt://127.0.0.1:") + std::to_string(port_);
    }
    std::string caFile() const { return (folder_ / "ca.pem").string(); }
    // SIGTERM: it saves its sessions and their messages, and a start takes them up again.
    void stop();
    void start();
    std::string log() const;

  private:
    std::filesystem::path folder_;
    int port_;
    bool tls_;
    std::unique_ptr<ChildProcess> process_;
};

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

class MqttSubscriber {
  public:
    // Subscribes with QoS 1 under a session the broker keeps while it is away.
    MqttSubscriber(int port, const std::vector<std::string>& topics, const std::string& user = {},
                   const std::string& password = {}, const std::string& caFile = {});
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    std::vector<ReceivedMessage> messages() const;
    // Waits until what came satisfies done, up to the limit.
    bool waitUntil(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                   double seconds);

  private:
    static void connected(struct mosquitto* client, void* self, int code);
    static void received(struct mosquitto* client, void* self, const ::mosquitto_message* m);

    std::vector<std::string> topics_;
    struct mosquitto* client_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ReceivedMessage> messages_;
    bool subscribed_ = false;
};

}  // namespace kelvaro::test

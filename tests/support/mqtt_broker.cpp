/*
 * Runs a Mosquitto broker for a test, with a login or TLS when asked, and records what a
 * subscriber receives from it. The broker's constructor prepares certificates, passwords and the
 * configuration before start(), which returns once the port accepts connections. The subscriber
 * works on two threads: libmosquitto's loop thread runs the callbacks, which fill messages_ and
 * set subscribed_ under mutex_, and the test's thread waits on arrived_ for them.
 */
#include "mqtt_broker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kelvaro::test {

namespace {

// Only a TCP connection is made, with no MQTT or TLS exchange, so the same check serves both kinds
// of listener.
bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

}  // namespace

int freeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, which lets the system choose one; getsockname() then tells
    // which. The socket is closed before the return so that a server can bind the port itself.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket);
        throw std::runtime_error("no free loopback port");
    }
    ::close(socket);
    return ntohs(address.sin_port);
}

// The folder must exist. Each run overwrites run.out and run.err of the one before.
void runToEnd(const std::string& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder) {
    const std::string out = (folder / "run.out").string();
    const std::string err = (folder / "run.err").string();
    ChildProcess run(program, args, out, err);
    // An empty result differs from 0 too, so a program still running at the limit counts as
    // failed, and the destructor of run kills it.
    if (run.waitFor(childWaitSeconds) != 0) {
        throw std::runtime_error(program + " failed: " + readFile(err));
    }
}

void makeTestAuthority(const std::filesystem::path& folder, const std::string& name, bool server) {
    std::filesystem::create_directories(folder);
    const auto file = [&](const std::string& leaf) { return (folder / leaf).string(); };
    // Shared by both requests. With -nodes the keys are written without a passphrase, which nobody
    // could type as the child's standard input is /dev/null.
    const std::vector<std::string> key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes"};
    // With -x509, openssl writes a self-signed certificate at once; the server's request further
    // down lacks it and yields a file for the authority to sign.
    std::vector<std::string> ca{"req", "-x509"};
    ca.insert(ca.end(), key.begin(), key.end());
    ca.insert(ca.end(), {"-keyout", file(name + ".key"), "-out", file(name + ".pem"), "-days", "2",
                         "-subj", "/CN=Kelvaro test authority " + name});
    runToEnd("/usr/bin/openssl", ca, folder);
    if (!server) {
        return;
    }
    std::vector<std::string> request{"req"};
    request.insert(request.end(), key.begin(), key.end());
    request.insert(request.end(), {"-keyout", file("server.key"), "-out", file("server.csr"),
                                   "-subj", "/CN=127.0.0.1"});
    runToEnd("/usr/bin/openssl", request, folder);
    // Clients that connect to an address look for it among the IP entries of subjectAltName, so
    // the common name alone would not do.
    std::ofstream(file("server.ext")) << "subjectAltName=IP:127.0.0.1\n";
    runToEnd("/usr/bin/openssl",
             {"x509", "-req", "-in", file("server.csr"), "-CA", file(name + ".pem"), "-CAkey",
              file(name + ".key"), "-CAcreateserial", "-out", file("server.pem"), "-days", "2",
              "-extfile", file("server.ext")},
             folder);
}

MosquittoBroker::MosquittoBroker(const std::filesystem::path& folder, const Options& options)
    : folder_(folder),
      port_(options.port != 0 ? options.port : freeLoopbackPort()),
      tls_(options.tls) {
    const std::string& user = options.user;
    const std::string& password = options.password;
    std::filesystem::create_directories(folder_);
    // The caller's text is used as it is: user and password are not applied, no certificates are
    // made, and tls only changes url(). It must open a listener on the given port, or start()
    // fails, and log to mosquitto.log in the folder for log() to find anything.
    if (options.config) {
        std::ofstream(folder_ / "mosquitto.conf") << options.config(port_, folder_);
        start();
        return;
    }
    std::ofstream config(folder_ / "mosquitto.conf");
    config << "listener " << port_ << " 127.0.0.1\n"
           << "persistence true\npersistence_location " << folder_.string() << "/\n"
           << "log_dest file " << (folder_ / "mosquitto.log").string() << "\n"
           << "log_type all\n";
    if (geteuid() == 0) {
        // Run as root, it would become the user mosquitto, who may not write the folder.
        config << "user root\n";
    }
    if (tls_) {
        // The name "ca" gives the ca.pem that caFile() points to.
        makeTestAuthority(folder_, "ca", true);
        config << "cafile " << caFile() << "\ncertfile " << (folder_ / "server.pem").string()
               << "\nkeyfile " << (folder_ / "server.key").string() << "\n";
    }
    if (user.empty()) {
        config << "allow_anonymous true\n";
    } else {
        runToEnd("/usr/bin/mosquitto_passwd",
                 {"-b", "-c", (folder_ / "passwords").string(), user, password}, folder_);
        config << "allow_anonymous false\npassword_file " << (folder_ / "passwords").string()
               << "\n";
    }
    // Closed by hand because config is still in scope: unwritten text would be missing when the
    // broker reads the file.
    config.close();
    start();
}

MosquittoBroker::~MosquittoBroker() {
    stop();
}

// Uses the configuration and port of the first start, so url() stays valid after a stop() and a
// start().
void MosquittoBroker::start() {
    process_ = std::make_unique<ChildProcess>(
        "/usr/sbin/mosquitto",
        std::vector<std::string>{"-c", (folder_ / "mosquitto.conf").string()},
        (folder_ / "mosquitto.out").string(), (folder_ / "mosquitto.err").string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!accepts(port_)) {
        if (process_->waitFor(0) || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("mosquitto did not start: " +
                                     readFile((folder_ / "mosquitto.err").string()) + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void MosquittoBroker::stop() {
    if (process_) {
        process_->stop();
        process_.reset();
    }
}

std::string MosquittoBroker::log() const {
    return readFile((folder_ / "mosquitto.log").string());
}

MqttSubscriber::MqttSubscriber(int port, const std::vector<std::string>& topics,
                               const std::string& user, const std::string& password,
                               const std::string& caFile)
    : topics_(topics) {
    mosquitto_lib_init();
    // The fixed name and the false for a clean session let the broker recognise the client when it
    // returns. For port 40001 the name is test-subscriber-40001; a second subscriber on that port
    // would take over the first one's session.
    client_ = mosquitto_new(("test-subscriber-" + std::to_string(port)).c_str(), false, this);
    if (!user.empty()) {
        mosquitto_username_pw_set(client_, user.c_str(), password.c_str());
    }
    if (!caFile.empty()) {
        mosquitto_tls_set(client_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    // The callbacks are set before the connection is made and the loop thread started, so that
    // none of their events is missed.
    mosquitto_connect_callback_set(client_, &MqttSubscriber::connected);
    mosquitto_message_callback_set(client_, &MqttSubscriber::received);
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
        auto* subscriber = static_cast<MqttSubscriber*>(self);
        const std::lock_guard<std::mutex> lock(subscriber->mutex_);
        subscriber->subscribed_ = true;
        subscriber->arrived_.notify_all();
    });
    // Tries again every second without growing pauses, so the client is soon back after a restart
    // of the broker.
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
        throw std::runtime_error("the subscriber cannot connect");
    }
    // Subscribed before the test goes on: nothing published after this is missed.
    std::unique_lock<std::mutex> lock(mutex_);
    // subscribed_ is checked before sleeping, so an acknowledgement that came earlier is not lost.
    // A refused login leaves it false and ends here too, after the full wait.
    if (!arrived_.wait_for(lock, std::chrono::duration<double>(childWaitSeconds),
                           [this] { return subscribed_; })) {
        throw std::runtime_error("the subscriber was not subscribed");
    }
}

MqttSubscriber::~MqttSubscriber() {
    // The order matters: the disconnect lets the loop end, the stop without force joins its
    // thread, and only then can no callback use the client or this object.
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

// Runs after each connection, a reconnection included, and subscribes again. The broker can then
// send its retained messages anew, so a test that restarts it may see one twice.
void MqttSubscriber::connected(mosquitto* client, void* self, int code) {
    auto* subscriber = static_cast<MqttSubscriber*>(self);
    if (code != 0) {
        return;
    }
    std::vector<char*> topics;
    for (std::string& topic : subscriber->topics_) {
        topics.push_back(topic.data());
    }
    mosquitto_subscribe_multiple(client, nullptr, static_cast<int>(topics.size()), topics.data(), 1,
                                 0, nullptr);
}

void MqttSubscriber::received(mosquitto*, void* self, const mosquitto_message* message) {
    auto* subscriber = static_cast<MqttSubscriber*>(self);
    const std::lock_guard<std::mutex> lock(subscriber->mutex_);
    // The message belongs to the library and is gone after the callback, so its parts are copied.
    // The payload has a length and no closing null character.
    subscriber->messages_.push_back({message->topic,
                                     std::string(static_cast<const char*>(message->payload),
                                                 static_cast<std::size_t>(message->payloadlen)),
                                     message->retain});
    subscriber->arrived_.notify_all();
}

std::vector<ReceivedMessage> MqttSubscriber::messages() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

// The condition sees everything received since construction, so waiting for a second message means
// asking for two. It runs with mutex_ held and must not call messages(), which would lock it
// again.
bool MqttSubscriber::waitUntil(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                               double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return done(messages_); });
}

}  // namespace kelvaro::test

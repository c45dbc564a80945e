/*
 * Writes a configuration into the test's folder, runs influxd on it as a ChildProcess and talks to
 * it over HTTP with libcurl. The constructor picks the ports, starts the server and creates the
 * database; stop() and start() can then be repeated on the same folder and port. Requests go
 * through call(), which reports a failed transfer as code 0 instead of throwing, and start()
 * relies on that while the server is not yet listening.
 */
#include "influx_server.h"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "mqtt_broker.h"

namespace kelvaro::test {

namespace {

// libcurl may hand over an answer in several pieces, hence the append. Returning anything but the
// full size would make it abort the transfer.
std::size_t keep(char* bytes, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

// A null body makes a GET; any other, even an empty one, makes a POST.
HttpAnswer call(const std::string& url, const std::string* body) {
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (body != nullptr) {
        // libcurl does not copy these bytes: they must stay in place until the transfer is done,
        // as the caller's string does.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.code);
    }
    curl_easy_cleanup(curl);
    return answer;
}

// "CREATE DATABASE lab" becomes "CREATE%20DATABASE%20lab". The result is copied out before
// curl_free() releases libcurl's buffer.
std::string escaped(const std::string& text) {
    CURL* curl = curl_easy_init();
    char* done = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
    std::string result(done);
    curl_free(done);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace

HttpAnswer httpPost(const std::string& url, const std::string& body) {
    return call(url, &body);
}

InfluxServer::InfluxServer(const std::filesystem::path& folder)
    : folder_(folder), httpPort_(freeLoopbackPort()) {
    std::filesystem::create_directories(folder_);
    const auto in = [&](const char* leaf) { return (folder_ / leaf).string(); };
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // start() has influxd read it.
    std::ofstream(folder_ / "influxdb.conf")
        << "reporting-disabled = true\n"
        << "bind-address = \"127.0.0.1:" << freeLoopbackPort() << "\"\n"
        << "[meta]\n  dir = \"" << in("meta") << "\"\n"
        << "[data]\n  dir = \"" << in("data") << "\"\n  wal-dir = \"" << in("wal")
        << "\"\n  query-log-enabled = false\n"
        << "[http]\n  bind-address = \"127.0.0.1:" << httpPort_ << "\"\n  log-enabled = true\n"
        << "[monitor]\n  store-enabled = false\n"
        << "[continuous_queries]\n  enabled = false\n";
    start();
    const HttpAnswer made = httpPost(base() + "/query?q=" + escaped("CREATE DATABASE lab"), "");
    if (made.code != 200) {
        throw std::runtime_error("influxd made no database: " + made.body);
    }
}

InfluxServer::~InfluxServer() {
    stop();
}

void InfluxServer::start() {
    process_ = std::make_unique<ChildProcess>(
        "/usr/bin/influxd",
        std::vector<std::string>{"run", "-config", (folder_ / "influxdb.conf").string()},
        (folder_ / "influxd.out").string(), (folder_ / "influxd.err").string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (call(base() + "/ping", nullptr).code != 204) {
        // The optional is tested for having a value, so an exit with code 0 also ends the wait.
        // The call to log() then brings the server's own words into the error.
        if (process_->waitFor(0) || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("influxd did not start: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void InfluxServer::stop() {
    // Does nothing when already stopped, so the destructor can follow a test's own stop().
    if (process_) {
        process_->stop();
        process_.reset();
    }
}

std::string InfluxServer::writeUrl(const std::string& database) const {
    return base() + "/write?db=" + database;
}

nlohmann::json InfluxServer::query(const std::string& statement) const {
    const HttpAnswer answer =
        call(base() + "/query?db=lab&epoch=ns&q=" + escaped(statement), nullptr);
    if (answer.code != 200) {
        throw std::runtime_error("the query failed: " + answer.body);
    }
    const auto json = nlohmann::json::parse(answer.body);
    const auto& result = json["results"][0];
    // A statement that matches nothing has no "series" in its result; callers then get an empty
    // array they can loop over.
    return result.contains("series") ? result["series"] : nlohmann::json::array();
}

// Standard error comes first, then standard output, so the order is not that of time. Both files
// are emptied by each start().
std::string InfluxServer::log() const {
    return readFile((folder_ / "influxd.err").string()) +
           readFile((folder_ / "influxd.out").string());
}

}  // namespace kelvaro::test

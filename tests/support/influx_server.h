// A real InfluxDB 1.x server, Debian's influxd, on free loopback ports in a folder of the
// test's, with a database "lab", stopped at the end; and the few HTTP calls a test makes to it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "child_process.h"

namespace kelvaro::test {

struct HttpAnswer {
    long code = 0;  // 0: no answer
    std::string body;
};
HttpAnswer httpPost(const std::string& url, const std::string& body);

class InfluxServer {
  public:
    explicit InfluxServer(const std::filesystem::path& folder);
    ~InfluxServer();
    InfluxServer(const InfluxServer&) = delete;
    InfluxServer& operator=(const InfluxServer&) = delete;

    std::string writeUrl(const std::string& database = "lab") const;
    // SIGTERM; a start takes up what it had written.
    void stop();
    void start();
    // The series an InfluxQL query of the database lab answers, times in nanoseconds.
    nlohmann::json query(const std::string& statement) const;
    // What the server logged, each request among it.
    std::string log() const;

  private:
    std::string base() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }

    std::filesystem::path folder_;
    int httpPort_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace kelvaro::test

// A program of the build, run as a child with its output in files, for the end-to-end tests.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvaro::test {

// How long a test waits for a child to reach a point (a link made, a line written, an exit):
// far longer than it ever takes, so that a loaded machine slows a test but never fails it.
inline constexpr double childWaitSeconds = 60.0;

class ChildProcess {
  public:
    // Starts bin/<program> of the build (or the program at an absolute path, a server of the
    // system's) with its standard output and error in those files.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& outPath, const std::string& errPath);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void signal(int number);

    // Waits up to the limit; returns the exit code, or -signal when a signal ended it, or
    // nothing when it is still running.
    std::optional<int> waitFor(double seconds);

    // SIGTERM, then the exit code.
    int stop();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string binaryPath(const std::string& program);
std::string readFile(const std::string& path);
bool waitForPath(const std::string& path, double seconds);
// Waits until the file holds the text.
bool waitForText(const std::string& path, const std::string& text, double seconds);

}  // namespace kelvaro::test

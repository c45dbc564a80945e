/*
 * Starts programs with posix_spawn, signals them and collects how they ended, and polls files
 * until they exist or hold a text. status_ ties the methods of ChildProcess together: it stays
 * empty until waitFor() has reaped the child, and once it is set no signal is sent and no wait is
 * made, because the system may have given the pid to another process.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kelvaro::test {

std::string binaryPath(const std::string& program) {
    return program.starts_with('/') ? program : std::string(KELVARO_BIN_DIR) + "/" + program;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& outPath, const std::string& errPath) {
    const std::string path = binaryPath(program);
    // The pointers lead into path and args, which both outlive the spawn; the list must end with a
    // null pointer.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error instead of setting errno. After this throw the destructor does
    // not run, so no pid is signalled or waited for.
    if (error != 0) {
        throw std::runtime_error("cannot start " + path);
    }
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::signal(int number) {
    if (!status_) {
        kill(pid_, number);
    }
}

std::optional<int> ChildProcess::waitFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!status_) {
        int raw = 0;
        // Asked before the clock is looked at, so waitFor(0) is a single check that does not block
        // and still reaps a child that has ended.
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            // An exit with code 3 gives 3, an end by SIGKILL gives -9.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return status_;
}

int ChildProcess::stop() {
    signal(SIGTERM);
    const auto status = waitFor(childWaitSeconds);
    // When the child outlasts the limit, -SIGKILL is returned while it still runs; status_ is then
    // empty, so the destructor kills and reaps it.
    return status ? *status : -SIGKILL;
}

// A file that cannot be opened reads as empty, which lets waitForText() start before the file
// exists.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

namespace {

template <typename Condition>
bool waitUntil(Condition reached, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!reached()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

bool waitForPath(const std::string& path, double seconds) {
    return waitUntil([&] { return std::filesystem::exists(path); }, seconds);
}

// Reads the whole file anew at each try, so a text that was written in several pieces is still
// found.
bool waitForText(const std::string& path, const std::string& text, double seconds) {
    return waitUntil([&] { return readFile(path).find(text) != std::string::npos; }, seconds);
}

}  // namespace kelvaro::test

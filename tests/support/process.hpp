// The real executable started in the background, for tests that act on it
// while it runs: edit its data set, send it a signal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace talwen::testing {

class Process {
public:
    // Starts `exe args...` in `dir` with `env` ("NAME=value") added to the
    // environment; standard output and error go to out.txt and err.txt in `dir`.
    // With a `tag`, they go to out<tag>.txt and err<tag>.txt (processes
    // side by side in one folder).
    Process(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& dir,
            const std::vector<std::string>& env, const std::string& tag = "")
        : dir_(dir), tag_(tag) {
        std::vector<std::string> argv{exe};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> av;
        for (std::string& a : argv) av.push_back(a.data());
        av.push_back(nullptr);
        std::vector<std::string> envText(env);
        for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
        std::vector<char*> ev;
        for (std::string& e : envText) ev.push_back(e.data());
        ev.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (dir / ("out" + tag + ".txt")).string(), err = (dir / ("err" + tag + ".txt")).string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string cwd = dir.string();
        // The child runs in `dir` (glibc 2.29 and later).
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, av.data(), ev.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int sig) const { ::kill(pid_, sig); }

    // The exit status, or -signal when a signal ended it.
    int wait() {
        if (waited_) return status_;
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        waited_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1000;
        return status_;
    }

    std::filesystem::path out() const { return dir_ / ("out" + tag_ + ".txt"); }
    std::filesystem::path err() const { return dir_ / ("err" + tag_ + ".txt"); }

private:
    std::filesystem::path dir_;
    std::string tag_;
    pid_t pid_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

// Waits until `file` exists (at most 60 s); false when it never appears.
inline bool waitForFile(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace talwen::testing

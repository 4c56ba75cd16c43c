#include "io/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace talwen::files {

namespace {

std::string holderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string text = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

RunLock::RunLock(const std::filesystem::path& folder, const std::string& stem,
                 const std::function<void(const std::string&)>& waiting, const std::function<bool()>& cancelled)
    : file_(folder / ("." + stem + ".lock")) {
    bool announced = false;
    for (;;) {
        const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            state_ = State::NoFolder;  // the run goes on and meets the folder's fault itself
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file after this one
            // opened it: the lock counts only on the file that is there.
            struct stat mine {}, there {};
            if (::fstat(fd, &mine) == 0 && ::stat(file_.c_str(), &there) == 0 && mine.st_ino == there.st_ino &&
                mine.st_dev == there.st_dev) {
                const std::string pid = std::to_string(::getpid()) + "\n";
                if (::ftruncate(fd, 0) == 0) {
                    [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
                }
                fd_ = fd;
                state_ = State::Held;
                return;
            }
            ::close(fd);
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            state_ = State::NoFolder;
            return;
        }
        if (!announced) {
            announced = true;
            if (waiting) waiting(holderOf(fd));
        }
        ::close(fd);
        if (cancelled && cancelled()) {
            state_ = State::Cancelled;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

RunLock::~RunLock() {
    if (fd_ < 0) return;
    // Removed while still held: a run waiting on this file finds it gone
    // and takes the lock on a new one.
    ::unlink(file_.c_str());
    ::close(fd_);
}

}  // namespace talwen::files

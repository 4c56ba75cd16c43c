// The platform layer on Linux and other POSIX systems (io/platform.hpp).
#if !defined(_WIN32)

#include "io/platform.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace talwen::platform {

namespace fs = std::filesystem;

LockedFile::~LockedFile() { close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept : handle_(other.handle_), stream_(other.stream_) {
    other.handle_ = kNone;
    other.stream_ = nullptr;
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        stream_ = other.stream_;
        other.handle_ = kNone;
        other.stream_ = nullptr;
    }
    return *this;
}

void LockedFile::close() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    stream_ = nullptr;
    handle_ = kNone;
}

LockedFile createLocked(const fs::path& file, int& error) {
    error = 0;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return {};
    }
    // Held until the file is renamed or removed; a cleaner that took the
    // file in the moment before has unlinked it: take another name.
    struct stat st {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        error = EAGAIN;
        return {};
    }
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
        error = errno;
        ::close(fd);
        ::unlink(file.c_str());
        return {};
    }
    return LockedFile(out);
}

bool removeIfUnlocked(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // A live writer holds its lock from the moment it created the file.
    struct stat held {}, now {};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                         ::lstat(file.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
                         held.st_dev == now.st_dev && ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

int syncToDisk(std::FILE* stream) { return ::fsync(::fileno(stream)) != 0 ? errno : 0; }

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: not every file system syncs folders
    ::close(fd);
}

void copyPermissions(std::FILE* stream, fs::perms perms) {
    ::fchmod(::fileno(stream), static_cast<mode_t>(perms));
}

int replaceFile(LockedFile&, const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec ? ec.value() : 0;
}

std::FILE* openFile(const fs::path& file, const char* mode) { return std::fopen(file.c_str(), mode); }

LockAttempt tryRunLock(const fs::path& file, LockedFile& held) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return LockAttempt::Unusable;  // the run goes on and meets the folder's fault itself
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The holder before may have removed the file after this one
        // opened it: the lock counts only on the file that is there.
        struct stat mine {}, there {};
        if (::fstat(fd, &mine) == 0 && ::stat(file.c_str(), &there) == 0 && mine.st_ino == there.st_ino &&
            mine.st_dev == there.st_dev) {
            held = LockedFile(static_cast<long long>(fd));
            return LockAttempt::Held;
        }
        ::close(fd);
        return LockAttempt::Gone;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK || err == EINTR ? LockAttempt::Busy : LockAttempt::Unusable;
}

std::string lockHolder(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    std::string text = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void writeHolder(LockedFile& held) {
    const int fd = static_cast<int>(held.handle());
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
}

void releaseRunLock(const fs::path& file, LockedFile& held) {
    // Removed while still held: a run waiting on this file finds it gone
    // and takes the lock on a new one.
    ::unlink(file.c_str());
    held.close();
}

std::tm utcTime(std::time_t t) {
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    return utc;
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void binaryConsole() {}

}  // namespace talwen::platform

#endif

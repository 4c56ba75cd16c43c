// What the operating system does differently: files created new, the
// advisory locks of the run lock and of temporary files, flushing to the
// disk, replacing a file by another, the process id and the console.
// platform_posix.cpp (Linux and other POSIX systems) and
// platform_windows.cpp (Windows) implement it; the rest of the program uses
// these and no system header.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace talwen::platform {

// An open file held under an exclusive advisory lock (a temporary output
// while it is written, the lock file of a run). Closing it (or the end of
// the process) releases the lock.
class LockedFile {
public:
    LockedFile() = default;
    // (for the implementations: a descriptor or HANDLE, or a stream that owns one)
    explicit LockedFile(long long handle) : handle_(handle) {}
    explicit LockedFile(std::FILE* stream) : stream_(stream) {}
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool isOpen() const { return stream_ != nullptr || handle_ != kNone; }

    // Buffered writing (temporary outputs only).
    std::FILE* stream() const { return stream_; }

    // The descriptor (POSIX) or HANDLE (Windows) of a file without a stream.
    long long handle() const { return handle_; }

    // Releases the lock and closes the file.
    void close();

    static constexpr long long kNone = -1;

private:
    long long handle_ = kNone;  // a descriptor (POSIX) or a HANDLE (Windows) when there is no stream
    std::FILE* stream_ = nullptr;
};

// Creates `file`, which must not exist, for writing (binary) and locks it:
// a cleaner that sees the lock leaves the file alone. On failure an empty
// LockedFile with `error` set (EEXIST: the name is taken; EAGAIN: a cleaner
// removed the file in the moment it was created, take another name).
LockedFile createLocked(const std::filesystem::path& file, int& error);

// Removes `file` if no live process holds its lock; true if removed.
bool removeIfUnlocked(const std::filesystem::path& file);

// Flushes what the system holds of a (flushed) stream to the disk: 0 or errno.
int syncToDisk(std::FILE* stream);

// Best effort: the folder's entry of a renamed file on the disk.
void syncFolder(const std::filesystem::path& folder);

// Gives the open file of `stream` the permissions `perms` (POSIX; no-op on
// Windows, where a new file takes the folder's).
void copyPermissions(std::FILE* stream, std::filesystem::perms perms);

// Puts the temporary file `from` (still open as `held`) in place of `to`:
// 0 or an errno. A target that another program holds open (Windows: an
// editor, a viewer) is tried again for a few seconds, then EBUSY.
int replaceFile(LockedFile& held, const std::filesystem::path& from, const std::filesystem::path& to);

// Opens `file` with a C mode ("wb", "rb"; "wbx": only if it does not exist).
std::FILE* openFile(const std::filesystem::path& file, const char* mode);

// The lock file of a run in a folder (io/run_lock.hpp): held, or why not.
// Gone: the file was removed by its holder in the meantime, try again now.
enum class LockAttempt { Held, Busy, Gone, Unusable };
LockAttempt tryRunLock(const std::filesystem::path& file, LockedFile& held);

// The process id written into the lock file by its holder ("" if none).
std::string lockHolder(const std::filesystem::path& file);

// Writes this process's id into a held run lock.
void writeHolder(LockedFile& held);

// Removes a held run lock's file and releases it (the file goes with the
// lock, so that a waiter takes the lock on a new one).
void releaseRunLock(const std::filesystem::path& file, LockedFile& held);

// The calendar time of `t` in UTC (thread-safe).
std::tm utcTime(std::time_t t);

// Whether standard error is a terminal (a console on Windows).
bool stderrIsTerminal();

// Standard output and error write bytes as given (Windows: no CR added
// before LF), so that the console text is the same on every system.
void binaryConsole();

}  // namespace talwen::platform

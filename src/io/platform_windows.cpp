// The platform layer on Windows (io/platform.hpp). The locks are the files'
// sharing: a temporary output is open without FILE_SHARE_DELETE while it is
// written, so that no cleaner can remove it, and is renamed through its own
// handle; the lock file of a run is open for writing by one process at a
// time and goes with its last handle (FILE_FLAG_DELETE_ON_CLOSE), also when
// the process is killed.
#if defined(_WIN32)

#include "io/platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace talwen::platform {

namespace fs = std::filesystem;

namespace {

HANDLE handleOf(long long h) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h)); }

HANDLE handleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))); }

bool nameExists(const fs::path& file) { return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The errno of a Windows error.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}

// Renames the open file `h` to `to`, replacing it: the Windows error, or 0.
DWORD renameOpen(HANDLE h, const fs::path& to) {
    std::error_code ec;
    const std::wstring name = fs::absolute(to, ec).wstring();
    if (ec) return ERROR_BAD_PATHNAME;
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    if (::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) return 0;
    return ::GetLastError();
}

}  // namespace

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
    if (handle_ != kNone) ::CloseHandle(handleOf(handle_));
    stream_ = nullptr;
    handle_ = kNone;
}

LockedFile createLocked(const fs::path& file, int& error) {
    error = 0;
    // Shared for reading only: no other process can remove or rename it
    // while it is open; this one renames it through the handle (DELETE).
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        // a file of that name waiting to be deleted: take another name
        error = e == ERROR_ACCESS_DENIED && nameExists(file) ? EEXIST : errnoOf(e);
        return {};
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    std::FILE* out = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
    if (out == nullptr) {
        error = errno != 0 ? errno : EMFILE;
        if (fd >= 0) ::_close(fd);
        else ::CloseHandle(h);
        ::DeleteFileW(file.c_str());
        return {};
    }
    return LockedFile(out);
}

bool removeIfUnlocked(const fs::path& file) {
    // A live writer's handle does not share deletion: this fails.
    return ::DeleteFileW(file.c_str()) != 0;
}

int syncToDisk(std::FILE* stream) { return ::FlushFileBuffers(handleOf(stream)) ? 0 : errnoOf(::GetLastError()); }

void syncFolder(const fs::path&) {}  // the file system keeps its folders' entries itself

void copyPermissions(std::FILE*, fs::perms) {}

int replaceFile(LockedFile& held, const fs::path& from, const fs::path& to) {
    // A target held open by another program (an editor, a viewer) cannot be
    // replaced: try again for five seconds before giving up.
    DWORD error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        error = held.stream() != nullptr ? renameOpen(handleOf(held.stream()), to) : ERROR_INVALID_HANDLE;
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            ::Sleep(50);
            continue;
        }
        break;
    }
    if (error == 0) return 0;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return EBUSY;
    // A file system that cannot rename an open file: close it, then move it.
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
        held.close();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
            error = ::GetLastError();
            if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
            ::Sleep(50);
        }
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return EBUSY;
    }
    return errnoOf(error);
}

std::FILE* openFile(const fs::path& file, const char* mode) {
    if (std::strcmp(mode, "wbx") == 0) {
        const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) return nullptr;
        std::FILE* f = ::_fdopen(fd, "wb");
        if (f == nullptr) ::_close(fd);
        return f;
    }
    const std::wstring wide(mode, mode + std::strlen(mode));
    return ::_wfopen(file.c_str(), wide.c_str());
}

LockAttempt tryRunLock(const fs::path& file, LockedFile& held) {
    // Open for writing by one process at a time; others may read the holder.
    const HANDLE h =
        ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        held = LockedFile(static_cast<long long>(reinterpret_cast<intptr_t>(h)));
        return LockAttempt::Held;
    }
    const DWORD e = ::GetLastError();
    if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION) return LockAttempt::Busy;
    if (e == ERROR_ACCESS_DENIED && nameExists(file)) {
        // released a moment ago, its file not yet gone
        ::Sleep(5);
        return LockAttempt::Gone;
    }
    return LockAttempt::Unusable;
}

std::string lockHolder(const fs::path& file) {
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    char buf[32] = {};
    DWORD n = 0;
    if (!::ReadFile(h, buf, sizeof buf - 1, &n, nullptr)) n = 0;
    ::CloseHandle(h);
    std::string text(buf, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void writeHolder(LockedFile& held) {
    const HANDLE h = handleOf(held.handle());
    const std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
    DWORD n = 0;
    if (::SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && ::SetEndOfFile(h)) {
        ::WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &n, nullptr);
    }
}

void releaseRunLock(const fs::path&, LockedFile& held) { held.close(); }  // the file goes with its handle

std::tm utcTime(std::time_t t) {
    std::tm utc{};
    ::gmtime_s(&utc, &t);
    return utc;
}

bool stderrIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

void binaryConsole() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace talwen::platform

#endif

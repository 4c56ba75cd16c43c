// Files written whole or not at all. The text goes to a temporary file beside
// the target (".NAME.tmpN"), held under an advisory lock while it is written;
// it is flushed to the disk (fsync) and only then renamed over the target, so
// that the target is either its old self or complete, whatever stops the
// process. Temporary files left by processes that died (no lock held) are
// removed by the next writer of the same target. Failures name the file and
// the system's reason ("WYN/X.CHA: No space left on device").
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/input_error.hpp"
#include "io/platform.hpp"

namespace talwen::files {

// The system's words for an error number ("No space left on device").
std::string reason(int errorNumber);

// An output that could not be written: the file, what failed and the
// system's reason, in one line. Exits like refused input (status 2): the run
// could not deliver what was asked of it.
class WriteError : public input::InputError {
public:
    WriteError(const std::string& message, int errorNumber) : InputError(message), error_(errorNumber) {}
    int error() const { return error_; }

private:
    int error_;
};

// Removes the temporary files of `target` (".NAME.tmpN" beside it) that no
// live writer holds. Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& target);

class AtomicFile {
public:
    // Creates the temporary file beside `target` (a symbolic link: beside
    // the file it points to, which is replaced). `shown` names the target in
    // messages (default: the target as given). Throws WriteError.
    explicit AtomicFile(const std::filesystem::path& target, std::string shown = {});
    ~AtomicFile();  // removes the temporary file unless it was renamed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& temporary() const { return temp_; }
    const std::filesystem::path& target() const { return target_; }
    const std::string& shown() const { return shown_; }

    // The open temporary file, for writers that print into a FILE*.
    std::FILE* stream() const { return out_; }

    // Writes `text`; false (errno set) on failure.
    bool write(std::string_view text);

    // Flushes the temporary file to the disk (fsync) and gives it the
    // permissions of the target, if there is one; it stays open and locked
    // until it is renamed. 0, or the errno of the step that failed.
    int close();

    // Renames the temporary file, once closed, over the target, closes it
    // and fsyncs the folder: 0 or the errno of the rename.
    int rename();

    // Removes the temporary file (and closes it first).
    void abandon();

    // close() and rename(), throwing WriteError "SHOWN: REASON" on failure
    // (the temporary file removed, the target as it was).
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string shown_;
    platform::LockedFile file_;  // the temporary file, locked
    std::FILE* out_ = nullptr;     // its stream
    bool closed_ = false;
    bool done_ = false;
};

// The end-to-end tests' disk failures: TALWEN_TEST_FAULT=write:NAME,
// fsync:NAME or rename:NAME makes that step fail with ENOSPC (write, fsync)
// or EIO (rename) for the file named NAME (e.g. X.CHA), written through an
// AtomicFile or a ReportFile. Read only when set.
bool testFault(std::string_view step, const std::filesystem::path& target);

// Writes `content` to `target` through an AtomicFile. Throws WriteError.
void writeFile(const std::filesystem::path& target, std::string_view content, const std::string& shown = {});

}  // namespace talwen::files

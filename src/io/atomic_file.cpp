/*
 * Implements all-or-nothing file writing. The constructor sweeps stale temporaries of the target,
 * then creates a locked ".NAME.tmpN" beside the resolved target. write fills that file, close
 * flushes it to disk and copies the target's permissions, and rename replaces the target and syncs
 * the folder. close must succeed before rename will act: rename returns EBADF otherwise. commit
 * runs both steps in order and abandons the temporary file on failure, and the destructor abandons
 * anything not yet renamed. testFault lets an environment variable force single steps to fail.
 */
#include "io/atomic_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "io/platform.hpp"

namespace talwen::files {

namespace fs = std::filesystem;

namespace {

// ".NAME.tmp" of the target NAME.
std::string tempPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp"; }

// The name must be the prefix followed by one or more digits and nothing else. For example, with
// ".X.CHA.tmp", ".X.CHA.tmp12" matches, while ".X.CHA.tmp" and ".X.CHA.tmp1a" do not.
bool isTempOf(const std::string& file, const std::string& prefix) {
    if (!file.starts_with(prefix) || file.size() == prefix.size()) return false;
    for (std::size_t i = prefix.size(); i < file.size(); ++i)
        if (file[i] < '0' || file[i] > '9') return false;
    return true;
}

// If canonical fails, or the path is not a symbolic link, the path is used as given.
fs::path resolved(const fs::path& file) {
    std::error_code ec;
    if (fs::is_symlink(file, ec)) {
        fs::path target = fs::canonical(file, ec);
        if (!ec) return target;
    }
    return file;
}

}  // namespace

bool testFault(std::string_view step, const fs::path& target) {
    const char* setting = std::getenv("TALWEN_TEST_FAULT");
    if (setting == nullptr) return false;
    const std::string_view s(setting);
    // The setting must be the step, a colon, and then exactly the target's file name. For example,
    // "fsync:X.CHA" matches the step "fsync" for any folder holding X.CHA.
    return s.size() > step.size() && s.starts_with(step) && s[step.size()] == ':' &&
           s.substr(step.size() + 1) == target.filename().string();
}

std::string reason(int errorNumber) { return std::generic_category().message(errorNumber); }

int removeStaleTemporaries(const fs::path& target) {
    const fs::path file = resolved(target);
    // A bare file name has an empty parent, so the current folder is searched instead.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = tempPrefix(file);
    int removed = 0;
    std::error_code ec;
    // An unreadable folder, or an error midway, ends the sweep quietly, and only the files removed
    // up to then are counted.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTempOf(name, prefix)) continue;
        // Only files that removeIfUnlocked reports as removed are counted.
        if (platform::removeIfUnlocked(it->path())) ++removed;
    }
    return removed;
}

AtomicFile::AtomicFile(const fs::path& target, std::string shown)
    : target_(resolved(target)), shown_(shown.empty() ? target.string() : std::move(shown)) {
    removeStaleTemporaries(target_);
    const fs::path folder = target_.parent_path();
    const std::string prefix = tempPrefix(target_);
    // Tries suffixes 0 to 999. EEXIST or EAGAIN means that name is taken or held, so the next
    // number is tried; any other error throws at once.
    for (int attempt = 0; attempt < 1000 && out_ == nullptr; ++attempt) {
        temp_ = folder / (prefix + std::to_string(attempt));
        int err = 0;
        file_ = platform::createLocked(temp_, err);
        if (err == EEXIST || err == EAGAIN) continue;
        if (err != 0) {
            throw WriteError(shown_ + ": cannot create the file: " + reason(err) + " (its temporary file " +
                                 temp_.string() + ")",
                             err);
        }
        out_ = file_.stream();
    }
    if (out_ == nullptr) throw WriteError(shown_ + ": cannot create a temporary file next to it", EEXIST);
}

AtomicFile::~AtomicFile() {
    if (!done_) abandon();
}

bool AtomicFile::write(std::string_view text) {
    if (out_ == nullptr) {
        errno = EBADF;
        return false;
    }
    if (testFault("write", target_)) {
        errno = ENOSPC;
        return false;
    }
    // errno is cleared so that a short write without an errno can be told apart; writeFile then
    // reports EIO.
    errno = 0;
    return std::fwrite(text.data(), 1, text.size(), out_) == text.size();
}

int AtomicFile::close() {
    if (out_ == nullptr) return EBADF;
    errno = 0;
    int err = 0;
    // A flush failure that sets no errno is reported as EIO.
    if (std::fflush(out_) != 0 || std::ferror(out_)) err = errno != 0 ? errno : EIO;
    if (err == 0 && testFault("write", target_)) err = ENOSPC;
    if (err == 0) err = platform::syncToDisk(out_);
    if (err == 0 && testFault("fsync", target_)) err = ENOSPC;
    std::error_code ec;
    // Permissions are copied only when the target exists. If its status cannot be read, the
    // temporary keeps its own permissions.
    if (err == 0 && fs::exists(target_, ec)) {
        const fs::perms perms = fs::status(target_, ec).permissions();
        if (!ec) platform::copyPermissions(out_, perms);
    }
    // Set only on success; this is what allows rename to proceed.
    closed_ = err == 0;
    return err;
}

int AtomicFile::rename() {
    if (!closed_) return EBADF;
    if (testFault("rename", target_)) return EIO;
    if (const int err = platform::replaceFile(file_, temp_, target_); err != 0) return err;
    // Marked done as soon as the target is replaced, so that neither abandon nor the destructor
    // removes the temporary name afterwards.
    done_ = true;
    // The lock goes with the file, after the rename: until then no other
    // writer takes the file for a stale one.
    file_.close();
    out_ = nullptr;
    // The folder sync's result is ignored, because the rename already counts as done.
    platform::syncFolder(target_.parent_path());
    return 0;
}

void AtomicFile::abandon() {
    file_.close();
    out_ = nullptr;
    // Calling this again only closes again; done_ keeps the removal to one attempt.
    if (!done_) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
        done_ = true;
    }
}

void AtomicFile::commit() {
    int err = close();
    if (err == 0) err = rename();
    if (err != 0) {
        abandon();
        throw WriteError(shown_ + ": " + reason(err), err);
    }
}

void writeFile(const fs::path& target, std::string_view content, const std::string& shown) {
    AtomicFile file(target, shown);
    if (!file.write(content)) {
        // A failed write that left errno at 0 is reported as EIO.
        const int err = errno != 0 ? errno : EIO;
        file.abandon();
        throw WriteError(file.shown() + ": " + reason(err), err);
    }
    file.commit();
}

}  // namespace talwen::files

/*
 * Writes a report through an std::ostream whose streambuf passes every character straight to a C
 * FILE and remembers the first system error. No put area is set, so each write goes through
 * overflow or xsputn at once. failed() keeps only the first error and uses EIO when the C library
 * left errno at zero. The expected order is open, then writes through out(), then finish; the
 * destructor closes the file.
 */
#include "io/report_file.hpp"

#include <cerrno>

#include "io/atomic_file.hpp"
#include "io/platform.hpp"

namespace talwen::files {

void ReportFile::Buffer::failed() {
    // errno is cleared before each C call, so a zero here means the failing call gave no reason.
    if (error == 0) error = errno != 0 ? errno : EIO;
}

ReportFile::Buffer::int_type ReportFile::Buffer::overflow(int_type c) {
    // EOF is the streambuf request to flush rather than a character. not_eof reports success
    // without writing anything.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (file == nullptr || std::fputc(traits_type::to_char_type(c), file) == EOF) {
        failed();
        return traits_type::eof();
    }
    return c;
}

std::streamsize ReportFile::Buffer::xsputn(const char* s, std::streamsize n) {
    // Without a file nothing is written. Returning 0 makes the ostream set badbit.
    if (file == nullptr) {
        errno = EBADF;
        failed();
        return 0;
    }
    errno = 0;
    const std::size_t written = std::fwrite(s, 1, static_cast<std::size_t>(n), file);
    // A short write records the error but still returns the count that was actually written, so
    // the ostream sees the shortfall.
    if (written != static_cast<std::size_t>(n)) failed();
    return static_cast<std::streamsize>(written);
}

int ReportFile::Buffer::sync() {
    errno = 0;
    if (file != nullptr && std::fflush(file) != 0) {
        failed();
        return -1;
    }
    return 0;
}

ReportFile::~ReportFile() {
    if (buf_.file != nullptr) std::fclose(buf_.file);
}

bool ReportFile::open(const std::filesystem::path& file) {
    // Reopening closes the earlier file and clears both the recorded error and the stream flags,
    // so an old failure does not carry over.
    if (buf_.file != nullptr) std::fclose(buf_.file);
    buf_.error = 0;
    out_.clear();
    errno = 0;
    buf_.file = platform::openFile(file, "wb");
    name_ = file;
    if (buf_.file == nullptr) {
        // The stream is marked bad so that writes made after a failed open do nothing. errno still
        // holds the reason openFile gave.
        out_.setstate(std::ios::badbit);
        return false;
    }
    return true;
}

int ReportFile::finish() {
    // flush reaches sync, which calls fflush. The second fflush and the sync to disk run only
    // while no error has been recorded.
    out_.flush();
    if (buf_.file != nullptr && buf_.error == 0) {
        errno = 0;
        if (std::fflush(buf_.file) != 0) {
            buf_.failed();
        } else if (const int e = platform::syncToDisk(buf_.file); e != 0) {
            errno = e;
            buf_.failed();
        }
    }
    // A bad stream with no recorded errno still counts as a failure. After a failed open, for
    // example, finish returns EIO.
    if (buf_.error == 0 && !out_) buf_.error = EIO;
    if (buf_.error == 0 && testFault("write", name_)) buf_.error = ENOSPC;
    return buf_.error;
}

}  // namespace talwen::files

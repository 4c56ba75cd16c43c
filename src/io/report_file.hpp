// A report written while the run goes on (the classic run's five reports):
// an ostream over the file that keeps the first system error of its writes,
// so that a report that could not be written whole is named with the
// system's reason before anything counts the run as completed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

namespace talwen::files {

class ReportFile {
public:
    ReportFile() : out_(&buf_) {}
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates (empties) the file; false with errno set when it cannot be created.
    bool open(const std::filesystem::path& file);

    std::ostream& out() { return out_; }

    // Flushes what was written to the disk (fflush, fsync): 0, or the first
    // error (errno) met since the file was opened.
    int finish();

    // The first error met so far (0: none).
    int error() const { return buf_.error; }

private:
    struct Buffer final : std::streambuf {
        std::FILE* file = nullptr;
        int error = 0;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
        void failed();
    };
    Buffer buf_;
    std::ostream out_;
    std::filesystem::path name_;
};

}  // namespace talwen::files

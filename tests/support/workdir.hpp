// A temporary working directory (DAN/, WYN/) for running the real executable.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace talwen::testing {

// Returns the file's bytes unchanged; a file that cannot be opened yields "", because streaming an
// empty buffer only sets failbit on `s` and does not throw.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncates any earlier content, and binary mode writes `text` without newline translation.
inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The lines of a text, without their line endings.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops each '\n' but keeps a '\r' from CRLF text; "a\nb\n" gives {"a", "b"}, with no
    // empty field after the final newline.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Fields of a CSV line; quoted fields may hold commas, "" is a quote.
inline std::vector<std::string> csvFields(const std::string& line) {
    // Starting with one empty field makes an empty line give {""} and a trailing comma give an
    // empty last field; `a,"b,c",""""` gives {a, b,c, "}.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Only inside quotes does a doubled quote become one literal quote; elsewhere each
            // quote just toggles quoting.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The names of what a folder holds, sorted.
inline std::vector<std::string> entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef TALWEN_TEST_DATA
// The text of reference data set `name` as it is before a run.
inline std::string referenceDataSet(const std::string& name) {
    return readFile(std::filesystem::path(TALWEN_TEST_DATA) / "reference" / name / (name + ".DAN"));
}
#endif

class WorkDir {
public:
    // Two random draws make the folder name unlikely to clash between tests running side by side;
    // setName and putDataSet write into DAN/, and report reads from WYN/.
    WorkDir() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("talwen-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "DAN");
        std::filesystem::create_directories(root_ / "WYN");
    }
    ~WorkDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Control file naming `name` on line 10.
    void setName(const std::string& name) const {
        std::string text;
        // Nine filler lines put `name` on the tenth line.
        for (int i = 1; i <= 9; ++i) text += "linia " + std::to_string(i) + "\n";
        text += name + "\n";
        writeFile(root_ / "DAN" / "AANAZWA", text);
    }
    void putDataSet(const std::string& name8, const std::string& text) const {
        writeFile(root_ / "DAN" / (name8 + ".DAN"), text);
    }

    struct Result {
        int status = -1;
        std::string out;
        std::string err;
    };

    // Runs the executable with `args` in this directory.
    Result run(const std::string& exe, const std::string& args = "") const {
        const auto outFile = root_ / "stdout.txt";
        const auto errFile = root_ / "stderr.txt";
        // Paths are single-quoted, but `args` goes in as is, so the shell splits it into words.
        const std::string cmd = "cd '" + root_.string() + "' && '" + exe + "' " + args + " > '" +
                                outFile.string() + "' 2> '" + errFile.string() + "'";
        const int raw = std::system(cmd.c_str());
        Result r;
        // Only a normal exit gives its code; a run ended by a signal reports -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readFile(outFile);
        r.err = readFile(errFile);
        // Removing the capture files leaves the directory as the test built it.
        std::filesystem::remove(outFile);
        std::filesystem::remove(errFile);
        return r;
    }

    std::string report(const std::string& name8, const std::string& ext) const {
        return readFile(root_ / "WYN" / (name8 + ext));
    }

private:
    std::filesystem::path root_;
};

}  // namespace talwen::testing

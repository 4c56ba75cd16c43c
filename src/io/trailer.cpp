#include "io/trailer.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "io/atomic_file.hpp"
#include "io/text.hpp"
#include "model/names.hpp"

namespace talwen::input {

namespace {

namespace fs = std::filesystem;

const std::string kStars(80, '*');

// Length of the trailer of an earlier run at the start of `rest` (an empty
// line, 80 '*', "     ZBIOR xxxxxxxx.DAN", 80 '*'), or 0 when there is none.
std::size_t earlierTrailer(std::string_view rest) {
    std::size_t pos = 0;
    for (int n = 0; n < 4; ++n) {
        if (pos >= rest.size()) return 0;
        const std::size_t nl = rest.find('\n', pos);
        // Only the last line may end with the file instead of a line ending.
        if (nl == std::string_view::npos && n < 3) return 0;
        const std::size_t stop = nl == std::string_view::npos ? rest.size() : nl;
        std::string_view line = rest.substr(pos, stop - pos);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        bool ok = false;
        switch (n) {
            case 0: ok = line.empty(); break;
            case 1:
            case 3: ok = line == kStars; break;
            case 2: ok = line.size() == 23 && line.starts_with("     ZBIOR ") && line.ends_with(".DAN"); break;
        }
        if (!ok) return 0;
        pos = nl == std::string_view::npos ? rest.size() : nl + 1;
    }
    return pos;
}

// The line ending of the text: that of its first line, LF when it has none.
std::string_view firstLineEnding(std::string_view text) {
    const std::size_t nl = text.find('\n');
    return nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::string stamp(std::string_view text, std::size_t end, std::string_view name8) {
    if (end > text.size()) throw std::invalid_argument("stamp: the end of record H lies beyond the text");
    std::string out(text.substr(0, end));

    std::string_view eol;
    if (out.ends_with("\r\n")) {
        eol = "\r\n";
    } else if (out.ends_with('\n')) {
        eol = "\n";
    } else if (out.ends_with('\r')) {
        // The last line ends with a lone CR and no LF: completing it as CR LF
        // keeps a second run from reading the line ending differently (the
        // trailer would then change from LF to CR LF).
        eol = "\r\n";
        out += '\n';
    } else {
        eol = firstLineEnding(text);
        if (!out.empty()) out += eol;
    }

    const std::string name = padName(name8);

    out += eol;
    out += kStars;
    out += eol;
    out += "     ZBIOR ";
    out += name;
    out += ".DAN";
    out += eol;
    out += kStars;
    out += eol;

    const std::string_view rest = text.substr(end);
    out += rest.substr(earlierTrailer(rest));
    return out;
}

void replaceFile(const std::filesystem::path& file, std::string_view content) {
    replaceFile(file, content, ReplaceSteps{});
}

bool replaceFile(const std::filesystem::path& file, std::string_view content, const ReplaceSteps& steps) {
    // Beside the file (a link: the file it points to), flushed to the disk
    // before the rename; temporaries of runs that died are removed first.
    files::AtomicFile out(file);
    const std::string shown = file.string();
    const auto abandon = [&](std::string_view what, int err) {
        out.abandon();
        throw files::WriteError(shown + ": " + std::string(what) + ": " + files::reason(err), err);
    };
    const std::string temp = out.temporary().string();

    errno = 0;
    const bool written = steps.write ? steps.write(out.stream(), content) && std::fflush(out.stream()) == 0
                                     : out.write(content);
    if (!written) abandon("cannot write the temporary file " + temp, errno != 0 ? errno : EIO);
    if (const int err = out.close(); err != 0) abandon("cannot write the temporary file " + temp, err);

    if (steps.beforeRename && !steps.beforeRename()) {
        out.abandon();
        return false;
    }
    const int renameError = steps.rename ? steps.rename(out.temporary(), out.target()) : out.rename();
    if (renameError != 0) abandon("cannot replace the file", renameError);
    if (steps.rename) out.abandon();  // renamed by the caller's step: nothing left to remove
    return true;
}

StampResult stampDataSet(const std::filesystem::path& file, std::string_view readText, std::size_t end,
                         std::string_view name8, const ReplaceSteps& steps) {
    if (end > readText.size()) throw std::invalid_argument("stampDataSet: the end of record H lies beyond the text");
    const auto unchanged = [&](const std::optional<std::string>& now) {
        return now && now->size() >= end && std::string_view(*now).substr(0, end) == readText.substr(0, end);
    };
    const std::optional<std::string> current = readWholeFile(file);
    if (!unchanged(current)) return StampResult::Changed;

    bool changed = false;
    ReplaceSteps checked = steps;
    checked.beforeRename = [&] {
        // The last look before the rename: anything written since the file
        // was read for the trailer would be lost.
        if (readWholeFile(file) != current) {
            changed = true;
            return false;
        }
        return !steps.beforeRename || steps.beforeRename();
    };
    if (replaceFile(file, stamp(*current, end, name8), checked)) return StampResult::Written;
    return changed ? StampResult::Changed : StampResult::Abandoned;
}

}  // namespace talwen::input

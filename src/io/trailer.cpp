#include "io/trailer.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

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
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(target, ec)) {
        // Replace the file the link points to, not the link.
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    const std::string shown = file.string();
    const fs::path folder = target.parent_path();
    const std::string base = target.filename().string();

    fs::path temp;
    std::unique_ptr<std::FILE, FileCloser> out;
    for (int attempt = 0; attempt < 1000 && !out; ++attempt) {
        temp = folder / ("." + base + ".tmp" + std::to_string(attempt));
        errno = 0;
        out.reset(std::fopen(temp.c_str(), "wbx"));  // fails when the name is taken
        if (!out && errno != EEXIST) {
            throw InputError(shown + ": cannot create the temporary file " + temp.string() + ": " +
                             std::generic_category().message(errno));
        }
    }
    if (!out) throw InputError(shown + ": cannot create a temporary file next to it");

    const auto removeTemp = [&] {
        out.reset();
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    const auto abandon = [&](std::string_view what, int err) {
        removeTemp();
        throw InputError(shown + ": " + std::string(what) + ": " + std::generic_category().message(err));
    };

    errno = 0;
    const bool written = steps.write ? steps.write(out.get(), content)
                                     : std::fwrite(content.data(), 1, content.size(), out.get()) == content.size() &&
                                           std::fflush(out.get()) == 0;
    if (!written) abandon("cannot write the temporary file " + temp.string(), errno);
    errno = 0;
    if (std::fclose(out.release()) != 0) abandon("cannot write the temporary file " + temp.string(), errno);

    if (fs::exists(target, ec)) {
        const fs::perms perms = fs::status(target, ec).permissions();
        if (!ec) fs::permissions(temp, perms, ec);
    }
    if (steps.beforeRename && !steps.beforeRename()) {
        removeTemp();
        return false;
    }
    int renameError = 0;
    if (steps.rename) {
        renameError = steps.rename(temp, target);
    } else {
        fs::rename(temp, target, ec);
        renameError = ec.value();
    }
    if (renameError != 0) abandon("cannot replace the file", renameError);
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

// Where the calculation sends its progress lines and messages, and how it
// says that the run ends here.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace talwen {

// Receives the text the calculation writes while it runs. `text` is one or
// more complete lines, each ending in '\n'. `console` and `log` say whether
// the text goes to the console and to the iteration log (.SLD).
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view text, bool console, bool log) = 0;

    void console(std::string_view text) { write(text, true, false); }
    void both(std::string_view text) { write(text, true, true); }
};

// Swallows everything (batch points, tests that do not look at messages).
class NullSink final : public LogSink {
public:
    void write(std::string_view, bool, bool) override {}
};

// Keeps the console text and the iteration-log text apart, for tests and
// for front ends that print a run's output as one block.
class CaptureSink final : public LogSink {
public:
    void write(std::string_view text, bool to_console, bool to_log) override {
        if (to_console) console_text.append(text);
        if (to_log) log_text.append(text);
    }
    std::string console_text;
    std::string log_text;
};

// Thrown when the calculation ends the run early (start position inside the
// bush, iteration limit, a pressure solver that does not converge). The
// messages have already gone to the log sink; `what()` is a short reason for
// front ends that keep going (sweeps).
class RunAbort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace talwen

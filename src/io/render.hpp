// The events of a calculation rendered as the classic run shows them: the
// exact lines of the console and of the iteration log (.SLD).
#pragma once

#include <string>
#include <string_view>

#include "model/events.hpp"

namespace talwen::report {

// Receives rendered text: one or more complete lines, each ending in '\n';
// `console` and `log` say whether it goes to the console and to the
// iteration log.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void write(std::string_view text, bool console, bool log) = 0;
};

// Keeps the console text and the iteration-log text apart (tests, front ends
// that print a run's output as one block).
class CaptureText final : public TextSink {
public:
    void write(std::string_view text, bool toConsole, bool toLog) override {
        if (toConsole) consoleText.append(text);
        if (toLog) logText.append(text);
    }
    std::string consoleText;
    std::string logText;
};

// The text of one event, and where it goes. Iteration rows and film-floor
// warnings go to the log only when `logIterations` (IDRUK ≠ 0).
struct RenderedEvent {
    std::string text;
    bool console = true;
    bool log = false;
};
RenderedEvent render(const Event& e, bool logIterations);

// Renders every event into a text sink.
class ClassicRenderer final : public EventSink {
public:
    ClassicRenderer(TextSink& out, bool logIterations) : out_(out), logIterations_(logIterations) {}
    void emit(const Event& e) override;

private:
    TextSink& out_;
    bool logIterations_;
};

}  // namespace talwen::report

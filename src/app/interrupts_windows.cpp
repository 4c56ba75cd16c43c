// Ctrl-C and the console's close on Windows: the same interrupt flag as
// SIGINT and SIGTERM on POSIX systems (app/safety.hpp), the same exit
// statuses (130, 143) and nothing half-written.
#if defined(_WIN32)

#include <windows.h>

#include <csignal>

#include "app/safety.hpp"

namespace talwen::safety {

namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // A second Ctrl-C ends the process at once (the default handler).
            if (interrupted()) return FALSE;
            requestInterrupt(SIGINT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The system ends the process when this returns (or after a few
            // seconds): wait here, so that the run stops between its writes
            // and ends the process itself.
            requestInterrupt(SIGTERM);
            ::Sleep(INFINITE);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void installInterruptHandlers() { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

}  // namespace talwen::safety

#endif

/*
 * Writes trace lines to the debug output and turns a failed assertion into a report that can end
 * the program. DEBUG_Assert traces first, may then trap into a debugger, and last calls
 * DEBUG_Report, which formats one message and passes it to the installed box or, without one, to
 * standard error. errno is an input they share: the trace and the assertion put it back so that
 * the report still sees the caller's error.
 */
#include "common/Debug.h"

#include "platform/DebugOutput.h"
#include "platform/MessageAnswers.h"
#include "platform/ModuleFolder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

constexpr char kAssertionFailed[] = "!!! Assertion failed !!!";
constexpr char kCaption[] = "DEBUG window";
constexpr size_t kMessageSize = 1024;

// The mutex and the box are function-local statics, so they are built on first use. Another file's
// static initializer can therefore call SetReportBox before this file's globals exist.
std::mutex& boxMutex() {
    static std::mutex m;
    return m;
}

debug::ReportBox& installedBox() {
    static debug::ReportBox box;
    return box;
}

std::atomic<bool> breakOnAssert{false};

// Both '\' and '/' separate folders: the sources name Windows and Unix paths alike.
const char* withoutFolders(const char* path) {
    if (path == nullptr) {
        return "";
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    // A path that ends in a separator gives an empty name: "C:\src\" becomes "".
    return name;
}

std::string programName() {
    const std::string path = platform::ProgramPath();
    const std::string name = withoutFolders(path.c_str());
    return name.empty() ? "<No Program Name>" : name;
}

bool debuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // 10 is the length of "TracerPid:"; atoi skips the white space after it. A tracer id
            // of 0 means that no debugger is attached.
            return std::atoi(line.c_str() + 10) != 0;
        }
    }
    return false;
}

} // namespace

void DEBUG_Trace(const char* file, int line, const char* format, ...) {
    const int savedErrno = errno; // a trace must not change the error a report shows
    char head[512];
    std::snprintf(head, sizeof head, "%s @ %d -> ", withoutFolders(file), line);
    std::string text(head);

    va_list args;
    va_start(args, format);
    // A va_list can be walked only once, so the measuring pass and the writing pass each need
    // their own.
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size > 0) {
        // One byte more for the closing zero, which the append leaves out.
        std::vector<char> body(static_cast<size_t>(size) + 1);
        std::vsnprintf(body.data(), body.size(), format, again);
        text.append(body.data(), static_cast<size_t>(size));
    }
    va_end(again);

    platform::DebugOutput(text);
    errno = savedErrno;
}

bool DEBUG_Assert(const char* file, int line, const char* expression) {
    const int savedErrno = errno;
    DEBUG_Trace(file, line, "%s %s", kAssertionFailed, expression ? expression : "");
    if (breakOnAssert && debuggerAttached()) {
        std::raise(SIGTRAP);
    }
    errno = savedErrno;
    DEBUG_Report(kAssertionFailed, file, line, expression);
    return false;
}

int DEBUG_Report(const char* title, const char* file, int line, const char* expression) {
    const int code = errno;
    char errorText[256];
    const char* error = strerror_r(code, errorText, sizeof errorText);

    const std::string program = programName();
    char message[kMessageSize];
    // Cut to 1023 bytes and a zero, so a long expression pushes out the error and the question.
    std::snprintf(message, sizeof message,
                  "%s\nApplication: %s\n\nFile name:   %s\nLine number: %d\n\nExpression:  "
                  "%s\n\nLast Error:  %d / %s\n\nDo you wan't to exit application?",
                  title ? title : "", program.c_str(), withoutFolders(file), line,
                  expression ? expression : "", code, error);

    debug::ReportBox box;
    {
        // The box is copied under the lock but called outside it, so an open box doesn't block
        // SetReportBox.
        std::lock_guard lock(boxMutex());
        box = installedBox();
    }
    int answer = platform::IDNO;
    if (box) {
        answer = box(kCaption, message);
    } else {
        platform::StandardErrorOutput(std::string(kCaption) + ": " + message);
    }
    if (answer == platform::IDYES) {
        std::exit(0);
    }
    return answer;
}

namespace debug {

void SetReportBox(ReportBox box) {
    std::lock_guard lock(boxMutex());
    installedBox() = std::move(box);
}

void SetBreakOnAssert(bool on) {
    breakOnAssert = on;
}

} // namespace debug

#pragma once
// What the module asks of the system it runs on, beside files: where its own
// program and module files are, loading a module, local time, the
// environment, wiping secrets and the case of a character. One side per
// system (host_posix.cpp, host_win32.cpp).

#include <cstddef>
#include <ctime>
#include <exception>
#include <string>

namespace platform::files {

// The running program's file, from the system (never from argv[0] or the
// current folder); empty when the system cannot say.
std::string programFile();
// The file of the program or library that holds this address.
std::string moduleFileOf(const void* address);
// The folder part of a path ("." for a bare name).
std::string folderOfPath(const std::string& path);

// A library loaded by path, and its symbols.
class SharedLibrary {
public:
    // Throws std::runtime_error with the system's reason.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // nullptr when the library has no such symbol.
    void* symbol(const char* name) const;
    // Unloads now; false when the system refused.
    bool unload();
    // Leaves the library loaded for the rest of the process.
    void abandon() { handle_ = nullptr; }

private:
    void* handle_ = nullptr;
};

std::tm localTime(std::time_t t);
void setEnvironment(const char* name, const std::string& value);
void unsetEnvironment(const char* name);
bool standardErrorIsTerminal();
// Whether windows can be shown: a display on Linux, always on Windows.
bool hasDisplay();

// A module's life. On Windows its static objects are made and destroyed
// while the system's loader holds its lock, where starting a GUI library or
// unloading another must not happen: there the module starts on its first
// call and ends its GUI at its exit call instead.
bool moduleStartsOnFirstCall();
// Whether the process is ending (as opposed to a module being unloaded): by
// then the GUI library's own globals may be gone. watchForProcessExit() is
// called once, early; on Windows the module's DllMain reports the process's
// end with noteProcessExit().
void watchForProcessExit();
void noteProcessExit();
bool processExiting();

// Code called by a host runs with the floating-point state it expects (every
// exception masked) and gives the host's back on return: a Windows host may
// unmask division by zero and overflow, which would trap inside the module.
// Nothing to change on Linux, where hosts keep the default.
class HostFloatingPoint {
public:
    HostFloatingPoint();
    ~HostFloatingPoint();
    HostFloatingPoint(const HostFloatingPoint&) = delete;
    HostFloatingPoint& operator=(const HostFloatingPoint&) = delete;

private:
    [[maybe_unused]] unsigned x87_ = 0, sse_ = 0;  // the host's words, where there are any to keep
};

// A modeless screen lives on the host's own message loop, so its window
// procedures run under the host's floating-point state too. From this call
// on, every window of this thread whose class is the GUI library's (named
// "Qt…", and its event dispatcher's "QEventDispatcher…") runs its messages
// inside a HostFloatingPoint; stopGuardingWindowProcedures() ends it for
// windows made later. Nothing to do on Linux.
void guardWindowProcedures();
void stopGuardingWindowProcedures();

// An error leaving one of the module's exports. On Linux the C++ exception
// itself (the host is C++ and built alike). On Windows a C++ exception must
// not cross into a host built by another compiler, which it would end: there
// it becomes a structured exception carrying the message (see r213.h); if the
// host chooses to continue, this returns and the export returns.
void raiseToHost(std::exception_ptr& error);
// The structured exception's code.
constexpr unsigned long kHostErrorCode = 0xE0523231ul;
// The host's side: runs call(context), and returns the message of a module
// error that left it as that structured exception (Windows), or empty. On
// Linux the C++ exception simply propagates.
std::string callCatchingModuleError(void (*call)(void*), void* context);

// Overwrites memory in a way the compiler may not drop.
void wipeBytes(void* data, std::size_t size) noexcept;

// Unicode's simple case mapping of one character, whatever the locale.
char32_t upperCase(char32_t c);
char32_t lowerCase(char32_t c);

}  // namespace platform::files

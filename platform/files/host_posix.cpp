#include "platform/files/host.h"

#include <dlfcn.h>
#include <locale.h>
#include <semaphore.h>
#include <string.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/data/utf8.h"

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* library);
extern "C" void __lsan_ignore_object(const void* p) __attribute__((weak));  // present in leak-checked builds

namespace platform::files {

std::string programFile() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

std::string moduleFileOf(const void* address) {
    // The mapping that holds the address names its file with a full path;
    // dladdr gives the main program's argv[0] instead.
    std::ifstream maps("/proc/self/maps");
    const auto where = reinterpret_cast<uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long start = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 || pathAt == 0) continue;
        if (where < start || where >= end) continue;
        std::string path = line.substr(size_t(pathAt));
        return !path.empty() && path[0] == '/' ? path : std::string();
    }
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname && info.dli_fname[0] == '/') return info.dli_fname;
    return {};
}

std::string folderOfPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

SharedLibrary::SharedLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // The system's reason names the library it could not open, which
        // may be one the module needs: the module is named first, as on Windows.
        std::string reason = dlerror();
        if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
        throw std::runtime_error("Cannot load the module: " + path + ": " + reason);
    }
}

SharedLibrary::~SharedLibrary() { unload(); }

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool SharedLibrary::unload() {
    if (!handle_) return true;
    void* h = handle_;
    handle_ = nullptr;
    return dlclose(h) == 0;
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

void setEnvironment(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void unsetEnvironment(const char* name) { ::unsetenv(name); }

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

bool moduleStartsOnFirstCall() { return false; }

HostFloatingPoint::HostFloatingPoint() = default;
HostFloatingPoint::~HostFloatingPoint() = default;

void guardWindowProcedures() {}
void stopGuardingWindowProcedures() {}

void raiseToHost(std::exception_ptr& error) { std::rethrow_exception(error); }

std::string callCatchingModuleError(void (*call)(void*), void* context) {
    call(context);
    return {};
}

namespace {
// At process exit the C library runs its exit handlers; on an unload it does
// not. A semaphore that libc's own handler posts at exit tells the two apart;
// the handler and the semaphore belong to libc and the heap, so both outlive
// an unload of the module.
sem_t* exitPosted = nullptr;
}  // namespace

void watchForProcessExit() {
    if (exitPosted) return;
    exitPosted = new sem_t;
    sem_init(exitPosted, 0, 0);
    if (__lsan_ignore_object) __lsan_ignore_object(exitPosted);
    __cxa_atexit(reinterpret_cast<void (*)(void*)>(reinterpret_cast<void (*)()>(&::sem_post)), exitPosted, nullptr);
}

void noteProcessExit() {}

bool processExiting() {
    int posted = 0;
    return exitPosted && sem_getvalue(exitPosted, &posted) == 0 && posted > 0;
}

void wipeBytes(void* data, std::size_t size) noexcept { explicit_bzero(data, size); }

namespace {

locale_t utf8Locale() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

char32_t upperCase(char32_t c) {
    if (!utf8Locale()) return platform::data::upperLatin1(c);  // without a UTF-8 locale
    return char32_t(towupper_l(wint_t(c), utf8Locale()));
}

char32_t lowerCase(char32_t c) {
    if (!utf8Locale()) return platform::data::lowerLatin1(c);
    return char32_t(towlower_l(wint_t(c), utf8Locale()));
}

}  // namespace platform::files

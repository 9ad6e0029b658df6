#include "platform/files/host.h"
#include "platform/files/win32_text.h"

#include <windows.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>

namespace platform::files {

namespace {

std::string moduleFile(HMODULE module) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return narrow(std::wstring_view(buffer.data(), n));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string lastError() {
    wchar_t* text = nullptr;
    const DWORD error = GetLastError();
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? narrow(text) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace

std::string programFile() { return moduleFile(nullptr); }

std::string moduleFileOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    return moduleFile(module);
}

std::string folderOfPath(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    // "C:\" keeps its separator: "C:" alone is the drive's current folder.
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

SharedLibrary::SharedLibrary(const std::string& path) {
    // Only the library's own folder and the system's are searched for what it needs.
    handle_ = LoadLibraryExW(widen(path).c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!handle_) handle_ = LoadLibraryW(widen(path).c_str());
    if (!handle_) throw std::runtime_error("Cannot load the module: " + path + ": " + lastError());
}

SharedLibrary::~SharedLibrary() { unload(); }

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

bool SharedLibrary::unload() {
    if (!handle_) return true;
    void* h = handle_;
    handle_ = nullptr;
    return FreeLibrary(static_cast<HMODULE>(h)) != 0;
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_s(&result, &t);
    return result;
}

void setEnvironment(const char* name, const std::string& value) {
    SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
    _putenv_s(name, value.c_str());
}

void unsetEnvironment(const char* name) {
    SetEnvironmentVariableW(widen(name).c_str(), nullptr);
    _putenv_s(name, "");  // an empty value removes the C library's copy
}

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool hasDisplay() { return true; }

bool moduleStartsOnFirstCall() { return true; }

HostFloatingPoint::HostFloatingPoint() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    x87_ = cw;
    __asm__ volatile("stmxcsr %0" : "=m"(sse_));
    // Every exception masked, round to nearest; x87 at double extended.
    const unsigned short masked = 0x037F;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(masked));
    unsigned mxcsr = 0x1F80;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

HostFloatingPoint::~HostFloatingPoint() {
#if defined(__i386__) || defined(__x86_64__)
    // Flags the module raised stay behind: under the host's unmasked control
    // word a pending x87 flag would trap at the host's next instruction.
    const unsigned short cw = static_cast<unsigned short>(x87_);
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw));
    unsigned mxcsr = sse_ & ~0x3Fu;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

namespace {

const wchar_t kOriginalProcedure[] = L"R213.OriginalWindowProcedure";
HHOOK creationHook = nullptr;

bool guardedClass(HWND window) {
    wchar_t name[64] = {};
    if (!GetClassNameW(window, name, 64)) return false;
    return std::wcsncmp(name, L"Qt", 2) == 0 || std::wcsncmp(name, L"QEventDispatcher", 16) == 0;
}

LRESULT CALLBACK guardedProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProcedure));
    if (message == WM_NCDESTROY) {
        // Put the window back as it was before it goes.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(window, kOriginalProcedure);
    }
    const HostFloatingPoint floatingPoint;
    return original ? CallWindowProcW(original, window, message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK onWindowCreated(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(w);
        if (guardedClass(window) && !GetPropW(window, kOriginalProcedure)) {
            const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
            if (original && original != reinterpret_cast<LONG_PTR>(&guardedProcedure) &&
                SetPropW(window, kOriginalProcedure, reinterpret_cast<HANDLE>(original)))
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&guardedProcedure));
        }
    }
    return CallNextHookEx(creationHook, code, w, l);
}

}  // namespace

void guardWindowProcedures() {
    if (!creationHook) creationHook = SetWindowsHookExW(WH_CBT, onWindowCreated, nullptr, GetCurrentThreadId());
}

void stopGuardingWindowProcedures() {
    if (creationHook) UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
}

namespace {
// The last error's message, kept until the next one: the host reads it
// after the export has been left.
std::string hostMessage;
std::wstring hostMessageWide;
}  // namespace

void raiseToHost(std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        hostMessage = e.what();
    } catch (...) {
        hostMessage = "erro desconhecido no módulo R213";
    }
    // The host unwinds past the caller's frame: nothing there may still own the error.
    error = nullptr;
    hostMessageWide = widen(hostMessage);
    // The host's code page, as the connection text came in.
    const int n = WideCharToMultiByte(CP_ACP, 0, hostMessageWide.c_str(), -1, nullptr, 0, "?", nullptr);
    static std::string ansi;
    ansi.assign(size_t(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, hostMessageWide.c_str(), -1, ansi.data(), n, "?", nullptr);
    const ULONG_PTR arguments[3] = {ULONG_PTR(ansi.c_str()), ULONG_PTR(hostMessageWide.c_str()),
                                    ULONG_PTR(hostMessage.c_str())};
    RaiseException(kHostErrorCode, 0, 3, arguments);
}

namespace {

// The host's landing place for a module error: the structured exception is
// taken by a vectored handler, which resumes at land(), which jumps back to
// callCatchingModuleError as a Delphi host's except block would.
void* landing[5];
bool armed = false;
std::string caught;

__attribute__((noinline)) void land() { __builtin_longjmp(landing, 1); }

LONG CALLBACK onException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (!armed || record->ExceptionCode != kHostErrorCode || record->NumberParameters < 3) return EXCEPTION_CONTINUE_SEARCH;
    caught = reinterpret_cast<const char*>(record->ExceptionInformation[2]);
#if defined(__i386__)
    pointers->ContextRecord->Eip = DWORD(reinterpret_cast<uintptr_t>(&land));
#else
    pointers->ContextRecord->Rip = DWORD64(reinterpret_cast<uintptr_t>(&land));
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

std::string callCatchingModuleError(void (*call)(void*), void* context) {
    static const PVOID handler = AddVectoredExceptionHandler(1, onException);
    (void)handler;
    // A call made while another is running (a modal screen's own loop) keeps
    // the outer landing place for afterwards.
    void* outer[5];
    std::memcpy(outer, landing, sizeof landing);
    const bool wasArmed = armed;
    if (__builtin_setjmp(landing) == 0) {
        armed = true;
        call(context);
        armed = wasArmed;
        std::memcpy(landing, outer, sizeof landing);
        return {};
    }
    armed = wasArmed;
    std::memcpy(landing, outer, sizeof landing);
    return caught.empty() ? std::string("erro no módulo R213") : caught;
}

namespace {
bool exiting = false;
}  // namespace

void watchForProcessExit() {}
void noteProcessExit() { exiting = true; }
bool processExiting() { return exiting; }

void wipeBytes(void* data, std::size_t size) noexcept { SecureZeroMemory(data, size); }

namespace {

char32_t mapCase(char32_t c, DWORD how) {
    // Characters beyond the basic plane have no simple mapping Windows applies.
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    wchar_t in = wchar_t(c), out = 0;
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, how, &in, 1, &out, 1, nullptr, nullptr, 0) != 1) return c;
    return char32_t(out);
}

}  // namespace

char32_t upperCase(char32_t c) { return mapCase(c, LCMAP_UPPERCASE); }
char32_t lowerCase(char32_t c) { return mapCase(c, LCMAP_LOWERCASE); }

}  // namespace platform::files

/* A 32-bit Windows host that drives r213.dll as the suite's Delphi host does:
 * LoadLibrary, the four exports through GetProcAddress, called with Delphi's
 * register convention (delphi_calls.S) under Delphi's floating-point control
 * words (x87 $1332, MXCSR $1900: invalid operation, division by zero and
 * overflow unmasked), the connection text in the ANSI code page, errors
 * caught as the structured exception the module raises.
 *
 *   delphi_host DLL DATABASE USER PASSWORD [--expect-error]
 *
 * Without --expect-error: DBSyncXE, SetEmpresa, the report screen modeless
 * (shown while this host pumps its own messages) and modal (closed by a
 * timer, which also checks that this host's window is disabled meanwhile),
 * LibExit, FreeLibrary; exit 0 when every call kept the convention and the
 * control words. With --expect-error (a wrong password): DBSyncXE must raise
 * the module's error with a message, and the host carries on to LibExit and
 * FreeLibrary. Any other outcome prints what went wrong and exits 1. */

#include <windows.h>
#include <shellapi.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "src/host/r213.h"

unsigned delphi_call_registers(FARPROC fn, unsigned eax, unsigned edx, unsigned ecx);
unsigned delphi_call_double(FARPROC fn, double value);

static int failures = 0;

static void fail(const char* what) {
    printf("delphi_host: FAIL %s\n", what);
    failures++;
}

/* ---- Delphi's floating-point state ---- */

static const unsigned short kDelphiControlWord = 0x1332;
static const unsigned kDelphiMxcsr = 0x1900;

static void setDelphiFloatingPoint(void) {
    unsigned short cw = kDelphiControlWord;
    unsigned mxcsr = kDelphiMxcsr;
    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(cw));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

static void checkFloatingPoint(const char* after) {
    unsigned short cw = 0;
    unsigned mxcsr = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    /* Bit 6 of the x87 word always reads as 1; the MXCSR's low six bits are flags. */
    if ((cw | 0x40) != (kDelphiControlWord | 0x40) || (mxcsr & ~0x3Fu) != kDelphiMxcsr) {
        printf("delphi_host: after %s the control words are $%04X / $%04X\n", after, cw, mxcsr);
        fail("the host's floating-point control words were not kept");
    }
}

/* ---- the module's error, caught as a Delphi except block would ---- */

static void* landing[5];
static int armed = 0;
static char caught[4096];

static __attribute__((noinline)) void land(void) { __builtin_longjmp(landing, 1); }

static LONG CALLBACK onException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (!armed || record->ExceptionCode != R213_ERROR_CODE) return EXCEPTION_CONTINUE_SEARCH;
    caught[0] = '\0';
    if (record->NumberParameters >= 1 && record->ExceptionInformation[0])
        snprintf(caught, sizeof caught, "%s", (const char*)record->ExceptionInformation[0]);
    pointers->ContextRecord->Eip = (DWORD)(uintptr_t)&land;
    return EXCEPTION_CONTINUE_EXECUTION;
}

/* How one export is called: by registers or with a double on the stack. */
struct Call {
    FARPROC fn;
    unsigned eax, edx, ecx;
    int withDouble;
    double value;
};

/* 0: the call returned; 1: it raised the module's error (message in caught);
 * anything else reaches no handler here and ends the process, as it would
 * end a host. */
static int guarded(struct Call call, const char* name) {
    if (__builtin_setjmp(landing) == 0) {
        armed = 1;
        const unsigned broken = call.withDouble ? delphi_call_double(call.fn, call.value)
                                                : delphi_call_registers(call.fn, call.eax, call.edx, call.ecx);
        armed = 0;
        if (broken) {
            printf("delphi_host: %s broke the convention (mask %u)\n", name, broken);
            fail("calling convention");
        }
        return 0;
    }
    armed = 0;
    return 1;
}

static int guardedRegisters(FARPROC fn, unsigned eax, unsigned edx, unsigned ecx, const char* name) {
    const struct Call call = {fn, eax, edx, ecx, 0, 0.0};
    return guarded(call, name);
}

static int guardedDouble(FARPROC fn, double value, const char* name) {
    const struct Call call = {fn, 0, 0, 0, 1, value};
    return guarded(call, name);
}

/* ---- the host's own window, and closing the modal screen ---- */

static HWND hostWindow;
static int hostWasDisabled = 0, closeRequests = 0;

static BOOL CALLBACK closeModuleWindow(HWND window, LPARAM unused) {
    (void)unused;
    char name[64];
    if (window == hostWindow || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    if (GetClassNameA(window, name, sizeof name) && strncmp(name, "Qt", 2) == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        closeRequests++;
    }
    return TRUE;
}

static void CALLBACK whileModal(HWND unused, UINT message, UINT_PTR id, DWORD time) {
    (void)unused;
    (void)message;
    (void)id;
    (void)time;
    if (!IsWindowEnabled(hostWindow)) hostWasDisabled = 1;
    EnumThreadWindows(GetCurrentThreadId(), closeModuleWindow, 0);
}

static void pumpMessages(DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    while ((LONG)(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

static HWND makeHostWindow(void) {
    WNDCLASSW wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"R213DelphiHost";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Retaguarda (host de teste)", WS_OVERLAPPEDWINDOW, 10, 10, 400, 200,
                             NULL, NULL, wc.hInstance, NULL);
    ShowWindow(w, SW_SHOWNORMAL);
    return w;
}

/* ---- the connection text, as an 8-bit Delphi string in the ANSI code page ---- */

static char* ansiOf(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, NULL, 0, NULL, NULL);
    char* out = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)n);
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, NULL, NULL);
    return out;
}

int main(void) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 5) {
        printf("usage: delphi_host DLL DATABASE USER PASSWORD [--expect-error]\n");
        return 2;
    }
    const int expectError = argc > 5 && wcscmp(argv[5], L"--expect-error") == 0;
    hostWindow = makeHostWindow();

    HMODULE module = LoadLibraryW(argv[1]);
    if (!module) {
        printf("delphi_host: cannot load the module (error %lu)\n", GetLastError());
        return 1;
    }
    FARPROC dbSync = GetProcAddress(module, "DBSyncXE");
    FARPROC setEmpresa = GetProcAddress(module, "SetEmpresa");
    FARPROC openReport = GetProcAddress(module, "Ex_F_RControlePreEmbarqueV2");
    FARPROC libExit = GetProcAddress(module, "LibExit");
    if (!dbSync || !setEmpresa || !openReport || !libExit) {
        printf("delphi_host: the module lacks an export\n");
        return 1;
    }
    AddVectoredExceptionHandler(1, onException);

    wchar_t text[2048];
    swprintf(text, sizeof text / sizeof text[0], L"SERVER NAME=%ls\r\nUSER NAME=%ls\r\nPASSWORD=%ls\r\nDEFAULT COMPANY=1\r\n",
             argv[2], argv[3], argv[4]);
    char* connection = ansiOf(text);
    int accented = 0;
    for (const unsigned char* p = (const unsigned char*)connection; *p; ++p) accented |= *p >= 0x80;
    printf("delphi_host: ANSI code page %u, connection text %s8-bit characters\n", GetACP(), accented ? "with " : "without ");

    setDelphiFloatingPoint();
    /* Delphi leaves garbage in the registers it does not use. */
    const int raised = guardedRegisters(dbSync, 0x11111111, 0x22222222, (unsigned)(uintptr_t)connection, "DBSyncXE");
    checkFloatingPoint("DBSyncXE");
    if (expectError) {
        if (!raised) fail("DBSyncXE accepted the wrong password");
        else if (!caught[0]) fail("the module's error carries no message");
        else printf("delphi_host: DBSyncXE raised: %s\n", caught);
    } else if (raised) {
        printf("delphi_host: DBSyncXE raised: %s\n", caught);
        fail("DBSyncXE");
    } else {
        printf("delphi_host: DBSyncXE attached\n");
        if (guardedDouble(setEmpresa, 1.0, "SetEmpresa")) fail(caught);
        checkFloatingPoint("SetEmpresa");
        /* Modal in DL only: the rest of EDX is garbage. */
        if (guardedRegisters(openReport, 0, 0xABCDEF00, 0xDEADBEEF, "Ex_F_RControlePreEmbarqueV2 (modeless)")) fail(caught);
        checkFloatingPoint("the modeless screen");
        pumpMessages(1500);  /* the modeless screen lives on this host's message loop */
        checkFloatingPoint("the modeless screen's messages");
        printf("delphi_host: modeless screen shown\n");
        const UINT_PTR timer = SetTimer(NULL, 0, 1500, whileModal);
        if (guardedRegisters(openReport, 0, 0xABCDEF01, 0xDEADBEEF, "Ex_F_RControlePreEmbarqueV2 (modal)")) fail(caught);
        KillTimer(NULL, timer);
        checkFloatingPoint("the modal screen");
        if (closeRequests == 0) fail("the modal call returned before its screen was closed");
        if (!hostWasDisabled) fail("the host's window stayed enabled while the screen was modal");
        if (!IsWindowEnabled(hostWindow)) fail("the host's window stayed disabled after the modal screen");
        printf("delphi_host: modal screen shown and closed, host window disabled meanwhile\n");
    }
    if (guardedRegisters(libExit, 0x11111111, 0x22222222, 0x33333333, "LibExit")) fail(caught);
    checkFloatingPoint("LibExit");
    if (!FreeLibrary(module)) fail("FreeLibrary");
    DestroyWindow(hostWindow);
    printf("delphi_host: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}

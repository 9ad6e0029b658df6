/* Runs the rest of its command line on a Windows desktop of its own and
   returns its exit code. Under wine every test's windows would otherwise
   share one desktop, whose active window the tests take from one another
   (a shortcut reaches the active window only); on desktops of their own
   they run side by side as on separate machines. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int main(void) {
    LPWSTR line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    if (!*line) {
        fputs("usage: r213-own-desktop PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    wchar_t name[64];
    swprintf(name, 64, L"r213-%lu", (unsigned long)GetCurrentProcessId());
    HDESK desktop = CreateDesktopW(name, NULL, NULL, 0, GENERIC_ALL, NULL);
    if (!desktop) {
        fprintf(stderr, "r213-own-desktop: cannot create a desktop (error %lu)\n", GetLastError());
        return 125;
    }
    STARTUPINFOW start;
    ZeroMemory(&start, sizeof start);
    start.cb = sizeof start;
    start.lpDesktop = name;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &process)) {
        fprintf(stderr, "r213-own-desktop: cannot start %ls (error %lu)\n", line, GetLastError());
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseDesktop(desktop);
    return (int)code;
}

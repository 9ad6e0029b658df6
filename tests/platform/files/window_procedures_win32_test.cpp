// A modeless screen's windows run on a Delphi host's message loop, under the
// host's unmasked floating-point control words: their procedures must run
// masked, and give the host its words back.
#include "platform/files/host.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Both are written by recordWords on WM_USER and read by the test once SendMessageW returns. The
// window belongs to the sending thread, so the call is direct and needs no lock.
unsigned short seenControlWord = 0;
unsigned seenMxcsr = 0;

unsigned short controlWord() {
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

unsigned mxcsr() {
    unsigned value = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}

// Of the six exceptions both words leave invalid operation, division by zero and overflow
// unmasked: 0x1332 & 0x3F is 0x32, and 0x1900 sets only the denormal, underflow and precision
// masks.
void setDelphiWords() {
    const unsigned short cw = 0x1332;
    const unsigned sse = 0x1900;
    // Clears the pending flags first: loading a word that unmasks an exception already flagged
    // would raise it at a later x87 instruction.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw));
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
}

void setDefaultWords() {
    const unsigned short cw = 0x037F;
    const unsigned sse = 0x1F80;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw));
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
}

LRESULT CALLBACK recordWords(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Creating and destroying a window sends messages too; recording on WM_USER alone keeps them
    // from overwriting what the test reads.
    if (message == WM_USER) {
        seenControlWord = controlWord();
        seenMxcsr = mxcsr();
        return 1;
    }
    return DefWindowProcW(window, message, w, l);
}

HWND makeWindow(const wchar_t* className) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordWords;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

TEST(WindowProcedures, TheGuiLibrarysRunMaskedAndGiveTheHostItsWordsBack) {
    platform::files::guardWindowProcedures();
    const struct {
        const wchar_t* className;
        bool guarded;
    } cases[] = {{L"Qt640QWindowIcon_r213test", true}, {L"QEventDispatcherWin32_Internal_Widget_r213test", true},
                 {L"TForm1_HostsOwn", false}};
    for (const auto& c : cases) {
        const HWND window = makeWindow(c.className);
        ASSERT_NE(window, nullptr);
        setDelphiWords();
        SendMessageW(window, WM_USER, 0, 0);
        // Read at once, then put back to the defaults before the checks, so that neither gtest nor
        // DestroyWindow runs with exceptions unmasked.
        const unsigned short after = controlWord();
        const unsigned afterSse = mxcsr();
        setDefaultWords();
        DestroyWindow(window);
        // Bit 6 of the x87 word always reads as 1.
        EXPECT_EQ(after | 0x40, 0x1372) << "the host's x87 word after the message";
        // The low six bits are sticky exception flags, which ordinary arithmetic may set, so they
        // are left out.
        EXPECT_EQ(afterSse & ~0x3Fu, 0x1900u) << "the host's MXCSR after the message";
        const bool masked = (seenControlWord & 0x3F) == 0x3F && (seenMxcsr & 0x1F80) == 0x1F80;
        EXPECT_EQ(masked, c.guarded) << "inside the window procedure: x87 " << std::hex << seenControlWord << ", MXCSR "
                                     << seenMxcsr;
    }
    platform::files::stopGuardingWindowProcedures();
    // Windows made afterwards are the host's business again.
    const HWND later = makeWindow(L"Qt640QWindowIcon_r213later");
    setDelphiWords();
    SendMessageW(later, WM_USER, 0, 0);
    setDefaultWords();
    DestroyWindow(later);
    EXPECT_EQ(seenMxcsr & ~0x3Fu, 0x1900u);
}

}  // namespace

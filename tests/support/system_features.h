#pragma once
// What tests need of the system where POSIX systems and Windows differ:
// FIFOs, symbolic links, permission bits and fork (where the system lacks
// one, the test leaves out the case that needs it; a Windows file's rights
// are its ACL, tested by the Windows tests), the program's own names, a
// locale's name, the fonts of Qt's offscreen platform. One side per system
// (system_features_posix.cpp, system_features_win32.cpp).

#include <functional>
#include <string>

namespace testsupport {

// Makes a FIFO at the name; false where the system has none (or on failure).
bool makeFifo(const std::string& path);

// Makes a symbolic link at `link` to `target` (a folder's link when the
// target is a folder); false when the system cannot. Windows needs the right
// to make links (an administrator, or developer mode); wine 8 makes none
// (its CreateSymbolicLinkW returns success and makes nothing, and it takes
// no reparse points), so the link is looked for after it was made.
bool makeSymbolicLink(const std::string& target, const std::string& link);
// Whether the name is a symbolic link (a reparse point on Windows), asked of
// the system directly.
bool isSymbolicLink(const std::string& path);

// Whether a file's rights are POSIX permission bits (chmod, stat's mode).
bool hasModeBits();
// The file's permission bits (07777); 0 when it cannot be examined.
unsigned modeOf(const std::string& path);
// Whether this process may ignore them (root).
bool ignoresPermissions();

// The name this program was started by (argv[0]), and the running program's
// file as the system keeps it open (not from the name).
std::string programName();
std::string runningProgram();

// A Brazilian locale's name for setlocale (a comma before the decimals).
const char* brazilianLocale();

// Whether Qt's offscreen platform draws text with the system's fonts: on
// Windows it has none.
bool offscreenHasFonts();

// Whether this process can be forked: a copy of it that runs on from the
// same point with the same memory.
bool canFork();
// Runs `child` in a forked copy and returns its exit code (-1 when it did
// not exit normally). Only where canFork().
int runForked(const std::function<int()>& child);

}  // namespace testsupport

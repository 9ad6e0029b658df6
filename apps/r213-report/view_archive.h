#pragma once
// `r213-report --view FILE.raf`: a report archive back in the preview window,
// without a database.

// Shows the archive modally; returns the process's exit code.
int viewArchive(int argc, char** argv, const char* path);

#pragma once
// Checks that the Windows build cannot make for a reason of the build rather
// than of the code under test; ctest prints the reason with the skip.
#include <QtTest>

#if defined(Q_OS_WIN)
#define DALVI_SKIP_ON_WINDOWS(reason) QSKIP(reason)
#else
#define DALVI_SKIP_ON_WINDOWS(reason) \
    do {                              \
    } while (false)
#endif

// The mingw-w64 build carries DWARF debug information; Windows' debug engine,
// which names the frames of a stack trace there, reads only PDB files.
#define DALVI_WINDOWS_FRAMES_UNNAMED \
    "stack frames: the mingw-w64 build carries DWARF debug information, which the Windows debug engine does not read"

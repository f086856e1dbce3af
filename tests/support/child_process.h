#pragma once
// Programs a test starts end with the test, also when it crashes or is
// killed by a time-out: otherwise a failed run leaves a simulator or a display
// behind, holding ports and the broker's connections for the next run.
#include <QProcess>

#if defined(Q_OS_UNIX)
#include <csignal>
#endif
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif
// Call before starting the process. (Under wine a finished test's leftovers
// end with its wine prefix.)
inline void endWithThisProcess(QProcess &process)
{
#if defined(Q_OS_LINUX)
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

// Asks a program to end: Ctrl-C (SIGINT) on Unix; on Windows the close
// request QProcess::terminate posts (WM_CLOSE to its windows and its main
// thread), which the display answers as it answers Ctrl-C.
inline void askToEnd(QProcess &process)
{
#if defined(Q_OS_UNIX)
    ::kill(pid_t(process.processId()), SIGINT);
#else
    process.terminate();
#endif
}

#pragma once
// Programs a test starts end with the test, also when it crashes or is
// killed by a time-out: otherwise a failed run leaves a simulator or a display
// behind, holding ports and the broker's connections for the next run.
#include <QProcess>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

inline void endWithThisProcess(QProcess &process)
{
#if defined(Q_OS_LINUX)
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

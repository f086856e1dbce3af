#pragma once
// Programs of the machine the tests run on that a test starts and waits for:
// the broker script and openssl. A test built for Windows runs under wine,
// where a Windows process can start a Linux program but cannot wait for it;
// there the command goes to the helper that `scripts/windows test` runs on the
// Linux side (DALVI_HOST_BRIDGE=<host>:<port>), which runs it and answers with
// its exit code and output. Windows paths in arguments and environment values
// ("C:/users/...", "Z:/tmp/...") reach the program as the Linux paths they
// stand for.
#include <QMap>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

struct HostCommandResult {
    int exitCode = -1; // -1: it did not run, crashed or timed out
    QString output;    // standard output and error, merged
};

using HostEnvironment = QMap<QString, QString>;

// Blocks without running the event loop.
HostCommandResult hostCommand(const QString &program, const QStringList &args, const HostEnvironment &env = {},
                              int timeoutMs = 120000);
// Leaves the event loop running while the command runs.
QCoro::Task<HostCommandResult> runHostCommand(QString program, QStringList args, HostEnvironment env = {},
                                              int timeoutMs = 120000);

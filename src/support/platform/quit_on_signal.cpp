#include "support/platform/quit_on_signal.h"

#include <QCoreApplication>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalled = 0;

// Only async-signal-safe calls here: the loop picks the byte up.
void onSignal(int number)
{
    // The signal stays blocked during its own handler, so the raised one takes its default action
    // on return.
    if (signalled) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

void quitOnTerminationSignals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#elif defined(Q_OS_WIN)
#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <atomic>
#include <windows.h>

namespace {
std::atomic<bool> signalled = false;

// A close request to the program rather than to a window: WM_CLOSE posted to
// its main thread, as QProcess::terminate and service tools send it to a
// program that may have no window of its own (the offscreen platform).
class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (type != "windows_generic_MSG" || msg->hwnd != nullptr || msg->message != WM_CLOSE)
            return false;
        QCoreApplication::quit();
        return true;
    }
};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (signalled.exchange(true))
        return FALSE; // a second Ctrl-C: the default handler ends the process at once
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Returning lets the system end the process; holding on until main
        // returns lets the exit path finish within the system's grace period.
        Sleep(INFINITE);
    }
    return TRUE;
}
} // namespace

void quitOnTerminationSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    if (auto *app = QCoreApplication::instance())
        app->installNativeEventFilter(new CloseRequestFilter);
}
#else
void quitOnTerminationSignals() {}
#endif

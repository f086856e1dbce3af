#pragma once

// Ctrl-C and a service manager's stop (SIGINT, SIGTERM) end the event loop
// instead of killing the process, so the exit path runs: the broker
// connection is closed and the last health summary is written. A second
// signal while that runs ends the process at once. Call once, after the
// application object exists. Nothing to do on Windows, where the window closes.
void quitOnTerminationSignals();

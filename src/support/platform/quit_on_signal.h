#pragma once

// Ctrl-C and a service manager's stop (SIGINT, SIGTERM; on Windows Ctrl-C,
// Ctrl-Break, closing the console the program runs in, and a close request
// posted to its main thread) end the event loop
// instead of killing the process, so the exit path runs: the broker
// connection is closed and the last health summary is written. A second
// signal while that runs ends the process at once. Call once, after the
// application object exists. Closing the window ends the loop the same way.
void quitOnTerminationSignals();

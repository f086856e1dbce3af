#pragma once

// Every local-time conversion (each log line's time stamp, each created_at)
// asks the C library to check the zone again; on Linux, with TZ unset, that
// costs a stat of /etc/localtime each time, a tenth of the work of taking in
// an order context. Naming the same file in TZ lets the library check once.
// Call first thing in main, before any thread starts; a TZ already set wins.
// Nothing to do on Windows.
void pinLocalTimeZone();

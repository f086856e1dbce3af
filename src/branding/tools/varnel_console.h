#pragma once
// The branding library's console: file and font work prints here, not through the log pipeline.
#include <QString>

// Prints "[VARNEL SDK] " and the message to the standard output.
void varnelLog(const QString &message);

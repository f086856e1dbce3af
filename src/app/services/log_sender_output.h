#pragma once
// The logger's output that hands every record to the log shipping.
#include "support/libs/logger/logger.h"

class LogSenderOutput : public LogOutput {
public:
    void output(const OutputRecord &record) override;
};

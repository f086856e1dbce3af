#pragma once
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "support/libs/logger/logger.h"

// Registers the support toolkit and the logger; extra outputs are appended to the logger's outputs.
QCoro::Task<> setupSupportDI(std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput = {});

namespace AppSupportInit {
// The support library's start-up step: opens storage.
QCoro::Task<> init();
}

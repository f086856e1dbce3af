/*
 * Builds the registry and, if asked, opens storage, blocking until the asynchronous set-up has
 * finished. Log reads go through an offset into the logger's kept records, which clearLog moves
 * forward without deleting anything.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <qcoro/qcorotask.h>

#include "support/app/setup_support_di.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_storage.h"

TestEnv::TestEnv(bool withStorage)
{
    // Comes before set-up, so standard paths asked for there already lead to Qt's test locations.
    QStandardPaths::setTestModeEnabled(true);
    QCoro::waitFor(setupSupportDI({}));
    if (withStorage) {
        reg().registerLazySingleton<ToolsStorage>([dir = _dir.path()] { return std::make_shared<ToolsStorage>(dir); });
        QCoro::waitFor(reg().get<ToolsStorage>()->init());
    }
}

TestEnv::~TestEnv() = default;

QStringList TestEnv::logLines() const
{
    QStringList lines;
    auto &r = const_cast<ScopedRegistry &>(_registry);
    if (!r->isRegistered<LimitedConsoleOutput>())
        return lines;
    const auto records = r->get<LimitedConsoleOutput>()->getCash();
    for (size_t i = size_t(_skip); i < records.size(); ++i)
        lines << records[i].text();
    return lines;
}

void TestEnv::clearLog()
{
    _skip = int(_registry->get<LimitedConsoleOutput>()->getCash().size());
}

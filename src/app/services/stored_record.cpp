/*
 * Turns a caught storage-reading error into a short text by rethrowing it and choosing a handler
 * by type; error must not be null.
 */
#include "app/services/stored_record.h"

QString storedRecordProblem(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JsonDecodeError &e) {
        return QStringLiteral("unexpected content at [%1]").arg(QString::fromStdString(e.path()));
    } catch (const Json::parse_error &e) {
        return QStringLiteral("not JSON, byte %1").arg(qulonglong(e.byte));
    } catch (const Json::exception &e) {
        return QStringLiteral("unexpected JSON, error %1").arg(e.id);
    } catch (...) {
        return QStringLiteral("unreadable");
    }
}

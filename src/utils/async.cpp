#include "utils/async.h"

#include "utils/log.h"

namespace qb {

QString describeError(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logError(LogCategory category, const char* context, const std::exception_ptr& error)
{
    qbWarning(category) << context << describeError(error);
}

} // namespace qb

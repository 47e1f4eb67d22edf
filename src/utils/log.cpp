#include "utils/log.h"

#include "utils/file_io.h"
#include "utils/json.h"

#include <simdjson.h>

Q_LOGGING_CATEGORY(lcModels, "quillbeam.models", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStores, "quillbeam.stores", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServices, "quillbeam.services", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "quillbeam.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdates, "quillbeam.updates", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "quillbeam.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "quillbeam.app", QtWarningMsg)

namespace qb {

QString logText(const std::exception& error)
{
    if (const auto* file = dynamic_cast<const fileio::FileError*>(&error)) {
        return file->reason();
    }
    if (const auto* parse = dynamic_cast<const nlohmann::json::exception*>(&error)) {
        return QString::fromStdString(json::errorText(*parse));
    }
#if SIMDJSON_EXCEPTIONS
    if (const auto* simd = dynamic_cast<const simdjson::simdjson_error*>(&error)) {
        // The library's fixed text for its error code; it never quotes the input.
        return QString::fromUtf8(simdjson::error_message(simd->error()));
    }
#endif
    // The system's own errors and the readers' JsonError, whose texts hold no input (json::parse
    // strips the parser's excerpt; the typed reads name only keys of the format).
    return QString::fromUtf8(error.what());
}

QString logText(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return logText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString readFailure(const char* role, const std::exception& error)
{
    return QString::fromUtf8(role) + QStringLiteral(": ") + logText(error);
}

QString readFailure(const char* role, const std::exception_ptr& error)
{
    return QString::fromUtf8(role) + QStringLiteral(": ") + logText(error);
}

} // namespace qb

#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#include <exception>

// One logging category per layer. Warnings show in every build; informational lines are off until
// asked for, e.g. QT_LOGGING_RULES="quillbeam.*.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcModels)
Q_DECLARE_LOGGING_CATEGORY(lcStores)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

// Lines are written as composed: no quotes around texts and no spaces between the pieces.
#define qbWarning(category) qCWarning(category).noquote().nospace()
#define qbInfo(category) qCInfo(category).noquote().nospace()

// Warnings reach standard error, which a desktop session keeps in its own logs, outside the
// protection of the panel data. So a log line says what failed, on which of the system's files by
// its role ("the panel file", "a template"), and the system's or the library's kind of error: never
// an excerpt of a file, a title, a button's text, a name the user chose or a path (which holds the
// user's own name).
namespace qb {

// The text of an error as a log line may carry it: for a failed read or write the system's reason
// without the path; for a file that is not valid JSON where the parse stopped (line, column, byte)
// and what the parser found wrong, without the text around it.
QString logText(const std::exception_ptr& error);
QString logText(const std::exception& error);

// "<role>: <logText>", e.g. "the panel file: parse error at line 3, column 14 (byte 52): syntax
// error while parsing object - invalid literal". Every reader's failure is logged through it.
QString readFailure(const char* role, const std::exception_ptr& error);
QString readFailure(const char* role, const std::exception& error);

} // namespace qb

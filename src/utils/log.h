#pragma once

#include <QDebug>
#include <QLoggingCategory>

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

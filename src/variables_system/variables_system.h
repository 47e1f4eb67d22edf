#pragma once

#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace qb {

// One documented variable, as the variables picker and the panel builder show it.
struct VariableDocumentation
{
    QString name;
    QString description;
    // Sample text → the result shown for it, in display order.
    QList<QPair<QString, QString>> examples;
};

// Expands the variables of a button's output and recognises the whole-output tokens.
class VariablesSystem
{
public:
    static inline const QString undoMarker = QStringLiteral("__UNDO_LAST__");

    // Fetches the clipboard text first when a token asks for it, then expands.
    static QFuture<QString> expandAsync(const QString& text);
    // Expands with the clipboard text fetched last.
    static QString expand(const QString& text);
    static bool containsVariables(const QString& text);
    static QFuture<void> prefetchClipboard();

    static std::optional<QString> extractImagePath(const QString& output);
    static std::optional<QString> extractFilePath(const QString& output);
    static std::optional<QString> extractUrl(const QString& output);

    static const QList<VariableDocumentation>& availableVariables();

    // Where the clipboard text comes from: the application clipboard unless replaced (tests).
    // The reader gives std::nullopt when the clipboard holds no text.
    using ClipboardReader = std::function<std::optional<QString>()>;
    static void setClipboardReader(ClipboardReader reader);
    // Forgets the prefetched text (tests).
    static void resetPrefetchedClipboard();
};

} // namespace qb

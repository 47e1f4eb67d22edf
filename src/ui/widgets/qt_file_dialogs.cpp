/*
 * Wraps Qt's open and save file dialogs behind the FileDialogs interface. A list of extensions
 * becomes a single name filter. A cancelled dialog becomes an empty optional rather than an empty
 * path.
 */
#include "ui/widgets/qt_file_dialogs.h"

#include <QFileDialog>

namespace qb {

namespace {

// For {"txt", "md"} the result is "*.txt *.md". The space separates patterns within one filter, so
// all extensions appear as one choice in the dialog.
QString filterFor(const QStringList& extensions)
{
    if (extensions.isEmpty()) {
        // An empty filter lets the dialog show files of every type.
        return {};
    }
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    return patterns.join(QLatin1Char(' '));
}

} // namespace

std::optional<QString> QtFileDialogs::openFile(const QString& title, const QStringList& extensions)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, title, QString(), filterFor(extensions));
    // Qt returns an empty path when the user cancels, which is mapped to nullopt.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> QtFileDialogs::saveFile(const QString& title, const QString& suggestedName,
                                               const QStringList& extensions)
{
    const QString path = QFileDialog::getSaveFileName(m_parent, title, suggestedName, filterFor(extensions));
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace qb

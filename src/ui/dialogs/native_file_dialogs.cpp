/*
 * Wraps the platform's open and save dialogs, turning an extension list into a file filter and a
 * cancelled dialog's empty path into no result.
 */
#include "ui/dialogs/native_file_dialogs.h"

#include <QFileDialog>

namespace qb {

namespace {

// Example: {"png", "jpg"} gives "*.png *.jpg"; an empty list gives an empty filter.
QString filterFor(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    return patterns.join(QLatin1Char(' '));
}

// Qt's file dialogs return an empty path on cancel.
std::optional<QString> chosen(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

std::optional<QString> NativeFileDialogs::openFile(const QString& title, const QStringList& extensions)
{
    return chosen(QFileDialog::getOpenFileName(m_parent, title, QString(), filterFor(extensions)));
}

std::optional<QString> NativeFileDialogs::saveFile(const QString& title, const QString& suggestedName,
                                                   const QStringList& extensions)
{
    return chosen(QFileDialog::getSaveFileName(m_parent, title, suggestedName, filterFor(extensions)));
}

} // namespace qb

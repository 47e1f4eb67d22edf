/*
 * Declares the Qt-backed file dialogs, which hold one parent window pointer and open every dialog
 * over that window.
 */
#pragma once

#include "services/file_dialogs.h"

class QWidget;

namespace qb {

// The platform's file dialogs, over the given window.
class QtFileDialogs final : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget* parent) : m_parent(parent) {}

    std::optional<QString> openFile(const QString& title, const QStringList& extensions) override;
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                    const QStringList& extensions) override;

private:
    // This pointer is handed to each QFileDialog call as its parent.
    QWidget* m_parent;
};

} // namespace qb

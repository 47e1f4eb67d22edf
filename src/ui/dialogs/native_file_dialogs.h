#pragma once

#include "services/file_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace qb {

// The platform's open and save dialogs, over a parent window when one is given.
class NativeFileDialogs final : public FileDialogs
{
public:
    explicit NativeFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    // Extensions empty: any file.
    std::optional<QString> openFile(const QString& title, const QStringList& extensions) override;
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                    const QStringList& extensions) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace qb

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qb {

// The platform's file dialogs, behind an interface so that the stores can be driven without a
// screen. Extensions are given without the dot.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // One existing file, or nothing when cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QStringList& extensions) = 0;
    // The path to write, or nothing when cancelled.
    virtual std::optional<QString> saveFile(const QString& title, const QString& suggestedName,
                                            const QStringList& extensions) = 0;
};

// Used until the views install the real dialogs: every dialog counts as cancelled.
class NoFileDialogs final : public FileDialogs
{
public:
    static NoFileDialogs& instance()
    {
        static NoFileDialogs dialogs;
        return dialogs;
    }

    std::optional<QString> openFile(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QStringList&) override
    {
        return std::nullopt;
    }
};

} // namespace qb

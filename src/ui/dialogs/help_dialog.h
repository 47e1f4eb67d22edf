#pragma once

#include <QDialog>
#include <QFuture>

class QLabel;
class QPushButton;

namespace qb {

class SettingsManager;

// A short guide to the system, in a full and a simple-mode version, with a way to the support
// page. Follows the settings while it is open.
class HelpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HelpDialog(SettingsManager& settings, QWidget* parent = nullptr);

    // Opens the dialog over the view, modal to its window, and finishes when it is closed.
    static QFuture<void> show(QWidget* over, SettingsManager& settings);

    QString text() const;

private:
    void refresh();

    SettingsManager& m_settings;
    QLabel* m_text;
    QPushButton* m_support;
    QPushButton* m_close;
};

} // namespace qb

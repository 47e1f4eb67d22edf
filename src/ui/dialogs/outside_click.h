#pragma once

#include <QObject>

class QDialog;
class QWidget;

namespace qb {

// Closes a dialog the way its Cancel does, storing nothing, when the user turns elsewhere: a press
// on any other window of ours (the press and its release then reach nothing behind the dialog),
// or the activation leaving the program, as a click in another program does, unless it went to
// a window opened from the dialog that is not a widget of ours (a system file dialog). Made with
// the dialog, as its child; it acts only while the dialog is shown.
//
// The dialog must not block the other windows (no Qt modality): a press on a blocked window never
// reaches the program. Swallowing every press outside keeps the dialog modal in effect.
class OutsideClickCloser : public QObject
{
public:
    explicit OutsideClickCloser(QDialog& dialog);

    // Whether the widget lies in the dialog or in a window opened from it.
    bool belongsToDialog(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkActivation();

    QDialog& m_dialog;
    bool m_swallowRelease = false;
    bool m_checkPending = false;
};

} // namespace qb

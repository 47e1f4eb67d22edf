#include "ui/dialogs/outside_click.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace qb {

OutsideClickCloser::OutsideClickCloser(QDialog& dialog) : QObject(&dialog), m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

bool OutsideClickCloser::belongsToDialog(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == &m_dialog) {
            return true;
        }
    }
    return false;
}

bool OutsideClickCloser::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease && m_swallowRelease) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || belongsToDialog(widget)) {
            return false;
        }
        // The release of a press held back is held back too, even once the dialog has closed
        // meanwhile, so that the click does not reach what lies behind it.
        m_swallowRelease = false;
        if (m_dialog.isVisible()) {
            m_dialog.reject();
        }
        return true;
    }
    if (!m_dialog.isVisible()) {
        return false;
    }
    if (type == QEvent::WindowDeactivate && watched == &m_dialog) {
        // The window that takes the activation is known only once the change is complete: the
        // system may name none for a moment while it moves between two windows of ours.
        if (!m_checkPending) {
            m_checkPending = true;
            QTimer::singleShot(0, this, &OutsideClickCloser::checkActivation);
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || belongsToDialog(widget)) {
        return false;
    }
    // Closed on the release, so that the whole click reaches nothing behind the dialog.
    m_swallowRelease = true;
    return true;
}

void OutsideClickCloser::checkActivation()
{
    m_checkPending = false;
    if (!m_dialog.isVisible()) {
        return;
    }
    // A file dialog opened from this one may be a window of the system's, not a widget of ours;
    // Qt still counts it as the modal widget in front.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &m_dialog && belongsToDialog(modal)) {
        return;
    }
    // Another window of ours that takes the activation is left to the press filter: the window
    // manager may activate it for the very click held back, and closing before that press arrives
    // would let the click through.
    if (QApplication::activeWindow()) {
        return;
    }
    m_dialog.reject();
}

} // namespace qb

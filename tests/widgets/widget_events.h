#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qb::test {

// Sends a synthetic mouse event at a global position, to the widget as it is placed now.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF global,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local = widget->mapFromGlobal(global);
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, local, local, global, changed, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press at a point of the widget, move in two steps by delta, release: one drag.
inline void dragBy(QWidget* widget, QPointF localStart, QPointF delta)
{
    const QPointF start = widget->mapToGlobal(localStart);
    sendMouse(widget, QEvent::MouseButtonPress, start);
    sendMouse(widget, QEvent::MouseMove, start + delta / 2);
    sendMouse(widget, QEvent::MouseMove, start + delta);
    sendMouse(widget, QEvent::MouseButtonRelease, start + delta);
}

inline void clickAt(QWidget* widget, QPointF local, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF global = widget->mapToGlobal(local);
    sendMouse(widget, QEvent::MouseButtonPress, global, button);
    sendMouse(widget, QEvent::MouseButtonRelease, global, button);
}

} // namespace qb::test

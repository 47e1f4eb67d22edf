#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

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

namespace qb::test {

// Types the text into the widget as key presses, one character at a time.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void pressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// One wheel step down at the middle of the widget, delivered to the innermost widget under the
// pointer and on to its parents while they leave it, as a mouse's is (Qt passes a wheel event it
// did not get from the system to its target alone).
inline void wheelOver(QWidget* widget)
{
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    QWidget* window = widget->window();
    QWidget* target = window->childAt(window->mapFromGlobal(global));
    ASSERT_TRUE(target);
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        QWheelEvent event(w->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setAccepted(false);
        if (QApplication::sendEvent(w, &event) && event.isAccepted()) {
            return;
        }
    }
}

// Gives the widget the keyboard focus in its (activated) window.
inline void focus(QWidget* widget)
{
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

} // namespace qb::test

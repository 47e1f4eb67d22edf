#include "ui/widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace qb {

void WheelGuard::install(QApplication& app)
{
    const QString name = QStringLiteral("wheelGuard");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* guard = new WheelGuard(&app);
    guard->setObjectName(name);
    app.installEventFilter(guard);
}

namespace {

bool isValueControl(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

} // namespace

QWidget* WheelGuard::valueControlOf(QWidget* widget)
{
    // A drop-down's open list is a window of its own, inside the drop-down: its wheel scrolls it.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (isValueControl(w)) {
            return w;
        }
    }
    return nullptr;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType()) {
        return false;
    }
    if (event->type() == QEvent::Polish) {
        // Drop-downs and spin boxes ask for the focus on a wheel, and Qt gives it to them before
        // any filter sees the wheel: the control would always look chosen. Tab and click still
        // give them the focus.
        auto* widget = static_cast<QWidget*>(watched);
        if (isValueControl(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    QWidget* control = valueControlOf(static_cast<QWidget*>(watched));
    // A focused control is the one the user chose to change.
    if (!control || control->hasFocus()) {
        return false;
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area) {
            continue;
        }
        QWidget* viewport = area->viewport();
        QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &scroll);
        break;
    }
    // Accepted, or Qt would go on to offer it to the control around the one under the pointer.
    event->accept();
    return true;
}

} // namespace qb

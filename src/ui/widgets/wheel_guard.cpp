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

QWidget* WheelGuard::valueControlOf(QWidget* widget)
{
    // A drop-down's open list is a window of its own, inside the drop-down: its wheel scrolls it.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w))) {
            return w;
        }
    }
    return nullptr;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) {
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

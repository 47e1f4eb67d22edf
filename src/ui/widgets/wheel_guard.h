#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace qb {

// Qt's drop-downs, spin boxes and sliders take the mouse wheel without having the focus, so
// scrolling a side panel or a dialog past one of them would step its value, and the inspector
// saves each step. Installed on the application, it sends a wheel over such a control without
// focus to the scrolling area around it instead, and drops it where there is none: a value
// changes only from the user's choice.
class WheelGuard final : public QObject
{
public:
    // Installs the one guard of the application (once, however often asked).
    static void install(QApplication& app);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The control of a value that holds the widget (itself included) within its window, or null.
    static QWidget* valueControlOf(QWidget* widget);

private:
    explicit WheelGuard(QObject* parent) : QObject(parent) {}
};

} // namespace qb

#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QObject>

#include <chrono>

class QVariantAnimation;
class QWidget;

namespace qb {

// A value between 0 and 1 that moves towards its target over a fixed time on Qt's animation
// framework, repainting a widget at each step: the blend of a hover or selection colour, an
// opacity. A change of target during a run goes on from where the value is.
class Fade : public QObject
{
    Q_OBJECT
public:
    Fade(QWidget* target, std::chrono::milliseconds duration,
         const QEasingCurve& curve = QEasingCurve::Linear);

    // Moves towards 1 (on) or 0 (off); nothing happens when that is already the target.
    void setOn(bool on);
    // Sets the value at once, without animating (the first state of a view).
    void jumpTo(bool on);
    bool isOn() const { return m_on; }
    // The current value, 0 to 1, eased.
    double value() const { return m_value; }
    bool isRunning() const;

    // The colour `value` of the way from `from` to `to`, channel by channel, alpha included.
    static QColor blend(const QColor& from, const QColor& to, double value);

Q_SIGNALS:
    void changed(double value);

private:
    QWidget* m_target;
    QVariantAnimation* m_animation;
    std::chrono::milliseconds m_duration;
    bool m_on = false;
    double m_value = 0;
};

} // namespace qb

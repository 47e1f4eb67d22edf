/*
 * Runs a QVariantAnimation from the current value to 0 or 1; each animated step stores the value,
 * repaints the target and emits changed, and jumpTo does the same in one step. When given a
 * target, the Fade is that widget's QObject child, so it is deleted along with it.
 */
#include "ui/widgets/fade.h"

#include <QSignalBlocker>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qb {

Fade::Fade(QWidget* target, std::chrono::milliseconds duration, const QEasingCurve& curve)
    : QObject(target), m_target(target), m_animation(new QVariantAnimation(this)), m_duration(duration)
{
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toDouble();
        if (m_target) {
            m_target->update();
        }
        Q_EMIT changed(m_value);
    });
}

void Fade::setOn(bool on)
{
    if (on == m_on) {
        return;
    }
    m_on = on;
    const double target = on ? 1.0 : 0.0;
    m_animation->stop();
    // A reversal mid-way takes the part of the time that is left to cover.
    const double distance = std::abs(target - m_value);
    // Example: a 200 ms fade that has reached 0.3 and is turned back off covers 0.3 of the way, so
    // it runs 60 ms; a zero distance or zero duration rounds to 0 and jumps instead.
    const auto duration = static_cast<int>(std::lround(static_cast<double>(m_duration.count()) * distance));
    if (duration <= 0) {
        jumpTo(on);
        return;
    }
    {
        // A stopped animation reports its value anew when its ends change: the end of the new run,
        // which would skip the fade.
        const QSignalBlocker quiet(m_animation);
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        m_animation->setDuration(duration);
    }
    m_animation->start();
}

void Fade::jumpTo(bool on)
{
    m_animation->stop();
    m_on = on;
    m_value = on ? 1.0 : 0.0;
    if (m_target) {
        m_target->update();
    }
    Q_EMIT changed(m_value);
}

bool Fade::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QColor Fade::blend(const QColor& from, const QColor& to, double value)
{
    // Values outside 0 to 1 are clamped, so 1.5 gives `to`. Example: half way from black to opaque
    // white gives 0.5 in each colour channel.
    const double t = std::clamp(value, 0.0, 1.0);
    const auto mix = [t](double a, double b) {
        return a + (b - a) * t;
    };
    QColor result;
    result.setRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                   static_cast<float>(mix(from.greenF(), to.greenF())),
                   static_cast<float>(mix(from.blueF(), to.blueF())),
                   static_cast<float>(mix(from.alphaF(), to.alphaF())));
    return result;
}

} // namespace qb

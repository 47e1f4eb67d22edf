/*
 * Draws a 270-degree arc, redrawn on each step of an endless animation that runs only while the
 * widget is shown.
 */
#include "ui/widgets/spinner.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace qb {

Spinner::Spinner(QWidget* parent, int size, int stroke, ColorRole colour)
    : QWidget(parent), m_stroke(stroke), m_colour(colour)
{
    setObjectName(QStringLiteral("loadingSpinner"));
    setFixedSize(size, size);
    m_turn = new QVariantAnimation(this);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    // One full turn each second, repeated until hideEvent stops it.
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Spinner::showEvent(QShowEvent*)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent*)
{
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(themeColor(m_colour), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt measures arcs in sixteenths of a degree and counts positive angles counterclockwise, so
    // the negated value turns the arc clockwise.
    const int start = static_cast<int>(-m_turn->currentValue().toDouble() * 16);
    // Inset by a stroke so the pen's width stays inside the widget.
    p.drawArc(rect().adjusted(m_stroke, m_stroke, -m_stroke, -m_stroke), start, 270 * 16);
}

} // namespace qb

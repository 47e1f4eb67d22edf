/*
 * Keeps m_full as the whole text and shows an elided copy as QLabel's text, eliding again on every
 * resize and text change. Both size hints are worked out from m_full plus chrome(), the space
 * QLabel adds around whatever text it currently shows.
 */
#include "ui/widgets/elided_label.h"

#include <QResizeEvent>

#include <algorithm>

namespace qb {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Preferred horizontally lets the layout shrink the label down to its minimumSizeHint.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    // One line: a line break or tab in the text would make the label taller or uneven.
    QString line = text;
    for (QChar& c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    // An unchanged text keeps its elision and geometry as they are.
    if (line == m_full) {
        return;
    }
    m_full = line;
    elide();
    updateGeometry();
}

int ElidedLabel::chrome() const
{
    return std::max(0, QLabel::sizeHint().width() - fontMetrics().horizontalAdvance(text()));
}

QSize ElidedLabel::sizeHint() const
{
    const QSize shown = QLabel::sizeHint();
    return {chrome() + fontMetrics().horizontalAdvance(m_full), shown.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const int ellipsis = chrome() + fontMetrics().horizontalAdvance(QChar(0x2026));
    // Capped by sizeHint: a text narrower than an ellipsis, such as a single letter, asks for no
    // more than its own width.
    return {std::min(ellipsis, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const int room = width() - chrome();
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(room, 0));
    if (shown != text()) {
        setText(shown);
    }
}

} // namespace qb

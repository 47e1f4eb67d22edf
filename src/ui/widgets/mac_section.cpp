/*
 * Builds the grouped look of the side panels. A section stacks a header row (an optional tinted
 * icon, a wrapping title and an optional trailing view) above a rounded box that holds the
 * children in a column. A button row splits its width equally among its children, a divider paints
 * a one-pixel line, and a caption is small wrapping grey text. The two style-sheet functions
 * return sheet text with theme colours or sizes filled in, for callers to install on containers.
 * Colours are read from theme roles, at construction for the text and at paint time for the box
 * and the divider.
 */
#include "ui/widgets/mac_section.h"

#include "ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

// Colours all three text roles, so the widget uses the colour whichever of these roles its style
// draws text with.
void setAllTextColors(QWidget* widget, QColor color)
{
    QPalette p = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, color);
    widget->setPalette(p);
}

// An icon drawn as a single-colour glyph.
class TintedIcon : public QWidget
{
public:
    TintedIcon(const QIcon& icon, int size, QColor color, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The pixmap is asked for at the widget's device pixel ratio so the glyph stays sharp on
        // dense screens; an icon without an image paints nothing.
        QPixmap pixmap = m_icon.pixmap(size(), devicePixelRatioF());
        if (pixmap.isNull())
            return;
        {
            // The inner block ends this painter before the pixmap is drawn onto the widget.
            QPainter tint(&pixmap);
            // SourceIn keeps each pixel's alpha and replaces its colour, so every opaque pixel of
            // the icon becomes m_color while transparent ones stay clear.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRect(QPoint(0, 0), pixmap.size()), m_color);
        }
        QPainter painter(this);
        painter.drawPixmap(rect(), pixmap);
    }

private:
    QIcon m_icon;
    QColor m_color;
};

// A plain rounded fill with a 10-pixel radius and no border; its colour is read on every paint.
class SectionBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColor(ColorRole::sectionBox));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

QString macButtonStyle()
{
    // Hover and press darken the face slightly, as the design system's overlays do.
    return QStringLiteral(R"(QPushButton, QToolButton {
    background-color: %1;
    color: %2;
    border: none;
    border-radius: 6px;
    padding: 6px 8px;
    min-height: 18px;
    font-size: 12px;
    font-weight: normal;
}
QPushButton:hover, QToolButton:hover {
    background-color: %3;
}
QPushButton:pressed, QToolButton:pressed {
    background-color: %4;
}
QPushButton:disabled, QToolButton:disabled {
    background-color: %5;
    color: %6;
}
)")
        .arg(themeCss(ColorRole::sectionButton), themeCss(ColorRole::sectionButtonText),
             themeCss(ColorRole::sectionButtonHovered), themeCss(ColorRole::sectionButtonPressed),
             themeCss(ColorRole::sectionButtonDisabled), themeCss(ColorRole::sectionButtonDisabledText));
}

// The first arg fills both %1 markers and the second fills both %2, so QSize(20, 12) pins the
// width to 20px and the height to 12px.
QString macBareButtonStyle(QSize size)
{
    // The style sheet's sizes win over a fixed size set in code, so the size is written here too.
    return QStringLiteral("QPushButton, QToolButton { background: transparent; border: none; padding: 0px; "
                          "min-width: %1px; max-width: %1px; min-height: %2px; max-height: %2px; }")
        .arg(size.width())
        .arg(size.height());
}

MacSection::MacSection(const QString& title, const QList<QWidget*>& children, const QIcon& icon,
                       QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    // No margins or spacing, so the header sits directly on the box; the header's own 6-pixel
    // bottom margin makes the gap.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("macSectionHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(2, 0, 2, 6);
    headerRow->setSpacing(0);
    // The icon and its 6-pixel gap are added only for a non-null icon, so an untitled icon slot
    // takes no room.
    if (!icon.isNull()) {
        auto* iconView = new TintedIcon(icon, 15, themeColor(ColorRole::sectionIcon), header);
        iconView->setObjectName(QStringLiteral("macSectionIcon"));
        headerRow->addWidget(iconView);
        headerRow->addSpacing(6);
    }
    auto* titleLabel = new QLabel(title, header);
    // Plain text, so markup characters in a title show as typed.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("macSectionTitle"));
    titleLabel->setFont(pixelFont(13.5, QFont::Medium));
    // A long title wraps instead of widening the panel.
    titleLabel->setWordWrap(true);
    setAllTextColors(titleLabel, themeColor(ColorRole::sectionTitle));
    // Stretch 1 gives the title all leftover width and pushes the trailing view to the right edge.
    headerRow->addWidget(titleLabel, 1);
    if (trailing) {
        // The trailing view's default text style. A style sheet, because style sheets (the
        // application has one) stop fonts and palettes from reaching child widgets; a label's own
        // style sheet still wins.
        auto* holder = new QWidget(header);
        holder->setObjectName(QStringLiteral("macSectionTrailing"));
        holder->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; }")
                                  .arg(themeCss(ColorRole::sectionSecondaryText)));
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(trailing);
        headerRow->addWidget(holder);
    }
    column->addWidget(header);

    auto* box = new SectionBox(this);
    box->setObjectName(QStringLiteral("macSectionBox"));
    auto* boxColumn = new QVBoxLayout(box);
    // 12 pixels of padding on every side; zero spacing leaves any gaps between children to the
    // children themselves.
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(0);
    for (QWidget* child : children) {
        // No alignment lets the layout stretch an expanding child across the box; AlignLeft keeps
        // any other child at its hinted width.
        const bool fills = child->sizePolicy().expandingDirections() & Qt::Horizontal;
        boxColumn->addWidget(child, 0, fills ? Qt::Alignment() : Qt::AlignLeft);
    }
    column->addWidget(box);
}

MacButtonRow::MacButtonRow(const QList<QWidget*>& children, QWidget* parent) : QWidget(parent)
{
    // Expanding horizontally makes the section box stretch the row to its full width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* child : children) {
        // Equal shares whatever the children would like: their own widths do not count.
        QSizePolicy policy = child->sizePolicy();
        // Ignored with stretch 1 splits the width evenly: a 300-pixel row of three children gives
        // each (300 - 2 × 8) / 3, about 94 pixels.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        child->setSizePolicy(policy);
        row->addWidget(child, 1);
    }
}

MacDivider::MacDivider(QWidget* parent) : QWidget(parent)
{
    // 21 is 10 pixels above, the 1-pixel line, and 10 pixels below; paintEvent draws the line at y
    // = 10.
    setFixedHeight(21);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MacDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 10, width(), 1), themeColor(ColorRole::sectionDivider));
}

MacCaption::MacCaption(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(pixelFont(11));
    setAllTextColors(this, themeColor(ColorRole::sectionSecondaryText));
    setWordWrap(true);
    // Wraps at the width it is given, like running text.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace qb

/*
 * Checks the layout, fonts, colours and painting of MacSection, MacButtonRow, MacDivider and
 * MacCaption, and of the button stylesheet from macButtonStyle. Most tests build a widget and lay
 * it out at a fixed width through layOut, so a wrapping title gets the height it asks for. They
 * then find the children by object name and compare their geometry, mapped into the section or its
 * box, with exact pixel offsets. Painting is checked by grabbing the widget to an image and
 * sampling single pixels through pixel, which ignores alpha.
 */
#include "ui/widgets/mac_section.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

using qb::MacButtonRow;
using qb::MacCaption;
using qb::MacDivider;
using qb::MacSection;

namespace {

// Sets the alpha byte to full, so the sample compares equal to the opaque 0xffRRGGBB constants the
// tests expect whatever alpha the grab left there.
QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000;
}

// Converts a font's size to logical pixels so that point-sized and pixel-sized fonts can be
// compared. A pixel-sized font returns its pixel size. A point-sized one is scaled by the primary
// screen's vertical logical DPI, rounded, over 72 points per inch: for example, 10.125 pt at 96
// DPI gives 10.125 * 96 / 72 = 13.5.
double logicalPixelSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) / 72.0;
}

// A fully red 32 x 32 icon. Because the section is expected to draw icons in its own colour, a red
// pixel at the icon's centre would show the pixmap was drawn unchanged.
QIcon squareIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, 32, 32), Qt::red);
    // The painter must finish before the pixmap is wrapped in the icon, so the icon holds the
    // completed fill.
    painter.end();
    return QIcon(pixmap);
}

// Shows the widget at a width, laid out as a parent would.
void layOut(QWidget& widget, int width)
{
    // heightForWidth returns a non-positive value for widgets without height-for-width. In that
    // case the size hint's height is used. A wrapping title makes the first branch give more rows
    // than the size hint would.
    const int height = widget.heightForWidth(width);
    widget.resize(width, height > 0 ? height : widget.sizeHint().height());
    widget.show();
    // Runs the show and the posted layout requests, so child geometries are final before a test
    // reads them.
    QCoreApplication::processEvents();
}

// The widget's rectangle in the ancestor's coordinates, found by mapping its origin through each
// parent. ancestor must really be an ancestor for mapTo to apply.
QRect geometryIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

// With neither icon nor trailing view, neither child is created at all. The header layout holds
// only the title, with no placeholder items, which is why its count is 1.
TEST(MacSection, WithoutIconOrTrailingShowsOnlyTheTitleAboveTheBox)
{
    MacSection section("Layout", {new QLineEdit});
    layOut(section, 300);

    auto* header = section.findChild<QWidget*>("macSectionHeader");
    auto* title = section.findChild<QLabel*>("macSectionTitle");
    auto* box = section.findChild<QWidget*>("macSectionBox");
    ASSERT_TRUE(header && title && box);
    EXPECT_EQ(section.findChild<QWidget*>("macSectionIcon"), nullptr);
    EXPECT_EQ(section.findChild<QWidget*>("macSectionTrailing"), nullptr);
    EXPECT_EQ(header->layout()->count(), 1);
    EXPECT_EQ(title->text(), "Layout");
    EXPECT_EQ(section.title(), "Layout");

    const QRect titleRect = geometryIn(title, &section);
    const QRect boxRect = geometryIn(box, &section);
    // Two pixels are kept on each side of the title. At a width of 300 the last column it may
    // reach is 300 - 2 - 1 = 297, and the box starts 6 rows below the title's last row.
    EXPECT_EQ(titleRect.left(), 2);
    EXPECT_EQ(titleRect.right(), 300 - 2 - 1);
    EXPECT_EQ(boxRect.top(), titleRect.bottom() + 1 + 6);
    EXPECT_EQ(boxRect.left(), 0);
    EXPECT_EQ(boxRect.width(), 300);
}

// The trailing label is handed to the section, which parents it, so the test does not delete it.
TEST(MacSection, HeaderWithIconAndTrailing)
{
    auto* trailing = new QLabel("3 of 6");
    MacSection section("Quick actions", {new QLineEdit}, squareIcon(), trailing);
    layOut(section, 300);

    auto* icon = section.findChild<QWidget*>("macSectionIcon");
    auto* title = section.findChild<QLabel*>("macSectionTitle");
    ASSERT_TRUE(icon && title);
    const QRect iconRect = geometryIn(icon, &section);
    const QRect titleRect = geometryIn(title, &section);
    const QRect trailingRect = geometryIn(trailing, &section);
    // The 32 x 32 pixmap is shown at 15 x 15, 2 px in from the left, with a 6 px gap before the
    // title.
    EXPECT_EQ(iconRect.size(), QSize(15, 15));
    EXPECT_EQ(iconRect.left(), 2);
    EXPECT_EQ(titleRect.left(), iconRect.right() + 1 + 6);
    // The title takes what the trailing view leaves.
    EXPECT_EQ(trailingRect.right(), 300 - 2 - 1);
    // No gap between title and trailing view: the title's last column plus one is the trailing
    // view's first.
    EXPECT_EQ(titleRect.right() + 1, trailingRect.left());

    // The trailing view's default text: 11 px in grey.
    EXPECT_EQ(trailing->font().pixelSize(), 11);
    // The section supplies these defaults because the label was given no font or colour of its
    // own.
    EXPECT_EQ(trailing->palette().color(QPalette::WindowText).rgb(), 0xff8a8a8f);

    // The icon is drawn as a glyph in the icon colour.
    const QImage image = section.grab().toImage();
    // Sampled at the icon's centre, where the red square would be if it were drawn unchanged.
    EXPECT_EQ(pixel(image, iconRect.center().x(), iconRect.center().y()), 0xff48484a);
}

TEST(MacSection, TrailingViewKeepsWhatItSetsItself)
{
    auto* trailing = new QLabel("custom");
    trailing->setStyleSheet("font-size: 15px; color: #ff0000;");
    // An empty child list and a null icon are both accepted.
    MacSection section("Title", {}, QIcon(), trailing);
    layOut(section, 200);
    // The label's stylesheet wins over the section's default: 15 px and its own colour, not 11 px
    // and grey.
    EXPECT_EQ(trailing->font().pixelSize(), 15);
    EXPECT_EQ(trailing->palette().color(QPalette::WindowText).rgb(), 0xffff0000);
}

TEST(MacSection, LongTitleWrapsWithinTheWidth)
{
    MacSection section("A title far too long to fit on one line of a narrow side panel", {new QLineEdit});
    layOut(section, 200);
    auto* title = section.findChild<QLabel*>("macSectionTitle");
    ASSERT_TRUE(title);
    // 200 - 4 leaves the 2 px margin on each side. A height above 1.5 lines means the title
    // wrapped to at least two lines, and the section's width stays 200, so wrapping never widens
    // it.
    EXPECT_LE(title->width(), 200 - 4);
    EXPECT_GT(title->height(), QFontMetrics(title->font()).height() * 1.5);
    EXPECT_EQ(section.width(), 200);
}

TEST(MacSection, TitleFontAndColour)
{
    MacSection section("Backups", {});
    auto* title = section.findChild<QLabel*>("macSectionTitle");
    ASSERT_TRUE(title);
    // logicalPixelSize makes this hold whether the title's font is set in points or pixels. The
    // section is never shown, so font and palette must already be set by construction.
    EXPECT_NEAR(logicalPixelSize(title->font()), 13.5, 0.01);
    EXPECT_EQ(title->font().weight(), QFont::Medium);
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgb(), 0xff1d1d1f);
}

TEST(MacSection, BoxPadsAndStacksChildrenLeftAligned)
{
    auto* button = new QPushButton("Back up now");
    auto* field = new QLineEdit;
    auto* caption = new MacCaption("Snapshots are kept for 30 days.");
    MacSection section("Backups", {button, field, caption});
    layOut(section, 320);

    auto* box = section.findChild<QWidget*>("macSectionBox");
    ASSERT_TRUE(box);
    const QRect buttonRect = geometryIn(button, box);
    const QRect fieldRect = geometryIn(field, box);
    const QRect captionRect = geometryIn(caption, box);
    // The box pads its children by 12 px on every side. The field and caption are 320 - 24 = 296
    // wide, each child starts right below the previous one with no spacing, and 12 rows remain
    // under the caption.
    EXPECT_EQ(buttonRect.topLeft(), QPoint(12, 12));
    // A button keeps its own width; a field and running text fill the box.
    EXPECT_EQ(buttonRect.width(), button->sizeHint().width());
    EXPECT_EQ(fieldRect.left(), 12);
    EXPECT_EQ(fieldRect.width(), 320 - 24);
    EXPECT_EQ(captionRect.width(), 320 - 24);
    EXPECT_EQ(fieldRect.top(), buttonRect.bottom() + 1);
    EXPECT_EQ(captionRect.top(), fieldRect.bottom() + 1);
    EXPECT_EQ(box->height() - captionRect.bottom() - 1, 12);

    const QImage image = box->grab().toImage();
    // Both samples lie inside the 12 px padding, so they see the box fill and not a child.
    EXPECT_EQ(pixel(image, 4, box->height() / 2), 0xfff4f4f6);
    EXPECT_EQ(pixel(image, box->width() - 4, 4), 0xfff4f4f6);
    // Rounded corners: the very corner pixel is not the box colour.
    EXPECT_NE(pixel(image, 0, 0), 0xfff4f4f6);
}

TEST(MacButtonRow, ChildrenShareTheWidthEqually)
{
    struct Case
    {
        int children;
        int width;
        QList<int> lefts;
        int childWidth;
    };
    // With an 8 px gap between children: (308 - 8) / 2 = 150 with the second child at 158, and
    // (316 - 16) / 3 = 100 with lefts 0, 108 and 216.
    const Case cases[] = {
        {1, 300, {0}, 300},
        {2, 308, {0, 158}, 150},
        {3, 316, {0, 108, 216}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        QList<QWidget*> buttons;
        // Labels of very different lengths must not change the shares.
        for (int i = 0; i < c.children; ++i)
            buttons.append(new QPushButton(i == 0 ? "Restore from a snapshot" : "OK"));
        MacButtonRow row(buttons);
        // The row is never shown, so its layout is activated by hand to give the children
        // geometry.
        row.resize(c.width, row.sizeHint().height());
        row.layout()->activate();
        for (int i = 0; i < c.children; ++i) {
            EXPECT_EQ(buttons[i]->x(), c.lefts[i]) << "child " << i;
            EXPECT_EQ(buttons[i]->width(), c.childWidth) << "child " << i;
        }
    }
}

TEST(MacButtonRow, FillsTheSectionBox)
{
    auto* row = new MacButtonRow({new QPushButton("A"), new QPushButton("B")});
    MacSection section("Buttons", {row});
    layOut(section, 300);
    // Inside a section the row spans the box's inner width, 300 minus 12 px padding on each side.
    EXPECT_EQ(row->width(), 300 - 24);
}

TEST(MacDivider, OneGreyLineWithTenPixelsAroundIt)
{
    MacDivider divider;
    divider.resize(100, divider.sizeHint().height());
    // 21 rows: ten above the line, the line itself at row 10, and ten below, which is why rows 9
    // and 11 must differ from it.
    EXPECT_EQ(divider.height(), 21);
    EXPECT_TRUE(divider.sizePolicy().expandingDirections() & Qt::Horizontal);
    const QImage image = divider.grab().toImage();
    for (int x : {0, 50, 99})
        EXPECT_EQ(pixel(image, x, 10), MacDivider::kColor);
    EXPECT_NE(pixel(image, 50, 9), MacDivider::kColor);
    EXPECT_NE(pixel(image, 50, 11), MacDivider::kColor);
}

TEST(MacCaption, SmallGreyWrappingText)
{
    MacCaption caption("Shown beside the setting.");
    EXPECT_EQ(caption.text(), "Shown beside the setting.");
    EXPECT_EQ(caption.font().pixelSize(), 11);
    EXPECT_EQ(caption.palette().color(QPalette::WindowText).rgb(), 0xff8a8a8f);
    // Word wrap lets long captions grow in height inside a box of fixed width.
    EXPECT_TRUE(caption.wordWrap());
}

TEST(MacButtonStyle, FilledQuietButtons)
{
    QWidget container;
    // A stylesheet set on the container also styles the buttons placed inside it.
    container.setStyleSheet(qb::macButtonStyle());
    auto* layout = new QHBoxLayout(&container);
    auto* enabled = new QPushButton("Import");
    auto* disabled = new QPushButton("Export");
    disabled->setEnabled(false);
    layout->addWidget(enabled);
    layout->addWidget(disabled);
    // Polishing applies the stylesheet's font and palette, so they can be read before anything is
    // shown.
    container.ensurePolished();
    enabled->ensurePolished();
    disabled->ensurePolished();

    EXPECT_EQ(enabled->font().pixelSize(), 12);
    EXPECT_EQ(enabled->font().weight(), QFont::Normal);
    EXPECT_EQ(enabled->sizeHint().height(), 30);
    EXPECT_EQ(enabled->palette().color(QPalette::ButtonText).rgb(), 0xff1d1d1f);
    EXPECT_EQ(disabled->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb(), 0xffb1b1b7);

    struct Case
    {
        QPushButton* button;
        QRgb face;
    };
    container.show();
    QCoreApplication::processEvents();
    const QImage image = container.grab().toImage();
    // Points 3 px in from the left edge and 2 px down from the top lie on the flat face inside the
    // rounded corners. The disabled face has a colour distinct from the enabled one.
    for (const Case& c : {Case{enabled, 0xffe6e6ea}, Case{disabled, 0xffededf0}}) {
        const QRect r = c.button->geometry();
        EXPECT_EQ(pixel(image, r.left() + 3, r.center().y()), c.face);
        EXPECT_EQ(pixel(image, r.center().x(), r.top() + 2), c.face);
        // Corners of radius 6.
        EXPECT_NE(pixel(image, r.left(), r.top()), c.face);
    }

    // Text 12 px, padding 8 at the sides: a wide label sets the button's width.
    QFont font = enabled->font();
    const int textWidth = QFontMetrics(font).horizontalAdvance("Import");
    // 16 is 8 px of padding on each side of the text.
    EXPECT_GE(enabled->sizeHint().width(), textWidth + 16);
}

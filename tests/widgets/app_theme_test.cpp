/*
 * Checks the application theme from buildAppTheme: its colour scheme from a fixed seed, the
 * palette and style it installs, and how menus, switches and grouped sections look once it is
 * applied. The fixture saves the application's style name, palette and style sheet, applies the
 * theme, and puts all three back in its destructor. Tests that only inspect a built theme use
 * plain TEST and leave the application untouched. Drawn results are checked by grabbing a widget
 * into an image and reading single pixels at fixed positions.
 */
#include "ui/theme/app_style.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/mac_section.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using qb::AppTheme;

namespace {

// Installs the theme for one test and puts the application's look back afterwards, so that other
// widget tests see the toolkit's defaults.
class AppThemeTest : public ::testing::Test
{
protected:
    // The application's current look is saved in the initializer list, before apply in the body
    // changes it.
    AppThemeTest()
        : m_styleName(QApplication::style()->name()), m_palette(QApplication::palette()),
          m_styleSheet(qApp->styleSheet())
    {
        theme.apply(*qApp);
    }
    ~AppThemeTest() override
    {
        qApp->setStyleSheet(m_styleSheet);
        // The style is restored by making a new one from the saved name with QStyleFactory.
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QApplication::setPalette(m_palette);
    }

    // A separately built theme that tests compare drawn colours and palette roles against.
    const AppTheme theme = qb::buildAppTheme();

private:
    QString m_styleName;
    QPalette m_palette;
    QString m_styleSheet;
};

// Sets the alpha byte to opaque so comparisons with opaque colours ignore the grabbed image's
// transparency.
QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000;
}

} // namespace

// The scheme must equal the one derived from the seed, the switch track uses the primary colour
// when on, and the menu fonts are Segoe UI followed by the system's general font.
TEST(AppThemeBuild, SchemeFromTheSeedAndSwitchColours)
{
    const AppTheme theme = qb::buildAppTheme();
    const qb::color::ColorScheme expected = qb::color::fidelityScheme(0xff2f7cf6);
    // Every role, as the theme holds the scheme written out rather than computed.
    EXPECT_TRUE(theme.colors == expected);
    EXPECT_EQ(theme.switches.thumb, QColor(0xffffffff));
    EXPECT_EQ(theme.switches.trackOn, QColor(expected.primary));
    EXPECT_EQ(theme.switches.trackOff, QColor(0xffd5d5da));

    // A non-empty family keeps the expected font list from passing with an empty entry.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_FALSE(system.isEmpty());
    EXPECT_EQ(theme.menuFontFamilies, QStringList({"Segoe UI", system}));
}

// Each listed role in the Active group must carry the matching scheme colour.
TEST_F(AppThemeTest, PaletteCarriesTheScheme)
{
    const QPalette p = QApplication::palette();
    const struct
    {
        QPalette::ColorRole role;
        QRgb expected;
    } cases[] = {
        {QPalette::Window, theme.colors.surface},
        {QPalette::WindowText, theme.colors.onSurface},
        {QPalette::Base, theme.colors.surfaceContainerLowest},
        {QPalette::Text, theme.colors.onSurface},
        {QPalette::Highlight, theme.colors.primary},
        {QPalette::HighlightedText, theme.colors.onPrimary},
        {QPalette::Link, theme.colors.primary},
        {QPalette::ToolTipBase, theme.colors.inverseSurface},
        {QPalette::ToolTipText, theme.colors.inverseOnSurface},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.color(QPalette::Active, c.role).rgba(), c.expected) << "role " << c.role;
    // Base maps to surfaceContainerLowest, so this also requires that colour to be opaque white.
    EXPECT_EQ(p.color(QPalette::Base).rgba(), 0xffffffff);
    // Disabled text is drawn at less than half opacity.
    EXPECT_LT(p.color(QPalette::Disabled, QPalette::Text).alphaF(), 0.5);
}

// Menus have a translucent background so rounded corners show through, a 13-pixel normal-weight
// font, entries 37 to 39 pixels tall, and 5 pixels from each edge to the outermost entries.
TEST_F(AppThemeTest, MenusAreWhiteRoundedWithTallEntries)
{
    QMenu menu;
    menu.addAction("Add button");
    menu.addAction("Edit text")->setEnabled(false);
    menu.ensurePolished();

    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(menu.font().pixelSize(), 13);
    // Segoe UI where it is installed, the system's font where not.
    const bool hasSegoe = QFontDatabase::families().contains("Segoe UI", Qt::CaseInsensitive);
    // Both sides go through QFontInfo, so the comparison uses the family actually resolved on this
    // machine.
    const QFont expected(hasSegoe ? QString("Segoe UI")
                                  : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(QFontInfo(menu.font()).family(), QFontInfo(expected).family());
    EXPECT_EQ(menu.font().weight(), QFont::Normal);

    const QList<QAction*> actions = menu.actions();
    const QRect first = menu.actionGeometry(actions[0]);
    const QRect second = menu.actionGeometry(actions[1]);
    // A range instead of one height leaves room for font metrics that differ between systems.
    EXPECT_GE(first.height(), 37);
    EXPECT_LE(first.height(), 39);
    // 1-pixel edge, then 4 pixels of space above the first entry and below the last.
    EXPECT_EQ(first.top(), 5);
    // bottom() is inclusive, hence the - 1: what is left below the last entry is 5 pixels, the
    // 1-pixel edge plus 4 of space.
    EXPECT_EQ(menu.sizeHint().height() - second.bottom() - 1, 5);

    menu.resize(menu.sizeHint());
    // Pixels at y 3 and near the right edge are checked as white; the corner check that follows
    // uses image.pixel directly, so a transparent corner differs from opaque white.
    const QImage image = menu.grab().toImage();
    EXPECT_EQ(pixel(image, image.width() / 2, 3), 0xffffffff);
    EXPECT_EQ(pixel(image, image.width() - 4, first.center().y()), 0xffffffff);
    // The corners are cut away.
    EXPECT_NE(image.pixel(0, 0), 0xffffffff);
}

// A check box turned into a switch is at least the track's size and draws the thumb on the side of
// its state, with the track in the on or off colour.
TEST_F(AppThemeTest, SwitchesDrawTrackAndThumb)
{
    QCheckBox box;
    qb::makeSwitch(&box);
    box.resize(box.sizeHint());
    // The size hint has to hold the whole track, or the grab would clip it.
    EXPECT_GE(box.sizeHint().width(), qb::AppStyle::kTrackWidth);
    EXPECT_GE(box.sizeHint().height(), qb::AppStyle::kTrackHeight);

    struct Case
    {
        bool checked;
        QPoint thumbCentre;
        QPoint trackOnly;
        QColor track;
    };
    // Unchecked, the thumb is at x 16 and the track shows alone at x 40; checked, the thumb moves
    // to x 36 and x 12 shows the track.
    const Case cases[] = {
        {false, {16, 16}, {40, 16}, theme.switches.trackOff},
        {true, {36, 16}, {12, 16}, theme.switches.trackOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        box.setChecked(c.checked);
        const QImage image = box.grab().toImage();
        // The track is centred vertically in the box, so sample positions are offset by the space
        // above it.
        const int top = (box.height() - qb::AppStyle::kTrackHeight) / 2;
        EXPECT_EQ(pixel(image, c.thumbCentre.x(), top + c.thumbCentre.y()), 0xffffffff);
        EXPECT_EQ(pixel(image, c.trackOnly.x(), top + c.trackOnly.y()), c.track.rgb());
    }

    // A scaled switch shrinks track and thumb alike: the footer's is drawn at 0.6.
    QCheckBox small;
    qb::makeSwitch(&small, 0.6);
    small.resize(small.sizeHint());
    EXPECT_LT(small.sizeHint().height(), qb::AppStyle::kTrackHeight);
    EXPECT_GE(small.sizeHint().width(), 31);
    small.setChecked(true);
    const QImage image = small.grab().toImage();
    // Sample positions for the 0.6 switch are centred in a 19-pixel band; x 40 lies past the
    // narrower track and must not show the on colour.
    const int top = (small.height() - 19) / 2;
    EXPECT_EQ(pixel(image, 22, top + 10), 0xffffffff);
    EXPECT_EQ(pixel(image, 7, top + 10), theme.switches.trackOn.rgb());
    EXPECT_NE(pixel(image, 40, top + 10), theme.switches.trackOn.rgb());

    // An unmarked check box keeps the ordinary indicator.
    QCheckBox plain;
    EXPECT_LT(plain.sizeHint().height(), qb::AppStyle::kTrackHeight);
}

// Style sheets stop palettes and fonts from reaching child widgets, so the grouped sections must
// keep their colours and sizes under the application's sheet and a panel's button sheet.
TEST_F(AppThemeTest, SectionsKeepTheirLookUnderTheTheme)
{
    QWidget panel;
    // The button sheet on the panel puts the section's children under it as well as under the
    // application's sheet.
    panel.setStyleSheet(qb::macButtonStyle());
    auto* layout = new QVBoxLayout(&panel);
    auto* trailing = new QLabel("Every day");
    auto* caption = new qb::MacCaption("Kept for 30 days.");
    auto* button = new QPushButton("Back up now");
    layout->addWidget(new qb::MacSection("Backups", {button, caption}, QIcon(), trailing));
    panel.show();
    // One pass of the event loop lets the shown widgets be polished before their fonts and
    // palettes are read.
    QCoreApplication::processEvents();

    auto* title = panel.findChild<QLabel*>("macSectionTitle");
    ASSERT_TRUE(title);
    // Title, trailing label, caption and button must keep their own weights, sizes and text
    // colours under both sheets.
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgb(), 0xff1d1d1f);
    EXPECT_EQ(title->font().weight(), QFont::Medium);
    EXPECT_EQ(trailing->font().pixelSize(), 11);
    EXPECT_EQ(trailing->palette().color(QPalette::WindowText).rgb(), 0xff8a8a8f);
    EXPECT_EQ(caption->font().pixelSize(), 11);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText).rgb(), 0xff8a8a8f);
    EXPECT_EQ(button->font().pixelSize(), 12);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText).rgb(), 0xff1d1d1f);
}

// A role left out of the table would be drawn transparent black without a word.
TEST(AppThemeColors, EveryRoleHasAColour)
{
    const AppTheme theme = qb::buildAppTheme();
    // Walks every role index below kColorRoleCount: each entry comes from the scheme or has a
    // fixed colour with some alpha, its opacity is in (0, 1], and the resolved colour is not fully
    // transparent.
    for (std::size_t i = 0; i < qb::kColorRoleCount; ++i) {
        SCOPED_TRACE(i);
        const auto role = static_cast<qb::ColorRole>(i);
        const qb::RoleColor entry = qb::roleColor(role);
        EXPECT_TRUE(entry.scheme || qAlpha(entry.argb) > 0);
        EXPECT_GT(entry.opacity, 0);
        EXPECT_LE(entry.opacity, 1);
        EXPECT_GT(theme.color(role).alpha(), 0);
    }
    // Some roles repeat others: the switch's on track is the scheme's primary, and the marquee
    // fill has the selection's RGB.
    EXPECT_EQ(theme.color(qb::ColorRole::switchTrackOn).rgba(), theme.colors.primary);
    EXPECT_EQ(theme.color(qb::ColorRole::marqueeFill).rgb(), theme.color(qb::ColorRole::selection).rgb());
}

// blend moves each channel, alpha included, in a straight line by t; for example, white towards
// (0, 0, 1, 0.5) at 0.5 gives (0.5, 0.5, 1, 0.75).
TEST(AppThemeColors, BlendMovesEveryChannelIncludingOpacity)
{
    const QColor clear = QColor::fromRgbF(0, 0, 0, 0);
    const QColor white = QColor::fromRgbF(1, 1, 1, 1);
    const struct
    {
        QColor from;
        QColor to;
        double t;
        QColor expected;
    } cases[] = {
        {clear, white, 0, clear},
        {clear, white, 1, white},
        {clear, white, 0.5, QColor::fromRgbF(0.5, 0.5, 0.5, 0.5)},
        {QColor::fromRgbF(1, 0, 0, 1), white, 0.25, QColor::fromRgbF(1, 0.25, 0.25, 1)},
        {white, QColor::fromRgbF(0, 0, 1, 0.5), 0.5, QColor::fromRgbF(0.5, 0.5, 1, 0.75)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // Compared as packed ARGB, so a wrong alpha fails like a wrong colour.
        EXPECT_EQ(qb::blend(c.from, c.to, c.t).rgba(), c.expected.rgba());
    }
}

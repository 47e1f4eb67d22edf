#include "ui/theme/app_theme.h"

#include "ui/theme/app_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qb {

namespace {

// The style sheet names both and the font match takes the first one installed: asking the font
// database which families exist would make it read every installed font before the first window.
QStringList menuFontFamilies()
{
    return {QStringLiteral("Segoe UI"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
}

// "A", "B": each family quoted, as a style sheet lists them.
QString cssFamilies(const QStringList& families)
{
    QStringList quoted;
    for (const QString& family : families) {
        quoted.append(QLatin1Char('"') + family + QLatin1Char('"'));
    }
    return quoted.join(QStringLiteral(", "));
}

// fidelityScheme(AppTheme::kSeed), written out: computing it takes a few milliseconds of
// floating-point work (thousands of pow calls) before the first frame, for a result that never
// changes. The theme test compares every role with the computed scheme.
constexpr color::ColorScheme kSeedScheme{
    .primary = 0xff0057bf,
    .onPrimary = 0xffffffff,
    .primaryContainer = 0xff1970e9,
    .onPrimaryContainer = 0xffffffff,
    .inversePrimary = 0xffaec6ff,
    .secondary = 0xff475e8e,
    .onSecondary = 0xffffffff,
    .secondaryContainer = 0xffafc6fd,
    .onSecondaryContainer = 0xff1c3563,
    .tertiary = 0xff984300,
    .onTertiary = 0xffffffff,
    .tertiaryContainer = 0xffbe5600,
    .onTertiaryContainer = 0xffffffff,
    .error = 0xffba1a1a,
    .onError = 0xffffffff,
    .errorContainer = 0xffffdad6,
    .onErrorContainer = 0xff410002,
    .background = 0xfffaf9ff,
    .onBackground = 0xff191b23,
    .surface = 0xfffaf9ff,
    .surfaceDim = 0xffd8d9e4,
    .surfaceBright = 0xfffaf9ff,
    .surfaceContainerLowest = 0xffffffff,
    .surfaceContainerLow = 0xfff2f3fe,
    .surfaceContainer = 0xffecedf8,
    .surfaceContainerHigh = 0xffe6e7f2,
    .surfaceContainerHighest = 0xffe1e2ec,
    .onSurface = 0xff191b23,
    .surfaceVariant = 0xffdee2f3,
    .onSurfaceVariant = 0xff424754,
    .inverseSurface = 0xff2d3038,
    .inverseOnSurface = 0xffeff0fb,
    .outline = 0xff727785,
    .outlineVariant = 0xffc2c6d6,
    .shadow = 0xff000000,
    .scrim = 0xff000000,
    .surfaceTint = 0xff005ac4,
};

} // namespace

AppTheme buildAppTheme()
{
    AppTheme theme;
    theme.colors = kSeedScheme;
    theme.switches = {theme.color(ColorRole::switchThumb), theme.color(ColorRole::switchTrackOn),
                      theme.color(ColorRole::switchTrackOff)};
    theme.menuFontFamilies = menuFontFamilies();
    return theme;
}

const AppTheme& appTheme()
{
    static const AppTheme theme = buildAppTheme();
    return theme;
}

QColor AppTheme::color(ColorRole role) const
{
    const RoleColor c = roleColor(role);
    QColor out = c.scheme ? QColor::fromRgba(colors.*c.scheme) : QColor::fromRgba(c.argb);
    if (c.opacity < 1)
        out.setAlphaF(static_cast<float>(c.opacity));
    return out;
}

QString AppTheme::css(ColorRole role) const
{
    return cssColor(color(role));
}

QString cssColor(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    // Style sheets read the opacity of rgba() as a fraction and truncate it to 0..255, so the
    // fraction is written in full.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QColor blend(const QColor& from, const QColor& to, double t)
{
    auto mix = [t](double a, double b) {
        return float(a + (b - a) * t);
    };
    QColor out;
    out.setRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                mix(from.alphaF(), to.alphaF()));
    return out;
}

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QPalette AppTheme::palette() const
{
    const color::ColorScheme& c = colors;
    QPalette p;
    p.setColor(QPalette::Window, QColor(c.surface));
    p.setColor(QPalette::WindowText, QColor(c.onSurface));
    p.setColor(QPalette::Base, QColor(c.surfaceContainerLowest));
    p.setColor(QPalette::AlternateBase, QColor(c.surfaceContainerLow));
    p.setColor(QPalette::Text, QColor(c.onSurface));
    p.setColor(QPalette::PlaceholderText, QColor(c.onSurfaceVariant));
    p.setColor(QPalette::Button, QColor(c.surfaceContainerLow));
    p.setColor(QPalette::ButtonText, QColor(c.primary));
    p.setColor(QPalette::BrightText, QColor(c.onPrimary));
    p.setColor(QPalette::Highlight, QColor(c.primary));
    p.setColor(QPalette::HighlightedText, QColor(c.onPrimary));
    p.setColor(QPalette::Link, QColor(c.primary));
    p.setColor(QPalette::LinkVisited, QColor(c.primary));
    p.setColor(QPalette::ToolTipBase, QColor(c.inverseSurface));
    p.setColor(QPalette::ToolTipText, QColor(c.inverseOnSurface));
    p.setColor(QPalette::Light, QColor(c.surfaceContainerLowest));
    p.setColor(QPalette::Midlight, QColor(c.surfaceContainerHigh));
    p.setColor(QPalette::Mid, QColor(c.outlineVariant));
    p.setColor(QPalette::Dark, QColor(c.outline));
    p.setColor(QPalette::Shadow, QColor(c.shadow));
    // Disabled content is the on-surface colour faded, as the design system fades it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withAlpha(QColor(c.onSurface), 0.38));
    // Faces are given already mixed over the surface: Qt's own buttons (those of its file and colour
    // dialogs) shade an opaque copy of the face colour, which drew a see-through face as a dark box.
    p.setColor(QPalette::Disabled, QPalette::Button, blend(QColor(c.surface), QColor(c.onSurface), 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, blend(QColor(c.surface), QColor(c.onSurface), 0.12));
    return p;
}

QString AppTheme::styleSheet() const
{
    return QStringLiteral(R"(QMenu {
    background-color: %6;
    border: 1px solid %7;
    border-radius: 8px;
    padding: 4px 0px;
    font-family: %1;
    font-size: 13px;
    font-weight: normal;
}
QMenu::item {
    color: %2;
    background-color: transparent;
    padding: 0px 12px;
    min-height: 37px;
}
QMenu::item:selected {
    background-color: %3;
}
QMenu::item:disabled {
    color: %4;
}
QMenu::separator {
    height: 1px;
    background-color: %5;
    margin: 8px 0px;
}
)")
        .arg(cssFamilies(menuFontFamilies), css(ColorRole::menuText), css(ColorRole::menuHighlight),
             css(ColorRole::menuDisabledText), css(ColorRole::menuSeparator), css(ColorRole::menu),
             css(ColorRole::menuEdge));
}

void AppTheme::apply(QApplication& app) const
{
    // The style first: installing a style replaces the palette with the style's own.
    QApplication::setStyle(new AppStyle(switches));
    QApplication::setPalette(palette());
    app.setStyleSheet(styleSheet());
}

QFont pixelFont(double pixels, QFont::Weight weight)
{
    QFont font;
    if (pixels == std::floor(pixels)) {
        font.setPixelSize(static_cast<int>(pixels));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96.0;
        font.setPointSizeF(pixels * 72.0 / dpi);
    }
    font.setWeight(weight);
    return font;
}

void makeSwitch(QCheckBox* box, double scale)
{
    box->setProperty(kSwitchProperty, true);
    box->setProperty(kSwitchScaleProperty, scale);
    box->updateGeometry();
    box->update();
}

} // namespace qb

#pragma once

#include <QFont>

#include "utils/dynamic_color.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <cstddef>

class QApplication;
class QCheckBox;

namespace qb {

// What the views paint, named by what it is for. Several roles may share a colour; a view asks for
// the role it draws, so a role can change without touching the others.
enum class ColorRole
{
    // The window, the screens, the cards, the canvas and the tab chevron's box.
    surface,
    // The rounded card's edge, the line under the tabs and the chevron box's edge.
    hairline,
    // What is selected on the canvas: a button's edge, its resize handles, the marquee's edge.
    selection,
    // The resize handles' edge, drawn over the selection colour.
    onSelection,
    // A footer icon while its side panel is open, and the loading spinner.
    activeIcon,
    // The other footer icons and the tabs' chevron.
    idleIcon,
    // The simple mode's name in the footer.
    quietText,

    // The canvas's grid lines, at the opacity the canvas gives them.
    canvasGrid,
    marqueeFill,
    // Over the canvas while a template drag hovers it.
    templateDropTint,
    // Over the canvas area while files are dragged over it, and that overlay's icon and text.
    fileDropTint,
    fileDropAccent,

    // What a button's body is lightened towards, its edge in edit mode, and the outline of a button
    // being placed.
    buttonLightening,
    buttonEditEdge,
    placingOutline,

    // Panel tabs, and the text of an empty tab bar.
    tabTitle,
    tabFill,
    tabBorder,
    tabSelectedFill,
    tabSelectedBorder,
    tabsEmptyText,

    // Notice bars: the background by kind, and the text.
    noticeSuccess,
    noticeFailure,
    noticeWarning,
    noticePlain,
    noticeText,

    // Side-panel sections. The title colour is also the dark text and icons inside a section, and
    // the secondary text is a section's trailing text, its captions and hints, and its grey icons.
    sectionTitle,
    sectionIcon,
    sectionSecondaryText,
    sectionBox,
    sectionDivider,
    sectionButton,
    sectionButtonText,
    sectionButtonHovered,
    sectionButtonPressed,
    sectionButtonDisabled,
    sectionButtonDisabledText,

    switchThumb,
    switchTrackOn,
    switchTrackOff,

    // Interactive findings: the left and right sides of the balance bars and the graded-by-side
    // table, the cards and choices of the rows with their texts, and the layer that dims the
    // findings while the review is open.
    findingsLeftSide,
    findingsLeftSideLight,
    findingsRightSide,
    findingsRightSideLight,
    findingsEmptyBar,
    findingsCardBorder,
    findingsChoiceBorder,
    findingsText,
    findingsQuietText,
    findingsDisabledIcon,
    findingsBadge,
    findingsCard,
    findingsOnAccent,
    findingsScrim,

    // Menus. Style sheets draw no shadows: a faint edge stands in for the menu's elevation. The
    // highlight is the entry under the pointer.
    menu,
    menuEdge,
    menuText,
    menuHighlight,
    menuDisabledText,
    menuSeparator,

    // The canvas menu's Delete entry, its icon and text.
    menuDanger,
    // The edit-button dialog: the chosen output type's badge and icon, the other badges and their
    // icons, the filled Save action (enabled and disabled), and the square standing in for an image
    // that cannot be shown, with its warning sign.
    badgeChosen,
    badgeChosenIcon,
    badgeIdle,
    badgeIdleIcon,
    filledAction,
    filledActionText,
    filledActionDisabled,
    filledActionDisabledText,
    missingImage,
    missingImageWarning,

    // The recovery screen: its warning icon, its explanation and the box holding the copy's path.
    // The settings panel: the chosen tab's background and text and the other tabs' text, the
    // chosen side of the layout choice with its text, the orange of a confirmation's going-ahead
    // action with its text, and the notice that the backups go to the default folder.
    recoveryIcon,
    recoveryBody,
    recoveryPathBox,
    settingsTabSelectedFill,
    settingsTabSelectedText,
    settingsTabText,
    settingsChoiceFill,
    settingsChoiceText,
    confirmAction,
    confirmActionText,
    backupFallbackNotice,
    // The panel builder: the primary colour of its selected category, toggles, overlay and icons,
    // the text on it, its muted texts, the striped rows of the variables table, and a template chip
    // without a readable colour with its dark and light label colours, and the bars of a refused
    // and of an imported dropped file.
    builderPrimary,
    builderOnPrimary,
    builderMutedText,
    builderDropTint,
    builderStripe,
    builderChipDefault,
    builderChipDarkText,
    builderChipLightText,
    builderDropRefused,
    builderDropImported,
    // The quick-actions bar: a filled slot's circle, edge, fill under the pointer and icon; an
    // empty slot's dashed circle, and under the pointer; the danger entries (Clear Slot, Empty)
    // and the picker's group headings and second lines.
    quickSlotFill,
    quickSlotBorder,
    quickSlotHovered,
    quickSlotIcon,
    quickSlotEmpty,
    quickSlotEmptyHovered,
    quickActionDanger,
    quickActionQuietText,
    // The update section: its small grey status text, the up-to-date green and the error red, the
    // light blue panel of an offered or running update with its dark blue heading and grey notes,
    // and its full-width blue action with white text.
    updateQuietText,
    updateSuccess,
    updateError,
    updatePanel,
    updatePanelText,
    updateNotes,
    updateAction,
    updateActionText,
    // The colour picker: the ring that marks the picked point on the palette and the hue bar,
    // and the thin edge that keeps it visible on light colours.
    pickerMarker,
    pickerMarkerEdge,
    // Text on the inspector's blue: the chosen half of the label's Text | Image switch.
    inspectorOnAccent,

    // A side panel's header band and its icons (its line is the hairline, its title the section
    // title); the builder header's bin while buttons are selected.
    panelHeader,
    panelHeaderIcon,
    panelHeaderDeleteArmed,
    // The inspector: icons and text of enabled destructive actions; its blue (a focused field's
    // edge, add icons, an item's drop marker) and that blue faint; the clipboard count; the light
    // blue banner over a multiple selection with its text; the bars of a size match, by outcome;
    // the green badge of the reference button; the size tiles (filled, disabled, an empty slot's
    // dashed outline); the edge of its text fields; the colour swatches' edge and the label drawn
    // on a swatch, dark or light by the swatch's brightness.
    destructiveAction,
    inspectorAccent,
    inspectorAccentFaint,
    clipboardCount,
    infoBanner,
    infoBannerText,
    matchWarning,
    matchSuccess,
    referenceBadge,
    referenceBadgeText,
    sizeTile,
    sizeTileDisabled,
    sizeTileEmptyOutline,
    fieldBorder,
    swatchBorder,
    swatchDarkText,
    swatchLightText,
    // The sections of interactive panels and the finding editor: the editor's cards, a threshold's
    // card (its border is the hairline) with its warning icon, its remove action and its stepper's
    // arrows (one that can step and one that cannot), the box of a graded response's key, and an item's drag
    // handle.
    editorCardBorder,
    editorCardBox,
    thresholdCard,
    thresholdWarning,
    removeAction,
    stepperActive,
    stepperDisabled,
    gradeKeyBox,
    dragHandle,

    count,
};

inline constexpr std::size_t kColorRoleCount = static_cast<std::size_t>(ColorRole::count);

// Where a role's colour comes from: a colour of the design (alpha included) or a role of the
// generated scheme, then optionally set to an opacity.
struct RoleColor
{
    QRgb argb = 0;
    QRgb color::ColorScheme::*scheme = nullptr;
    double opacity = 1;
};

// The one table from role to colour.
// NOLINTNEXTLINE(readability-function-size)
constexpr RoleColor roleColor(ColorRole role)
{
    constexpr auto design = [](QRgb argb, double opacity = 1) {
        return RoleColor{argb, nullptr, opacity};
    };
    constexpr auto scheme = [](QRgb color::ColorScheme::*field, double opacity = 1) {
        return RoleColor{0, field, opacity};
    };
    using S = color::ColorScheme;
    switch (role) {
    case ColorRole::surface:
        return design(0xffffffff);
    case ColorRole::hairline:
        return design(0xffe0e0e0);
    case ColorRole::selection:
        return design(0xff2196f3);
    case ColorRole::onSelection:
        return design(0xffffffff);
    case ColorRole::inspectorAccent:
    case ColorRole::activeIcon:
        return design(0xff2f7cf6);
    case ColorRole::idleIcon:
    case ColorRole::quietText:
        return design(0xff757575);
    case ColorRole::canvasGrid:
        return design(0xff9e9e9e);
    case ColorRole::marqueeFill:
        return design(0xff2196f3, 0.1);
    case ColorRole::templateDropTint:
        return design(0xff4caf50, 0.08);
    case ColorRole::fileDropTint:
        // 10 % opacity, as the 26 of 255 a style sheet makes of "10%".
        return design(0x1a2196f3);
    case ColorRole::clipboardCount:
    case ColorRole::fileDropAccent:
        return design(0xff1e88e5);
    case ColorRole::buttonLightening:
        return design(0xffffffff);
    case ColorRole::buttonEditEdge:
        // Black at 10 % opacity, 26 of 255.
        return design(0x1a000000);
    case ColorRole::placingOutline:
        return scheme(&S::primary);
    case ColorRole::tabTitle:
        return design(0xff1d1d1f);
    case ColorRole::tabFill:
        return design(0xfff4f4f6);
    case ColorRole::tabBorder:
        return design(0xffcbcbd1);
    case ColorRole::tabSelectedFill:
        return design(0xffdce7fd);
    case ColorRole::tabSelectedBorder:
        return design(0xff6e9af0);
    case ColorRole::tabsEmptyText:
        return design(0xff9e9e9e);
    case ColorRole::noticeSuccess:
        return design(0xff4caf50);
    case ColorRole::noticeFailure:
        return design(0xfff44336);
    case ColorRole::noticeWarning:
        return design(0xffff9800);
    case ColorRole::noticePlain:
        return design(0xff323232);
    case ColorRole::noticeText:
        return design(0xffffffff);
    case ColorRole::sectionTitle:
        return design(0xff1d1d1f);
    case ColorRole::sectionIcon:
        return design(0xff48484a);
    case ColorRole::sectionSecondaryText:
        return design(0xff8a8a8f);
    case ColorRole::sectionBox:
        return design(0xfff4f4f6);
    case ColorRole::sectionDivider:
        return design(0xffe2e2e6);
    case ColorRole::gradeKeyBox:
    case ColorRole::sectionButton:
        return design(0xffe6e6ea);
    case ColorRole::sectionButtonText:
        return design(0xff1d1d1f);
    case ColorRole::sectionButtonHovered:
        return design(0xffd6d6da);
    case ColorRole::sectionButtonPressed:
        return design(0xffd2d2d6);
    case ColorRole::sectionButtonDisabled:
        return design(0xffededf0);
    case ColorRole::sectionButtonDisabledText:
        return design(0xffb1b1b7);
    case ColorRole::switchThumb:
        return design(0xffffffff);
    case ColorRole::switchTrackOn:
        return scheme(&S::primary);
    case ColorRole::switchTrackOff:
        return design(0xffd5d5da);
    case ColorRole::menu:
        return design(0xffffffff);
    case ColorRole::menuEdge:
        return design(0xff000000, 0.1);
    case ColorRole::menuText:
        return scheme(&S::onSurface);
    case ColorRole::menuHighlight:
        return scheme(&S::onSurface, 0.08);
    case ColorRole::menuDisabledText:
        return scheme(&S::onSurface, 0.38);
    case ColorRole::menuSeparator:
        return scheme(&S::outlineVariant);
    case ColorRole::findingsLeftSide:
        return design(0xff1e88e5);
    case ColorRole::findingsLeftSideLight:
        return design(0xff90caf9);
    case ColorRole::findingsRightSide:
        return design(0xfffb8c00);
    case ColorRole::findingsRightSideLight:
        return design(0xffffcc80);
    case ColorRole::findingsEmptyBar:
    case ColorRole::findingsCardBorder:
        return design(0xffe0e0e0);
    case ColorRole::stepperDisabled:
    case ColorRole::findingsChoiceBorder:
    case ColorRole::findingsDisabledIcon:
        return design(0xffbdbdbd);
    case ColorRole::findingsText:
        return design(0xff212121);
    case ColorRole::findingsQuietText:
        return design(0xff757575);
    case ColorRole::findingsBadge:
        return design(0xffeeeeee);
    case ColorRole::findingsCard:
    case ColorRole::findingsOnAccent:
        return design(0xffffffff);
    case ColorRole::findingsScrim:
        return design(0xff000000, 0.4);
    case ColorRole::removeAction:
    case ColorRole::menuDanger:
        return design(0xffe53935);
    case ColorRole::badgeChosen:
        return scheme(&S::primary);
    case ColorRole::badgeChosenIcon:
        return design(0xffffffff);
    case ColorRole::badgeIdle:
        return design(0xffeeeeee);
    case ColorRole::panelHeaderIcon:
    case ColorRole::badgeIdleIcon:
        return design(0xff616161);
    case ColorRole::filledAction:
        return scheme(&S::primary);
    case ColorRole::filledActionText:
        return scheme(&S::onPrimary);
    case ColorRole::filledActionDisabled:
        return scheme(&S::onSurface, 0.12);
    case ColorRole::filledActionDisabledText:
        return scheme(&S::onSurface, 0.38);
    case ColorRole::missingImage:
        return design(0xffe0e0e0);
    case ColorRole::missingImageWarning:
        return design(0xffff9800);
    case ColorRole::matchWarning:
    case ColorRole::thresholdWarning:
    case ColorRole::recoveryIcon:
        return design(0xfff57c00);
    case ColorRole::recoveryBody:
        return design(0xff616161);
    case ColorRole::panelHeader:
    case ColorRole::recoveryPathBox:
        return design(0xfff5f5f5);
    case ColorRole::settingsTabSelectedFill:
        return design(0xffe3f2fd);
    case ColorRole::settingsTabSelectedText:
        return scheme(&S::primary);
    case ColorRole::settingsTabText:
        return design(0xff616161);
    case ColorRole::settingsChoiceFill:
        return scheme(&S::primary);
    case ColorRole::settingsChoiceText:
        return design(0xffffffff);
    case ColorRole::confirmAction:
        return design(0xffff9800);
    case ColorRole::confirmActionText:
        return design(0xffffffff);
    case ColorRole::backupFallbackNotice:
        return design(0xfff57c00);
    case ColorRole::builderPrimary:
        return scheme(&S::primary);
    case ColorRole::builderOnPrimary:
        return scheme(&S::onPrimary);
    case ColorRole::builderMutedText:
        return scheme(&S::onSurfaceVariant);
    case ColorRole::builderDropTint:
        return scheme(&S::primary, 0.08);
    case ColorRole::builderStripe:
        return scheme(&S::surfaceContainerHighest, 0.3);
    case ColorRole::builderChipDefault:
        return design(0xff2196f3);
    case ColorRole::swatchLightText:
    case ColorRole::builderChipLightText:
        return design(0xffffffff);
    case ColorRole::swatchDarkText:
    case ColorRole::stepperActive:
    case ColorRole::builderChipDarkText:
        return design(0xff000000);
    case ColorRole::builderDropRefused:
        return design(0xffd32f2f);
    case ColorRole::builderDropImported:
        return design(0xff388e3c);
    case ColorRole::quickSlotFill:
        return design(0xffffffff);
    case ColorRole::quickSlotBorder:
        return design(0xffcbcbd1);
    case ColorRole::quickSlotHovered:
        return design(0xffeaeaee);
    case ColorRole::quickSlotIcon:
        return design(0xff48484a);
    case ColorRole::quickSlotEmpty:
        return design(0xffbdbdbd);
    case ColorRole::quickSlotEmptyHovered:
        return scheme(&S::primary);
    case ColorRole::panelHeaderDeleteArmed:
    case ColorRole::quickActionDanger:
        return design(0xffef5350);
    case ColorRole::quickActionQuietText:
        return design(0xff9e9e9e);
    case ColorRole::updateQuietText:
    case ColorRole::updateNotes:
        return design(0xff757575);
    case ColorRole::updateSuccess:
        return design(0xff43a047);
    case ColorRole::updateError:
        return design(0xffe53935);
    case ColorRole::infoBanner:
    case ColorRole::updatePanel:
        return design(0xffe3f2fd);
    case ColorRole::infoBannerText:
    case ColorRole::updatePanelText:
        return design(0xff0d47a1);
    case ColorRole::updateAction:
        return design(0xff1e88e5);
    case ColorRole::updateActionText:
        return design(0xffffffff);
    case ColorRole::destructiveAction:
        return design(0xffd93025);
    case ColorRole::inspectorAccentFaint:
        return design(0x142f7cf6);
    case ColorRole::matchSuccess:
        return design(0xff388e3c);
    case ColorRole::referenceBadge:
        return design(0xffe8f5e9);
    case ColorRole::referenceBadgeText:
        return design(0xff2e7d32);
    case ColorRole::sizeTile:
        return design(0xffdcdce2);
    case ColorRole::sizeTileDisabled:
        return design(0xffececf0);
    case ColorRole::sizeTileEmptyOutline:
        return design(0xffb8b8bf);
    case ColorRole::fieldBorder:
        return design(0xffc7c7cc);
    case ColorRole::swatchBorder:
        // Black at 20 % opacity, 51 of 255.
        return design(0x33000000);
    case ColorRole::editorCardBorder:
        return design(0xffd8d8dc);
    case ColorRole::editorCardBox:
        return design(0xfff7f7f9);
    case ColorRole::thresholdCard:
        return design(0xfffafafa);
    case ColorRole::dragHandle:
        return design(0xffaeaeb2);
    case ColorRole::pickerMarker:
    case ColorRole::inspectorOnAccent:
        return design(0xffffffff);
    case ColorRole::pickerMarkerEdge:
        return design(0xff000000, 0.45);
    case ColorRole::count:
        break;
    }
    return {};
}

// A role's design colour, for the few places that need it as a constant. Roles taken from the
// scheme have none: ask the theme.
constexpr QRgb designColor(ColorRole role)
{
    return roleColor(role).argb;
}

struct SwitchColors
{
    QColor thumb;
    QColor trackOn;
    QColor trackOff;
};

// The application's look: the colour scheme generated from the brand seed, and what the views
// need from it. apply() installs it application-wide.
struct AppTheme
{
    static constexpr QRgb kSeed = 0xff2f7cf6;

    color::ColorScheme colors;
    SwitchColors switches;
    // Menu entries use Segoe UI, or the system's sans font where it is not installed.
    QStringList menuFontFamilies;

    QColor color(ColorRole role) const;
    // The role's colour as a style sheet writes it.
    QString css(ColorRole role) const;

    QPalette palette() const;
    QString styleSheet() const;
    // Installs the style (which draws switches), the palette and the style sheet.
    void apply(QApplication& app) const;
};

AppTheme buildAppTheme();

// The theme the application draws with, built once.
const AppTheme& appTheme();
inline QColor themeColor(ColorRole role)
{
    return appTheme().color(role);
}
inline QString themeCss(ColorRole role)
{
    return appTheme().css(role);
}

// The one colour blend: every channel, opacity included, moved from `from` towards `to` by t
// (0 gives from, 1 gives to).
QColor blend(const QColor& from, const QColor& to, double t);
// The colour at an opacity from 0 to 1.
QColor withAlpha(QColor color, double opacity);
// Any colour as a style sheet writes it (a role's is `themeCss`).
QString cssColor(const QColor& color);

// The application font at a size in logical pixels. Qt takes whole pixel sizes only; a fractional
// size goes through the equivalent point size at the screen's logical DPI.
QFont pixelFont(double pixels, QFont::Weight weight = QFont::Normal);

// The space between the sections of a side panel (the inspector, the assessment's sections, settings).
inline constexpr int kSectionGap = 18;

// Check boxes marked this way are drawn as switches by the application style.
// The scale, when not 1, goes in kSwitchScaleProperty.
inline constexpr char kSwitchProperty[] = "qbSwitch";
inline constexpr char kSwitchScaleProperty[] = "qbSwitchScale";
void makeSwitch(QCheckBox* box, double scale = 1.0);

} // namespace qb

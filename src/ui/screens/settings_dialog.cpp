/*
 * Builds the settings panel: a fixed bar of three checkable tabs over a stack of scrolling pages
 * (General, Backup, About), whose live controls are kept in one Controls record that is thrown
 * away and remade on each rebuild. Data flows one way: a control's signal calls a setter on the
 * settings manager, and the manager's watch callback calls refresh, which copies the stored state
 * back into the controls with their signals blocked. A change of simple mode or of language
 * rebuilds the pages instead, since simple mode leaves whole sections out and language changes
 * every text. An update section handed in from outside survives rebuilds by being reparented to
 * the dialog while the pages are replaced. Backup, restore and folder actions go through the
 * panels store, backup manager and prompts, and report their outcome as notices.
 */
#include "ui/screens/settings_dialog.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/desktop_opener.h"
#include "platform/injection_speed.h"
#include "services/backup_interval.h"
#include "services/backup_manager.h"
#include "services/panel_transfer_service.h"
#include "services/template_panel_loader.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/help_dialog.h"
#include "ui/theme/app_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/fade.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/mac_section.h"
#include "ui/widgets/vertical_scroll_area.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/site_links.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace qb {

namespace {

// Length of the fill change between the two Layout buttons when the stored side switches.
constexpr std::chrono::milliseconds kLayoutFillTime{150};
// Length of the unlock message's fade, both in and out.
constexpr std::chrono::milliseconds kUnlockFadeTime{250};
// The About page's application icon is drawn at this square size in pixels, with corners of
// kAboutIconRadius.
constexpr int kAboutIconSize = 80;
constexpr qreal kAboutIconRadius = 16;
// Slider positions are whole steps; these turn them into the stored values and back. Values are
// worked out from whole hundredths, so a step lands exactly on the number it stands for (0.07,
// not 0.07000000000000001).
constexpr double kHoverStep = 0.01;
// Hover slider: step n stores n / 100, so its 25 steps cover 0 to 0.25.
constexpr int kHoverSteps = 25;
// Tab size slider: step n stores (60 + 5n) / 100, from 0.6 at step 0 to 1.5 at step 18.
constexpr double kTabScaleMin = 0.6;
constexpr double kTabScaleStep = 0.05;
constexpr int kTabScaleSteps = 18;
// Image width slider: step n stores 50 + 5n pixels, from 50 at step 0 to 160 at step 22.
constexpr double kImageWidthMin = 50;
constexpr double kImageWidthStep = 5;
constexpr int kImageWidthSteps = 22;
// Auto typing slider: step n stores 5n milliseconds, from 0 to 100.
constexpr double kAutoTypingStep = 5;
constexpr int kAutoTypingSteps = 20;
// The backups slider works on the count itself: its range runs from kBackupsMin to kBackupsMax
// rather than from 0 to a step count.
constexpr int kBackupsMin = 1;
constexpr int kBackupsMax = 50;

// Floors the value, so 7.9 gives 7 and -0.5 gives -1; a value shown this way is never above the
// stored one.
long long dropFraction(double value)
{
    return static_cast<long long>(std::floor(value));
}

// Maps a stored value to its nearest slider step: (value - min) / step, rounded, then clamped to
// 0..steps. For the tab size, 0.85 gives (0.85 - 0.6) / 0.05 = 5, and 2.0 gives 28, clamped to 18.
// NaN and infinities give step 0 rather than reaching the cast.
int stepOf(double value, double min, double step, int steps)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::round((value - min) / step), 0.0, static_cast<double>(steps)));
}

// Makes a plain-text label in the pixel font at the given size, coloured through a style sheet
// with the theme role's CSS value; the object name is set only when one is given.
QLabel* textLabel(const QString& text, QWidget* parent, const char* name, double size = 13,
                  ColorRole role = ColorRole::sectionTitle, QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) {
        label->setObjectName(QLatin1String(name));
    }
    label->setFont(pixelFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(role)));
    return label;
}

// A message that fades in and out, growing in with an elastic scale about its centre. It stays
// shown while it fades out and hides once the fade is over.
class FadingMessage final : public QLabel
{
public:
    // Starts hidden. The fade's changed handler hides the label once the value reaches 0 with the
    // fade off, which is the end of a fade out; a fade in that is turned off midway keeps the
    // label visible until it falls to 0.
    FadingMessage(const QString& text, QWidget* parent)
        : QLabel(text, parent), m_fade(new Fade(this, kUnlockFadeTime))
    {
        QObject::connect(m_fade, &Fade::changed, this, [this](double value) {
            if (value <= 0 && !m_fade->isOn()) {
                QLabel::setVisible(false);
            }
        });
        QLabel::setVisible(false);
    }

    // Showing makes the label visible before the fade starts, so the fade in is painted; hiding
    // only turns the fade off and leaves visibility to the changed handler. A call asking for the
    // state the fade already has returns at once, so repeated refreshes do not restart the
    // animation.
    void setShown(bool shown)
    {
        if (shown == m_fade->isOn()) {
            return;
        }
        if (shown) {
            QLabel::setVisible(true);
        }
        m_fade->setOn(shown);
    }

protected:
    // Draws the text itself: opacity follows the fade value, and the painter is scaled about the
    // rect's centre by the OutElastic curve at that value, so at 0 the text has no size and
    // towards 1 it overshoots and settles at full size. Only a single line is drawn, with the
    // label's alignment, font and foreground colour.
    void paintEvent(QPaintEvent*) override
    {
        const double value = m_fade->value();
        QPainter p(this);
        p.setOpacity(value);
        const QPointF centre = QRectF(rect()).center();
        const double scale = QEasingCurve(QEasingCurve::OutElastic).valueForProgress(value);
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
    }

private:
    Fade* m_fade;
};

// Secondary caption: 11.5 px text in the secondary colour that wraps and takes its row's width.
QLabel* smallCaption(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = textLabel(text, parent, name, 11.5, ColorRole::sectionSecondaryText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// Makes a widget take the row's width while keeping its own vertical policy.
QWidget* expanding(QWidget* widget)
{
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    return widget;
}

// A blank widget of fixed height, used as a vertical gap inside a section's widget list.
QWidget* spacer(int height, QWidget* parent)
{
    auto* gap = new QWidget(parent);
    gap->setFixedHeight(height);
    return gap;
}

// A column of widgets that fills the width it is given.
QWidget* column(QWidget* parent, const QList<QWidget*>& children, int spacing = 4)
{
    // Each child is reparented to the holder, so callers may pass widgets made with any parent;
    // margins are zero so the column lines up with its siblings.
    auto* holder = new QWidget(parent);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        child->setParent(holder);
        layout->addWidget(child);
    }
    return holder;
}

// Title and subtitle at the left, a switch at the right.
QWidget* switchRow(QCheckBox* toggle, const QString& title, const QString& subtitle, QWidget* parent,
                   QLabel** titleLabel = nullptr)
{
    // The heading column takes all the stretch, so the switch stays at the right edge; a caption
    // is added under the heading only when the subtitle is not empty. When titleLabel is given it
    // receives the heading, so a caller can set the title later, as the mode row does.
    auto* row = new QWidget(parent);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = textLabel(title, row, nullptr);
    heading->setWordWrap(true);
    QList<QWidget*> texts{heading};
    if (!subtitle.isEmpty()) {
        texts.append(smallCaption(subtitle, row));
    }
    layout->addWidget(column(row, texts, 2), 1);
    toggle->setParent(row);
    makeSwitch(toggle);
    toggle->setCursor(Qt::PointingHandCursor);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    if (titleLabel) {
        *titleLabel = heading;
    }
    return row;
}

// A label with the value at its right, the slider, and the texts under its two ends.
struct SliderParts
{
    QWidget* widget = nullptr;
    QSlider* slider = nullptr;
    QLabel* value = nullptr;
};

// The slider runs from minimum to minimum + steps with a page step of 1, so a click on the track
// moves one step. The value label is named after the slider with a Value suffix, such as
// hoverMagnificationSliderValue, and starts empty for refresh to fill. No title label is made when
// the title is empty.
SliderParts sliderBlock(const QString& title, const char* name, int steps, const QString& leftEnd,
                        const QString& rightEnd, QWidget* parent, int minimum = 0)
{
    SliderParts parts;
    auto* block = new QWidget(parent);
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* head = new QHBoxLayout();
    if (!title.isEmpty()) {
        head->addWidget(textLabel(title, block, nullptr));
    }
    head->addStretch();
    parts.value = textLabel({}, block, nullptr, 13, ColorRole::sectionSecondaryText);
    parts.value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
    head->addWidget(parts.value);
    layout->addLayout(head);
    parts.slider = new QSlider(Qt::Horizontal, block);
    parts.slider->setObjectName(QLatin1String(name));
    parts.slider->setRange(minimum, minimum + steps);
    parts.slider->setPageStep(1);
    parts.slider->setCursor(Qt::PointingHandCursor);
    layout->addWidget(parts.slider);
    auto* ends = new QHBoxLayout();
    ends->addWidget(smallCaption(leftEnd, block));
    QLabel* right = smallCaption(rightEnd, block);
    right->setAlignment(Qt::AlignRight);
    ends->addWidget(right);
    layout->addLayout(ends);
    parts.widget = block;
    return parts;
}

// A radio entry: its title, and its description below.
QRadioButton* radioEntry(const QString& title, const QString& description, QWidget* parent, QVBoxLayout* into,
                         QButtonGroup* group, int id)
{
    // Adds the radio to the group under the caller's id, so idClicked hands that id back. The
    // description under it is indented 24 px with 4 px below.
    auto* radio = new QRadioButton(title, parent);
    radio->setFont(pixelFont(13));
    radio->setCursor(Qt::PointingHandCursor);
    group->addButton(radio, id);
    into->addWidget(radio);
    QLabel* below = smallCaption(description, parent);
    below->setContentsMargins(24, 0, 0, 4);
    into->addWidget(below);
    return radio;
}

// A framed box: title and caption at the left, buttons stacked at the right.
QWidget* framedBox(const QString& title, const QString& text, const QList<QWidget*>& below,
                   const QList<QWidget*>& buttons, QWidget* parent, const char* name)
{
    // The style sheet selects the box by its object name, so border and background apply to the
    // box alone and not to the labels and buttons inside it; WA_StyledBackground lets a plain
    // QWidget paint that background. The text column takes the stretch while the button column
    // keeps its width, each button widened to the column and stacked from the top.
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(
        QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; background: %3; }")
            .arg(QLatin1String(name), themeCss(ColorRole::sectionDivider), themeCss(ColorRole::surface)));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    QList<QWidget*> texts{textLabel(title, box, nullptr, 13, ColorRole::sectionTitle, QFont::Medium),
                          smallCaption(text, box)};
    texts.append(below);
    row->addWidget(column(box, texts, 2), 1);
    auto* stack = new QVBoxLayout();
    stack->setSpacing(6);
    for (QWidget* button : buttons) {
        button->setParent(box);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        stack->addWidget(button);
    }
    stack->addStretch();
    auto* buttonColumn = new QWidget(box);
    buttonColumn->setLayout(stack);
    stack->setContentsMargins(0, 0, 0, 0);
    row->addWidget(buttonColumn, 0);
    return box;
}

// A button whose text, where it does not fit, ends in an ellipsis, the whole text in its tooltip,
// rather than being cut at an edge: languages differ much in length.
class ElidedTextButton final : public QPushButton
{
public:
    // Measures once, with the full text and icon set: m_hint is the push button's own size hint,
    // and m_chrome is its width less the text's advance, the room taken by icon, padding and
    // frame. Neither is measured again after construction.
    ElidedTextButton(const QString& text, const QIcon& icon) : m_full(text)
    {
        setIcon(icon);
        setText(text);
        m_hint = QPushButton::sizeHint();
        m_chrome = m_hint.width() - fontMetrics().horizontalAdvance(text);
    }
    QSize sizeHint() const override { return m_hint; }
    // Lets a layout shrink the button to its chrome plus 24 px of text, but never above its full
    // width: with a chrome of 40 and a full hint of 120 the minimum is 64.
    QSize minimumSizeHint() const override
    {
        return {std::min(m_hint.width(), m_chrome + 24), m_hint.height()};
    }
    const QString& fullText() const { return m_full; }

protected:
    // Fits the full text into the width left after the chrome, ending it in an ellipsis where
    // needed. The tooltip holds the full text only while it is cut and is cleared once it fits
    // again.
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        const QString shown =
            fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width() - m_chrome));
        setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }

private:
    QString m_full;
    QSize m_hint;
    int m_chrome = 0;
};

// The elided button sets its icon in its own constructor so its measurement includes it; only the
// plain button gets it here. autoDefault is off so the button does not become the default button
// when it takes focus.
QPushButton* pushButton(const QString& text, const char* name, std::optional<Glyph> icon = {},
                        bool elided = false)
{
    const QIcon glyph = icon ? glyphIcon(*icon, themeColor(ColorRole::sectionButtonText), 16) : QIcon();
    QPushButton* button = elided ? new ElidedTextButton(text, glyph) : new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    if (icon && !elided) {
        button->setIcon(glyph);
    }
    return button;
}

// Style of an aspect chip: the choice colours when chosen, else an empty sheet so the section's
// own button style applies.
QString chosenStyle(bool chosen)
{
    if (!chosen) {
        return {};
    }
    return QStringLiteral("QPushButton { background: %1; color: %2; }")
        .arg(themeCss(ColorRole::settingsChoiceFill), themeCss(ColorRole::settingsChoiceText));
}

// A Layout button `fill` of the way from plain to chosen. Plain keeps the section's own style, and
// with it the hover colour.
void showChoice(QPushButton* button, Glyph arrow, double fill)
{
    // At fill 0 or below the sheet is cleared outright; above that, background and text are
    // blended from the section's button colours towards the choice colours, fill 0.5 being
    // halfway. The arrow glyph is redrawn in the blended text colour so it changes together with
    // the text.
    button->setStyleSheet(
        fill <= 0 ? QString()
                  : QStringLiteral("QPushButton { background: %1; color: %2; }")
                        .arg(cssColor(Fade::blend(themeColor(ColorRole::sectionButton),
                                                  themeColor(ColorRole::settingsChoiceFill), fill)),
                             cssColor(Fade::blend(themeColor(ColorRole::sectionButtonText),
                                                  themeColor(ColorRole::settingsChoiceText), fill))));
    button->setIcon(glyphIcon(arrow,
                              Fade::blend(themeColor(ColorRole::sectionButtonText),
                                          themeColor(ColorRole::settingsChoiceText), fill),
                              16));
}

} // namespace

// Pointers to the live controls of the current pages, replaced by an empty record on each rebuild.
// Members of sections left out in simple mode stay null, which is why refresh and
// refreshFallbackNotice check before using them. The widgets belong to their pages, not to this
// record.
struct SettingsDialog::Controls
{
    // General
    QCheckBox* simpleMode = nullptr;
    // Heading of the mode row; its text comes from the state in refresh, not from the build.
    QLabel* simpleModeTitle = nullptr;
    FadingMessage* unlockMessage = nullptr;
    QComboBox* language = nullptr;
    QComboBox* fontFamily = nullptr;
    SliderParts hover;
    QPushButton* opensLeft = nullptr;
    QPushButton* opensRight = nullptr;
    // The change of fill between the two Layout buttons; the first show takes the stored side at once.
    Fade* opensLeftFill = nullptr;
    Fade* opensRightFill = nullptr;
    // False until the first refresh after a build, which jumps the fills to the stored side; later
    // refreshes animate them.
    bool layoutShown = false;
    QCheckBox* quickActionsBar = nullptr;
    QCheckBox* vibrant = nullptr;
    SliderParts tabSize;
    SliderParts imageWidth;
    // One chip per aspect choice, in aspectChoices order, so a chip's index matches what
    // aspectChoiceIndex returns.
    QList<QPushButton*> aspectChips;
    QButtonGroup* speeds = nullptr;
    // Shown only while the injection speed is automatic.
    QWidget* autoSpeedBox = nullptr;
    SliderParts autoSpeed;
    // Backup
    QCheckBox* autoBackup = nullptr;
    // Holds the frequency and retention controls; shown only while automatic backups are on.
    QWidget* autoBackupDetails = nullptr;
    QButtonGroup* intervals = nullptr;
    SliderParts keep;
    QLabel* retention = nullptr;
    QLabel* folderPath = nullptr;
    QLabel* fallbackNotice = nullptr;
    // Shown only while a custom backup folder is stored.
    QPushButton* useDefault = nullptr;
    // About
    QLabel* version = nullptr;
    QWidget* updatesSection = nullptr;
    // Layout inside the Updates section that receives the widget handed to setUpdateSection.
    QVBoxLayout* updatesSlot = nullptr;
};

// Percentage with the fraction dropped: 0.079 shows as 7%, not 8%.
QString SettingsDialog::percentDropped(double fraction)
{
    return QString::number(dropFraction(fraction * 100)) + QLatin1Char('%');
}

// Percentage rounded to the nearest whole: 0.849 shows as 85%.
QString SettingsDialog::percentRounded(double fraction)
{
    return QString::number(std::llround(fraction * 100)) + QLatin1Char('%');
}

// Width rounded to whole pixels, halves away from zero: 72.5 shows as 73px.
QString SettingsDialog::pixels(double width)
{
    return QString::number(std::llround(width)) + QStringLiteral("px");
}

// Milliseconds with the fraction dropped: 37.9 shows as 37ms.
QString SettingsDialog::milliseconds(double ms)
{
    return QString::number(dropFraction(ms)) + QStringLiteral("ms");
}

// Families offered in the font dropdown, in its item order; a dropdown index maps straight back
// into this list.
const QStringList& SettingsDialog::fontFamilies()
{
    static const QStringList families{
        QStringLiteral("Segoe UI"),     QStringLiteral("Arial"),    QStringLiteral("Calibri"),
        QStringLiteral("Cambria"),      QStringLiteral("Consolas"), QStringLiteral("Courier New"),
        QStringLiteral("Georgia"),      QStringLiteral("Tahoma"),   QStringLiteral("Times New Roman"),
        QStringLiteral("Trebuchet MS"), QStringLiteral("Verdana"),  QStringLiteral("Comic Sans MS"),
    };
    return families;
}

// indexOf gives -1 for a name not in the list, which max lifts to 0.
int SettingsDialog::fontFamilyIndex(const QString& stored)
{
    // A family not offered shows as the first; the stored name is left as it is.
    return std::max(0, static_cast<int>(fontFamilies().indexOf(stored)));
}

// Stored locale for each language dropdown item, in item order: nullopt is the first item, the
// system language, so an unset locale selects it.
const QList<std::optional<QString>>& SettingsDialog::languageCodes()
{
    static const QList<std::optional<QString>> codes{
        std::nullopt,         QStringLiteral("en"), QStringLiteral("de"),
        QStringLiteral("ja"), QStringLiteral("zh"), QStringLiteral("zh_Hant"),
    };
    return codes;
}

// A code not in the list shows as the first item, the system language, since indexOf gives -1 and
// max lifts it to 0.
int SettingsDialog::languageIndex(const std::optional<QString>& stored)
{
    return std::max(0, static_cast<int>(languageCodes().indexOf(stored)));
}

// Chip texts are fixed strings, not localised, each with the ratio its chip stores.
const QList<SettingsDialog::AspectChoice>& SettingsDialog::aspectChoices()
{
    static const QList<AspectChoice> choices{
        {QStringLiteral("Square  1:1"), 1.0},
        {QStringLiteral("Landscape  4:3"), 4.0 / 3.0},
        {QStringLiteral("Portrait  3:4"), 0.75},
        {QStringLiteral("Wide  16:9"), 16.0 / 9.0},
    };
    return choices;
}

// Returns the first choice within 0.01 of the stored ratio, or -1 when none matches, and then no
// chip is shown chosen. 1.33 matches 4:3, a difference of about 0.0033, while 0.7 matches nothing,
// being 0.05 from 3:4.
int SettingsDialog::aspectChoiceIndex(double stored)
{
    for (int i = 0; i < aspectChoices().size(); ++i) {
        // The allowance keeps 0.76 on 3:4: in binary their difference is a hair over 0.01.
        if (std::abs(stored - aspectChoices()[i].ratio) < 0.01 + 1e-9) {
            return i;
        }
    }
    return -1;
}

// Builds the tab bar once; only the pages under it are ever rebuilt. The watches registered here
// drive every later update: a reported state refreshes or rebuilds, a language change rebuilds,
// and the unlock flag and custom folder have handlers of their own.
SettingsDialog::SettingsDialog(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_panels(collaborators.panels), m_settings(collaborators.settings),
      m_backups(collaborators.backups), m_prompts(std::move(collaborators), this)
{
    setObjectName(QStringLiteral("settingsDialog"));
    // The panel's local look: its buttons in the side panels' style.
    setStyleSheet(macButtonStyle());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settingsTabs"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    barRow->setSpacing(6);
    auto* group = new QButtonGroup(this);
    // A tab's id in the group is its index in this list, which is also its page index and its Tab
    // value.
    const QList<std::pair<const char*, Glyph>> tabs{
        {"tabGeneral", Glyph::gear}, {"tabBackup", Glyph::backup}, {"tabAbout", Glyph::info}};
    for (int i = 0; i < tabs.size(); ++i) {
        auto* tab = new QToolButton(bar);
        tab->setObjectName(QLatin1String(tabs[i].first));
        tab->setCheckable(true);
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The glyph is kept as a property so setCurrentTab can redraw each icon in the selected or
        // plain colour.
        tab->setProperty("glyph", static_cast<int>(tabs[i].second));
        tab->setStyleSheet(
            QStringLiteral(
                "QToolButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                " padding: 6px 8px; font-size: 13px; }"
                "QToolButton:checked { background: %2; color: %3; font-weight: 600; }")
                .arg(themeCss(ColorRole::settingsTabText), themeCss(ColorRole::settingsTabSelectedFill),
                     themeCss(ColorRole::settingsTabSelectedText)));
        group->addButton(tab, i);
        barRow->addWidget(tab);
        m_tabs.append(tab);
    }
    layout->addWidget(bar);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("settingsPages"));
    layout->addWidget(m_pages, 1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setCurrentTab(static_cast<Tab>(id)); });

    // A change of simple mode needs new pages, since simple mode leaves sections out; any other
    // change only refreshes the values. The comparison is with the mode the pages were built for,
    // not with the previous state.
    m_settings.watch(this, [this](const SettingsState& state) {
        if (state.simpleMode != m_builtSimple) {
            rebuild();
        } else {
            refresh();
        }
    });
    // Hands the unlock flag to onUnlockChanged, which acts only on true.
    m_settings.select(
        this, [](const SettingsState& s) { return s.tavorinModeUnlocked; },
        [this](bool unlocked) { onUnlockChanged(unlocked); });
    // Updates the fallback notice when the custom backup folder changes; refresh leaves the notice
    // alone, so it is also run after each rebuild.
    m_settings.select(
        this, [](const SettingsState& s) { return s.customBackupFolder; },
        [this](const std::optional<QString>&) { refreshFallbackNotice(); });
    // A language change rebuilds every page so all texts are fetched again.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &SettingsDialog::rebuild);
    // The first build, after which the dialog opens on the General tab.
    rebuild();
    setCurrentTab(Tab::general);
}

SettingsDialog::~SettingsDialog() = default;

SettingsDialog::Tab SettingsDialog::currentTab() const
{
    // currentIndex is -1 while the stack is empty, which maps to the first tab.
    return static_cast<Tab>(std::max(0, m_pages->currentIndex()));
}

// Called both from a tab click and from code, so it checks the chosen tab itself and unchecks the
// others, and redraws each tab's glyph in the selected or plain text colour.
void SettingsDialog::setCurrentTab(Tab tab)
{
    const int index = static_cast<int>(tab);
    m_pages->setCurrentIndex(index);
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setChecked(i == index);
        const bool chosen = i == index;
        m_tabs[i]->setIcon(glyphIcon(
            static_cast<Glyph>(m_tabs[i]->property("glyph").toInt()),
            themeColor(chosen ? ColorRole::settingsTabSelectedText : ColorRole::settingsTabText), 16));
    }
}

// Takes a widget to show in the About page's Updates section, or null to remove it. A different
// earlier widget is deleted later; passing the current widget again, as rebuild does, moves it
// into the new slot. The Updates section is visible only while a widget is set, and before the
// About page exists the widget is only stored.
void SettingsDialog::setUpdateSection(QWidget* section)
{
    if (m_updateSection && m_updateSection != section) {
        m_updateSection->deleteLater();
    }
    m_updateSection = section;
    if (section && m_controls && m_controls->updatesSlot) {
        m_controls->updatesSlot->addWidget(section);
        section->show();
    }
    if (m_controls && m_controls->updatesSection) {
        m_controls->updatesSection->setVisible(section != nullptr);
    }
}

// Recreates the three pages for the current mode and language and restores the tab that was shown.
// The update section is hidden and moved onto the dialog first, so deleting the old pages does not
// take it with them; setUpdateSection then places it in the new slot. The controls record is
// replaced before any new page is built, since the builders fill it.
void SettingsDialog::rebuild()
{
    const Tab tab = m_controls ? currentTab() : Tab::general;
    // Kept across the rebuild: the update section has a state of its own.
    if (m_updateSection) {
        m_updateSection->hide();
        m_updateSection->setParent(this);
    }
    m_controls = std::make_unique<Controls>();
    // Records the mode the pages are built for; the watch compares each state against it.
    m_builtSimple = m_settings.state().simpleMode;
    // Later, not now: the rebuild may be asked from inside a handler of a control being replaced.
    while (m_pages->count() > 0) {
        // Taking the first page each time empties the stack; hiding keeps the old page from
        // showing until its deletion runs.
        QWidget* old = m_pages->widget(0);
        m_pages->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const AppLocalizations& messages = AppLocalizations::of();
    // Texts go to the tabs by index, in the order General, Backup, About, the same order as the
    // pages added below.
    m_tabs[0]->setText(messages.tabGeneral());
    m_tabs[1]->setText(messages.actionBackup());
    m_tabs[2]->setText(messages.tabAbout());
    m_pages->addWidget(scrolling(buildGeneralTab(), "generalTab"));
    m_pages->addWidget(scrolling(buildBackupTab(), "backupTab"));
    m_pages->addWidget(scrolling(buildAboutTab(), "aboutTab"));
    setUpdateSection(m_updateSection);
    setCurrentTab(tab);
    // Fills the new controls from the state, then sets the fallback notice, which refresh does not
    // touch.
    refresh();
    refreshFallbackNotice();
}

// Wraps a page in a vertical scroll area whose viewport fills with the surface colour; the page
// becomes the area's content.
QWidget* SettingsDialog::scrolling(QWidget* content, const char* name)
{
    auto* scroll = new VerticalScrollArea(m_pages);
    scroll->setObjectName(QLatin1String(name));
    scroll->viewport()->setAutoFillBackground(true);
    scroll->viewport()->setPalette(QPalette(themeColor(ColorRole::surface)));
    content->setParent(scroll);
    scroll->setContent(content);
    return scroll;
}

// NOLINTNEXTLINE(readability-function-size)
QWidget* SettingsDialog::buildGeneralTab()
{
    // Builds the General page and records its controls in m_controls, leaving all values to
    // refresh. In simple mode the Interaction and Layout sections and the templates folder box are
    // left out, and their controls stay null.
    const AppLocalizations& messages = AppLocalizations::of();
    const bool simple = m_settings.state().simpleMode;
    Controls& c = *m_controls;
    auto* page = new QWidget();
    auto* list = new QVBoxLayout(page);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(kSectionGap);

    // Mode
    c.simpleMode = new QCheckBox();
    c.simpleMode->setObjectName(QStringLiteral("simpleModeSwitch"));
    // The mode row gets no title here: refresh sets it from simpleModeName through the label
    // passed back in simpleModeTitle.
    QWidget* modeRow = switchRow(c.simpleMode, {}, {}, page, &c.simpleModeTitle);
    c.simpleModeTitle->setObjectName(QStringLiteral("simpleModeTitle"));
    c.unlockMessage = new FadingMessage(messages.tavorinModeUnlockedMessage(), page);
    c.unlockMessage->setObjectName(QStringLiteral("tavorinUnlockedMessage"));
    c.unlockMessage->setFont(pixelFont(13, QFont::DemiBold));
    c.unlockMessage->setStyleSheet(
        QStringLiteral("color: %1;").arg(themeCss(ColorRole::settingsTabSelectedText)));
    // Toggling writes simple mode; the watch then sees a mode other than the built one and
    // rebuilds, replacing this very switch from within its own handler.
    connect(c.simpleMode, &QCheckBox::toggled, this, [this](bool on) { m_settings.setSimpleMode(on); });
    list->addWidget(
        new MacSection(messages.sectionMode(),
                       {modeRow, smallCaption(messages.simpleModeDescription(), page), c.unlockMessage},
                       QIcon(), nullptr, page));

    // Language
    c.language = new QComboBox(page);
    c.language->setObjectName(QStringLiteral("languageDropdown"));
    // Item order must match languageCodes: system first, then English, German, Japanese and the
    // two Chinese forms.
    c.language->addItems({messages.languageSystem(), messages.languageEnglish(), messages.languageGerman(),
                          messages.languageJapanese(), messages.languageSimplifiedChinese(),
                          messages.languageTraditionalChinese()});
    // activated fires on a user's choice, not when refresh sets the index; value gives nullopt,
    // the system entry, for an index outside the list.
    connect(c.language, &QComboBox::activated, this,
            [this](int index) { m_settings.setLocaleCode(languageCodes().value(index)); });
    auto* languageRow = new QWidget(page);
    languageRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* languageLayout = new QHBoxLayout(languageRow);
    languageLayout->setContentsMargins(0, 0, 0, 0);
    languageLayout->addWidget(textLabel(messages.settingsLanguageLabel(), languageRow, nullptr));
    languageLayout->addStretch();
    languageLayout->addWidget(c.language);
    list->addWidget(new MacSection(messages.settingsLanguageLabel(), {languageRow}, QIcon(), nullptr, page));

    // Typography
    c.fontFamily = new QComboBox(page);
    c.fontFamily->setObjectName(QStringLiteral("fontFamilyDropdown"));
    // Each item previews its family through FontRole item data at 13 px.
    for (const QString& family : fontFamilies()) {
        c.fontFamily->addItem(family);
        QFont font(family);
        font.setPixelSize(13);
        c.fontFamily->setItemData(c.fontFamily->count() - 1, font, Qt::FontRole);
    }
    connect(c.fontFamily, &QComboBox::activated, this,
            [this](int index) { m_settings.setFontFamily(fontFamilies().value(index)); });
    auto* fontRow = new QWidget(page);
    fontRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    fontLayout->addWidget(textLabel(messages.fontFamilyLabel(), fontRow, nullptr));
    fontLayout->addStretch();
    fontLayout->addWidget(c.fontFamily);
    list->addWidget(new MacSection(messages.sectionTypography(),
                                   {fontRow, smallCaption(messages.typographyDescription(), page)}, QIcon(),
                                   nullptr, page));

    if (!simple) {
        // Interaction
        c.hover = sliderBlock(messages.hoverMagnificationLabel(), "hoverMagnificationSlider", kHoverSteps,
                              messages.sliderNone(), messages.sliderMaximum(), page);
        // Step n stores n / 100, so step 7 stores 0.07.
        connect(c.hover.slider, &QSlider::valueChanged, this,
                [this](int step) { m_settings.setHoverMagnification(step / 100.0); });
        list->addWidget(
            new MacSection(messages.sectionInteraction(),
                           {c.hover.widget, smallCaption(messages.hoverMagnificationDescription(), page)},
                           QIcon(), nullptr, page));

        // Layout
        c.opensLeft = pushButton(messages.panelOpensLeft(), "panelOpensLeftButton", Glyph::arrowLeft, true);
        c.opensRight =
            pushButton(messages.panelOpensRight(), "panelOpensRightButton", Glyph::arrowRight, true);
        // Right to left puts this button's arrow at its right edge.
        c.opensRight->setLayoutDirection(Qt::RightToLeft);
        connect(c.opensLeft, &QPushButton::clicked, this,
                [this] { m_settings.setInspectorSide(InspectorSide::left); });
        connect(c.opensRight, &QPushButton::clicked, this,
                [this] { m_settings.setInspectorSide(InspectorSide::right); });
        // Each fade is a child of its button and repaints it through showChoice; neither is
        // started here, since refresh sets them from the stored side.
        c.opensLeftFill = new Fade(c.opensLeft, kLayoutFillTime);
        c.opensRightFill = new Fade(c.opensRight, kLayoutFillTime);
        connect(c.opensLeftFill, &Fade::changed, c.opensLeft,
                [button = c.opensLeft](double fill) { showChoice(button, Glyph::arrowLeft, fill); });
        connect(c.opensRightFill, &Fade::changed, c.opensRight,
                [button = c.opensRight](double fill) { showChoice(button, Glyph::arrowRight, fill); });
        list->addWidget(new MacSection(messages.sectionLayout(),
                                       {new MacButtonRow({c.opensLeft, c.opensRight}, page)}, QIcon(),
                                       nullptr, page));
    }

    // Appearance
    c.quickActionsBar = new QCheckBox();
    c.quickActionsBar->setObjectName(QStringLiteral("showQuickActionsBarSwitch"));
    connect(c.quickActionsBar, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setShowQuickActionsBar(on); });
    c.vibrant = new QCheckBox();
    c.vibrant->setObjectName(QStringLiteral("vibrantColoursSwitch"));
    connect(c.vibrant, &QCheckBox::toggled, this, [this](bool on) { m_settings.setVibrantColours(on); });
    c.tabSize = sliderBlock(messages.panelTabSize(), "panelTabSizeSlider", kTabScaleSteps,
                            messages.sizeSmall(), messages.sizeLarge(), page);
    // Step 5 stores (60 + 25) / 100 = 0.85, worked out from whole hundredths as the constants
    // require.
    connect(c.tabSize.slider, &QSlider::valueChanged, this,
            [this](int step) { m_settings.setNavPillScale((60 + 5 * step) / 100.0); });
    c.imageWidth = sliderBlock(messages.interactivePanelImageSize(), "interactiveImageSizeSlider",
                               kImageWidthSteps, messages.sizeSmall(), messages.sizeLarge(), page);
    // Step 4 stores 50 + 4 × 5 = 70 pixels.
    connect(c.imageWidth.slider, &QSlider::valueChanged, this, [this](int step) {
        m_settings.setInteractiveImageWidth(kImageWidthMin + step * kImageWidthStep);
    });
    auto* chips = new QWidget(page);
    chips->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* chipGrid = new QGridLayout(chips);
    chipGrid->setContentsMargins(0, 0, 0, 0);
    chipGrid->setSpacing(6);
    // Chips fill a two-column grid: index i goes to row i / 2, column i % 2, so the fourth chip
    // lands in row 1, column 1. Each chip writes its ratio on click; which one looks chosen is set
    // in refresh.
    for (int i = 0; i < aspectChoices().size(); ++i) {
        auto* chip = pushButton(aspectChoices()[i].text, "aspectRatioChip");
        chip->setParent(chips);
        chip->setProperty("ratio", aspectChoices()[i].ratio);
        const double ratio = aspectChoices()[i].ratio;
        connect(chip, &QPushButton::clicked, this,
                [this, ratio] { m_settings.setInteractiveImageAspectRatio(ratio); });
        chipGrid->addWidget(chip, i / 2, i % 2);
        c.aspectChips.append(chip);
    }
    list->addWidget(new MacSection(
        messages.sectionAppearance(),
        {switchRow(c.quickActionsBar, messages.showQuickActionsBar(),
                   messages.showQuickActionsBarDescription(), page),
         new MacDivider(page),
         switchRow(c.vibrant, messages.vibrantColours(), messages.vibrantColoursDescription(), page),
         new MacDivider(page), c.tabSize.widget, new MacDivider(page), c.imageWidth.widget,
         new MacDivider(page), expanding(textLabel(messages.imageAspectRatioLabel(), page, nullptr)),
         spacer(6, page), chips},
        QIcon(), nullptr, page));

    // Text injection
    auto* speeds = new QWidget(page);
    speeds->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* speedList = new QVBoxLayout(speeds);
    speedList->setContentsMargins(0, 0, 0, 0);
    speedList->setSpacing(0);
    c.speeds = new QButtonGroup(speeds);
    // Radio ids are the speed values themselves, so idClicked converts an id straight back into a
    // speed and refresh finds the stored speed's radio by the same id.
    for (const InjectionSpeed speed : InjectionSpeed::values()) {
        QRadioButton* radio = radioEntry(speed.label(), speed.description(), speeds, speedList, c.speeds,
                                         static_cast<int>(speed));
        radio->setObjectName(QStringLiteral("injectionSpeed_") + speed.label());
    }
    connect(c.speeds, &QButtonGroup::idClicked, this, [this](int id) {
        m_settings.setInjectionSpeed(InjectionSpeed(static_cast<InjectionSpeed::Value>(id)));
    });
    // The left end reads faster and the right slower: a higher step is a longer time, 5 ms per
    // step.
    c.autoSpeed = sliderBlock(messages.autoSpeedShortTextLabel(), "autoTypingSpeedSlider", kAutoTypingSteps,
                              messages.sliderFaster(), messages.sliderSlower(), page);
    c.autoSpeedBox = new QWidget(page);
    c.autoSpeedBox->setObjectName(QStringLiteral("autoSpeedBox"));
    c.autoSpeedBox->setAttribute(Qt::WA_StyledBackground, true);
    c.autoSpeedBox->setStyleSheet(
        QStringLiteral("#autoSpeedBox { border: 1px solid %1; border-radius: 8px; }")
            .arg(themeCss(ColorRole::sectionDivider)));
    c.autoSpeedBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* autoLayout = new QVBoxLayout(c.autoSpeedBox);
    autoLayout->setContentsMargins(12, 10, 12, 10);
    c.autoSpeed.widget->setParent(c.autoSpeedBox);
    autoLayout->addWidget(c.autoSpeed.widget);
    // Step 8 stores 40 ms.
    connect(c.autoSpeed.slider, &QSlider::valueChanged, this,
            [this](int step) { m_settings.setAutoTypingSpeedMS(step * kAutoTypingStep); });
    list->addWidget(
        new MacSection(messages.sectionTextInjection(), {speeds, c.autoSpeedBox}, QIcon(), nullptr, page));

    // Resources
    QPushButton* browse = pushButton(messages.actionBrowse(), "browsePanelsButton", Glyph::openInNew);
    connect(browse, &QPushButton::clicked, this,
            [] { DesktopOpener::current().openUrl(QUrl(site::panelLibraryPage())); });
    QList<QWidget*> resources{framedBox(messages.downloadMorePanels(), messages.visitPanelLibrary(), {},
                                        {browse}, page, "downloadPanelsBox")};
    // The templates folder box is offered only outside simple mode.
    if (!simple) {
        QPushButton* open = pushButton(messages.actionOpen(), "openTemplatesButton", Glyph::folder);
        connect(open, &QPushButton::clicked, this, [] {
            tryLogged(lcUi, "Could not open the templates folder: ", [] {
                TemplatePanelLoader::revealTemplatesFolder();
            });
        });
        resources.append(spacer(8, page));
        resources.append(framedBox(messages.templatesFolder(), messages.templatesFolderDescription(), {},
                                   {open}, page, "templatesFolderBox"));
    }
    list->addWidget(new MacSection(messages.sectionResources(), resources, QIcon(), nullptr, page));
    list->addStretch();
    return page;
}

// In simple mode the page is left empty and every backup control stays null; refresh and
// refreshFallbackNotice skip them by checking autoBackup and fallbackNotice.
QWidget* SettingsDialog::buildBackupTab()
{
    const AppLocalizations& messages = AppLocalizations::of();
    Controls& c = *m_controls;
    auto* page = new QWidget();
    auto* list = new QVBoxLayout(page);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(kSectionGap);
    if (m_settings.state().simpleMode) {
        list->addStretch();
        return page;
    }

    c.autoBackup = new QCheckBox();
    c.autoBackup->setObjectName(QStringLiteral("autoBackupSwitch"));
    connect(c.autoBackup, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setAutoBackupEnabled(on); });

    c.autoBackupDetails = new QWidget(page);
    c.autoBackupDetails->setObjectName(QStringLiteral("autoBackupDetails"));
    c.autoBackupDetails->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* details = new QVBoxLayout(c.autoBackupDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(0);
    details->addWidget(new MacDivider(c.autoBackupDetails));
    details->addWidget(textLabel(messages.backupFrequencyLabel(), c.autoBackupDetails, nullptr, 13,
                                 ColorRole::sectionTitle, QFont::Medium));
    details->addSpacing(4);
    c.intervals = new QButtonGroup(c.autoBackupDetails);
    // Interval radios use the interval values as ids, as the speed radios do, so refresh can find
    // the stored interval's radio.
    for (const BackupInterval interval : BackupInterval::values()) {
        QRadioButton* radio = radioEntry(interval.label(), interval.description(), c.autoBackupDetails,
                                         details, c.intervals, static_cast<int>(interval));
        radio->setObjectName(QStringLiteral("backupInterval_") + interval.label());
    }
    connect(c.intervals, &QButtonGroup::idClicked, this, [this](int id) {
        m_settings.setBackupInterval(BackupInterval(static_cast<BackupInterval::Value>(id)));
    });
    details->addWidget(new MacDivider(c.autoBackupDetails));
    // Range 1 to 50, the minimum 1 plus 49 steps: the slider value is the count itself and is
    // written without conversion.
    c.keep = sliderBlock(messages.backupsToKeepLabel(), "backupsToKeepSlider", kBackupsMax - kBackupsMin,
                         QStringLiteral("1"), QStringLiteral("50"), c.autoBackupDetails, kBackupsMin);
    connect(c.keep.slider, &QSlider::valueChanged, this,
            [this](int count) { m_settings.setBackupsToRetain(count); });
    details->addWidget(c.keep.widget);
    // Its text is set in refresh from the retained count.
    c.retention = smallCaption({}, c.autoBackupDetails, "backupsRetentionCaption");
    details->addWidget(c.retention);

    list->addWidget(new MacSection(
        messages.sectionAutomaticBackups(),
        {switchRow(c.autoBackup, messages.enableAutoBackup(), messages.enableAutoBackupDescription(), page),
         spacer(6, page), smallCaption(messages.backupSettingsCaption(), page, "backupSettingsCaption"),
         c.autoBackupDetails},
        QIcon(), nullptr, page));

    QPushButton* backup = pushButton(messages.actionBackup(), "backupNowButton", Glyph::backup);
    connect(backup, &QPushButton::clicked, this, &SettingsDialog::createBackup);
    QPushButton* restore = pushButton(messages.actionRestore(), "restoreBackupButton", Glyph::restore);
    connect(restore, &QPushButton::clicked, this, &SettingsDialog::showRestoreDialog);

    c.folderPath = smallCaption({}, page, "backupsFolderPath");
    // The path can be selected with the mouse; refresh fills it with the custom folder or the
    // default root.
    c.folderPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c.fallbackNotice = textLabel(messages.backupsFolderFallbackNotice(), page, "backupsFolderFallbackNotice",
                                 11.5, ColorRole::backupFallbackNotice);
    c.fallbackNotice->setWordWrap(true);
    // Hidden until refreshFallbackNotice finds the backup manager using a fallback for the stored
    // folder.
    c.fallbackNotice->hide();
    QPushButton* open = pushButton(messages.actionOpen(), "openBackupsFolderButton", Glyph::folder);
    connect(open, &QPushButton::clicked, this, [this] {
        tryLogged(lcUi, "Could not open the backup folder: ", [this] {
            DesktopOpener::current().revealFolder(
                m_backups.resolveRoot(m_settings.state().customBackupFolder));
        });
    });
    QPushButton* change = pushButton(messages.actionChange(), "changeBackupsFolderButton");
    // Opens the folder dialog at the resolved backup root, or at an empty path when there is no
    // root. A cancelled or empty choice stores nothing.
    connect(change, &QPushButton::clicked, this, [this] {
        const std::optional<QString> root = tryLogged(lcUi, "Could not resolve the backup folder: ", [this] {
            return m_backups.resolveRoot(m_settings.state().customBackupFolder);
        });
        const std::optional<QString> chosen =
            m_prompts.dialogs().openFolder(AppLocalizations::of().backupsFolder(), root.value_or(QString()));
        if (chosen && !chosen->isEmpty()) {
            m_settings.setCustomBackupFolder(*chosen);
        }
    });
    // Clears the custom folder, so the default root is shown and used; visible only while a custom
    // folder is stored.
    c.useDefault = pushButton(messages.actionUseDefault(), "useDefaultBackupsFolderButton");
    c.useDefault->setFlat(true);
    c.useDefault->setStyleSheet(QStringLiteral("QPushButton { background: transparent; }"));
    connect(c.useDefault, &QPushButton::clicked, this,
            [this] { m_settings.setCustomBackupFolder(std::nullopt); });

    list->addWidget(new MacSection(
        messages.sectionManualBackup(),
        {framedBox(messages.backupNow(), messages.backupNowDescription(), {}, {backup}, page, "backupNowBox"),
         spacer(8, page),
         framedBox(messages.restoreFromBackup(), messages.chooseBackupToRestore(), {}, {restore}, page,
                   "restoreBackupBox"),
         spacer(8, page),
         framedBox(messages.backupsFolder(), messages.backupsFolderDescription(),
                   {c.folderPath, c.fallbackNotice}, {open, change, c.useDefault}, page, "backupsFolderBox")},
        QIcon(), nullptr, page));
    list->addStretch();
    return page;
}

// Builds the About page. The version text is filled in refresh, and the Updates section starts
// hidden until setUpdateSection hands it a widget.
QWidget* SettingsDialog::buildAboutTab()
{
    const AppLocalizations& messages = AppLocalizations::of();
    Controls& c = *m_controls;
    auto* page = new QWidget();
    auto* list = new QVBoxLayout(page);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);

    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(kAboutIconSize, kAboutIconSize);
    // Drawn at the page's device pixel ratio as it is when the page is built.
    icon->setPixmap(roundedApplicationIcon(kAboutIconSize, kAboutIconRadius, page->devicePixelRatioF()));
    list->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* name = textLabel(QStringLiteral("Quillbeam"), page, "productName", 24);
    list->addWidget(name, 0, Qt::AlignHCenter);
    c.version = textLabel({}, page, "versionLabel", 13, ColorRole::sectionSecondaryText);
    list->addWidget(c.version, 0, Qt::AlignHCenter);

    QPushButton* help = pushButton(messages.quillbeamHelpTitle(), "helpButton", Glyph::book);
    connect(help, &QPushButton::clicked, this, [this] { HelpDialog::show(this, m_settings); });
    QPushButton* website = pushButton(messages.actionWebsite(), "websiteButton", Glyph::globe);
    connect(website, &QPushButton::clicked, this,
            [] { DesktopOpener::current().openUrl(QUrl(site::rootPage())); });
    QPushButton* support = pushButton(messages.sectionSupport(), "supportButton", Glyph::help);
    connect(support, &QPushButton::clicked, this,
            [] { DesktopOpener::current().openUrl(QUrl(site::supportPage())); });
    QPushButton* privacy = pushButton(messages.actionPrivacy(), "privacyButton", Glyph::privacy);
    connect(privacy, &QPushButton::clicked, this,
            [] { DesktopOpener::current().openUrl(QUrl(site::privacyPage())); });
    // Two rows of two: the panel is too narrow for four in a row.
    auto* links = new QWidget(page);
    auto* grid = new QGridLayout(links);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setSpacing(6);
    const QList<QPushButton*> buttons{help, website, support, privacy};
    // Index i goes to row i / 2, column i % 2: help and website on the first row, support and
    // privacy on the second.
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setParent(links);
        buttons[i]->setFlat(true);
        grid->addWidget(buttons[i], i / 2, i % 2);
    }
    list->addWidget(links);

    auto* slot = new QWidget(page);
    slot->setObjectName(QStringLiteral("updateSectionSlot"));
    slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    c.updatesSlot = new QVBoxLayout(slot);
    c.updatesSlot->setContentsMargins(0, 0, 0, 0);
    c.updatesSection = new MacSection(messages.sectionUpdates(), {slot}, QIcon(), nullptr, page);
    c.updatesSection->setObjectName(QStringLiteral("updatesSection"));
    c.updatesSection->hide();
    list->addSpacing(kSectionGap);
    list->addWidget(c.updatesSection);
    list->addStretch();
    return page;
}

// Copies the stored state into every control that exists. Controls of sections left out in simple
// mode are null and skipped, while the tab size, image width and auto speed controls exist in both
// modes and are used without a check. Value labels and tooltips are made from the stored value,
// not the slider step, so a value between steps still reads as stored.
void SettingsDialog::refresh()
{
    if (!m_controls) {
        return;
    }
    const AppLocalizations& messages = AppLocalizations::of();
    const SettingsState& s = m_settings.state();
    Controls& c = *m_controls;
    // Filling the controls never writes.
    const auto show = [](auto* control, auto&& fill) {
        // Blocks the control's signals while fill runs, so the setters connected to valueChanged,
        // toggled and idClicked do not fire; a null control is skipped.
        if (control) {
            const QSignalBlocker quiet(control);
            fill(control);
        }
    };
    show(c.simpleMode, [&](QCheckBox* box) { box->setChecked(s.simpleMode); });
    c.simpleModeTitle->setText(s.simpleModeName(messages));
    // Follows m_unlockMessageShown, which onUnlockChanged sets and its timer clears.
    c.unlockMessage->setShown(m_unlockMessageShown);
    show(c.language, [&](QComboBox* box) { box->setCurrentIndex(languageIndex(s.localeCode)); });
    show(c.fontFamily, [&](QComboBox* box) {
        // Besides the index, the closed dropdown takes the current family's font, so it previews
        // the choice.
        box->setCurrentIndex(fontFamilyIndex(s.fontFamily));
        QFont font(box->currentText());
        font.setPixelSize(13);
        box->setFont(font);
    });
    // The hover slider exists only outside simple mode.
    if (c.hover.slider) {
        show(c.hover.slider, [&](QSlider* slider) {
            slider->setValue(stepOf(s.hoverMagnification, 0, kHoverStep, kHoverSteps));
        });
        // 0.079 reads as 7% here while the slider sits on step 8, round(7.9).
        c.hover.value->setText(percentDropped(s.hoverMagnification));
        c.hover.slider->setToolTip(c.hover.value->text());
    }
    // The Layout buttons exist only outside simple mode.
    if (c.opensLeft) {
        const bool left = s.inspectorSide == InspectorSide::left;
        // exchange returns the old flag: the first pass after a build jumps both fills to the
        // stored side, and later passes fade them, so a freshly built page shows no animation.
        if (std::exchange(c.layoutShown, true)) {
            c.opensLeftFill->setOn(left);
            c.opensRightFill->setOn(!left);
        } else {
            c.opensLeftFill->jumpTo(left);
            c.opensRightFill->jumpTo(!left);
        }
        c.opensLeft->setProperty("chosen", s.inspectorSide == InspectorSide::left);
        c.opensRight->setProperty("chosen", s.inspectorSide == InspectorSide::right);
    }
    show(c.quickActionsBar, [&](QCheckBox* box) { box->setChecked(s.showQuickActionsBar); });
    show(c.vibrant, [&](QCheckBox* box) { box->setChecked(s.vibrantColours); });
    show(c.tabSize.slider, [&](QSlider* slider) {
        slider->setValue(stepOf(s.navPillScale, kTabScaleMin, kTabScaleStep, kTabScaleSteps));
    });
    // Rounded to the nearest percent, where hover drops its fraction: 0.849 shows as 85%.
    c.tabSize.value->setText(percentRounded(s.navPillScale));
    c.tabSize.slider->setToolTip(c.tabSize.value->text());
    show(c.imageWidth.slider, [&](QSlider* slider) {
        slider->setValue(stepOf(s.interactiveImageWidth, kImageWidthMin, kImageWidthStep, kImageWidthSteps));
    });
    c.imageWidth.value->setText(pixels(s.interactiveImageWidth));
    c.imageWidth.slider->setToolTip(c.imageWidth.value->text());
    // With no chip within tolerance, chip is -1 and every chip shows plain.
    const int chip = aspectChoiceIndex(s.interactiveImageAspectRatio);
    for (int i = 0; i < c.aspectChips.size(); ++i) {
        c.aspectChips[i]->setStyleSheet(chosenStyle(i == chip));
        c.aspectChips[i]->setProperty("chosen", i == chip);
    }
    show(c.speeds, [&](QButtonGroup* group) {
        // A speed with no radio leaves the group's checked radio as it was.
        if (QAbstractButton* chosen = group->button(static_cast<int>(s.injectionSpeed))) {
            chosen->setChecked(true);
        }
    });
    // The box is shown only for the automatic speed, though its slider is filled for every speed.
    c.autoSpeedBox->setVisible(s.injectionSpeed == InjectionSpeed::automatic);
    // A stored 37 ms puts the slider on step 7, round(7.4), while the label below still reads
    // 37ms.
    show(c.autoSpeed.slider, [&](QSlider* slider) {
        slider->setValue(stepOf(s.autoTypingSpeedMS, 0, kAutoTypingStep, kAutoTypingSteps));
    });
    c.autoSpeed.value->setText(milliseconds(s.autoTypingSpeedMS));
    c.autoSpeed.slider->setToolTip(c.autoSpeed.value->text());

    // The backup controls exist only outside simple mode; autoBackup stands for all of them.
    if (c.autoBackup) {
        show(c.autoBackup, [&](QCheckBox* box) { box->setChecked(s.autoBackupEnabled); });
        c.autoBackupDetails->setVisible(s.autoBackupEnabled);
        show(c.intervals, [&](QButtonGroup* group) {
            if (QAbstractButton* chosen = group->button(static_cast<int>(s.backupInterval))) {
                chosen->setChecked(true);
            }
        });
        // The count is the slider value itself; QSlider clamps a stored count outside 1 to 50 into
        // range, while the label shows the stored number.
        show(c.keep.slider, [&](QSlider* slider) { slider->setValue(s.backupsToRetain); });
        c.keep.value->setText(QString::number(s.backupsToRetain));
        c.keep.slider->setToolTip(c.keep.value->text());
        c.retention->setText(messages.backupsRetentionCaption(s.backupsToRetain));
        // Shows the custom folder when one is stored, else the backup manager's default root.
        c.folderPath->setText(s.customBackupFolder ? *s.customBackupFolder : m_backups.defaultRoot());
        c.useDefault->setVisible(s.customBackupFolder.has_value());
    }

    const QString version = QCoreApplication::applicationVersion();
    // An empty application version shows as an ellipsis.
    c.version->setText(messages.versionLabel(version.isEmpty() ? QStringLiteral("…") : version));
}

// Shows the fallback notice while the backup manager reports a fallback for the stored custom
// folder; does nothing while there is no backup page, as in simple mode.
void SettingsDialog::refreshFallbackNotice()
{
    if (!m_controls || !m_controls->fallbackNotice) {
        return;
    }
    const bool fallback = m_backups.isUsingFallback(m_settings.state().customBackupFolder);
    m_controls->fallbackNotice->setVisible(fallback);
}

// On unlock, shows the message and starts a timer of kUnlockMessageMs that hides it again. A false
// value does nothing; only the timer hides the message.
void SettingsDialog::onUnlockChanged(bool unlocked)
{
    if (!unlocked) {
        return;
    }
    m_unlockMessageShown = true;
    // Each unlock bumps the generation, and a timer hides the message only while the generation is
    // still its own, so an earlier timer cannot cut a later message short.
    const quint64 generation = ++m_unlockGeneration;
    refresh();
    QPointer<SettingsDialog> alive(this);
    Scheduler::current()
        .delay(std::chrono::milliseconds(kUnlockMessageMs))
        .then(this, [alive, generation](const QFuture<void>&) {
            // alive is null when the dialog was destroyed before the delay ended, and then nothing
            // is touched.
            if (alive && alive->m_unlockGeneration == generation) {
                alive->m_unlockMessageShown = false;
                alive->refresh();
            }
        });
}

// Backs up now and reports the result as a notice; an exception becomes a failure notice carrying
// its description and is also logged.
void SettingsDialog::createBackup()
{
    try {
        m_panels.backupNow();
        m_prompts.notify({AppLocalizations::of().backupCreatedSuccess(), NoticeKind::success});
    } catch (...) {
        const QString error = describeError(std::current_exception());
        qbWarning(lcUi) << "Backup failed: " << logText(std::current_exception());
        m_prompts.notify({AppLocalizations::of().backupCreateFailed(error), NoticeKind::failure});
    }
}

// Asks for a backup file limited to the import extensions, starting in the resolved backup folder
// or at an empty path when there is none.
void SettingsDialog::showRestoreDialog()
{
    const std::optional<QString> root = tryLogged(lcUi, "Could not resolve the backup folder: ", [this] {
        return m_backups.resolveRoot(m_settings.state().customBackupFolder);
    });
    QPointer<SettingsDialog> alive(this);
    const std::optional<QString> path =
        m_prompts.dialogs().openFileIn(AppLocalizations::of().selectBackupToRestore(),
                                       PanelTransferService::importExtensions(), root.value_or(QString()));
    // The dialog may be gone once the file dialog returns, so alive is checked before anything
    // else; a cancel or an empty path stops here too.
    if (!alive || !path || path->isEmpty()) {
        return;
    }
    restoreBackup(*path);
}

// Asks for confirmation with Restore as the confirming choice, and restores only on yes with the
// dialog still alive. Success and failure are both reported as notices and a failure is logged, so
// an exception from the restore does not leave this method.
void SettingsDialog::restoreBackup(const QString& path)
{
    const AppLocalizations& messages = AppLocalizations::of();
    QPointer<SettingsDialog> alive(this);
    const bool yes = m_prompts.confirm({messages.restoreBackupTitle(), messages.restoreBackupWarningFull(),
                                        messages.actionCancel(), messages.actionRestore()});
    if (!yes || !alive) {
        return;
    }
    try {
        m_panels.restoreFromBackupFile(path);
        m_prompts.notify({AppLocalizations::of().backupRestoredSuccess(), NoticeKind::success});
    } catch (...) {
        const QString error = describeError(std::current_exception());
        qbWarning(lcUi) << "Restore from backup failed: "
                        << readFailure("a backup", std::current_exception());
        m_prompts.notify({AppLocalizations::of().backupRestoreFailed(error), NoticeKind::failure});
    }
}

} // namespace qb

/*
 * Builds the look editor for the selected panel buttons: fill and text swatches with an
 * automatic-text tick box, a font-size slider with minus, plus and a clickable number that turns
 * into a text field, and a corners slider with its value. The controls read the store through
 * look, and refresh redraws them from it; m_filling keeps the signals that refresh itself raises
 * from writing back. Each gesture records one undo step, then writes its change to every selected
 * button through updateButton or the store's font-size calls.
 */
#include "ui/screens/button_property_controls.h"

#include "l10n/generated/app_localizations.h"
#include "stores/panels_store.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/color_picker_dialog.h"
#include "ui/widgets/mac_section.h"
#include "utils/number_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white: each channel is
// linearised, then weighted with green heaviest. Example: white gives 1, pure red about 0.2126.
double luminance(const QColor& color)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// A 100 x 32 box in the colour, with its six digits in upper case.
class Swatch : public QPushButton
{
public:
    static constexpr QSize kSize{100, 32};

    Swatch(const char* name, QWidget* parent) : QPushButton(parent)
    {
        setObjectName(QLatin1String(name));
        setStyleSheet(macBareButtonStyle(kSize));
        setFixedSize(kSize);
        setCursor(Qt::PointingHandCursor);
    }
    void setColor(const QColor& color, bool faded)
    {
        m_color = color;
        m_faded = faded;
        // name(HexRgb) gives "#rrggbb"; mid(1) drops the '#' so the upper-cased digits can follow
        // a fresh one, turning #1a2b3c into "#1A2B3C".
        setText(QStringLiteral("#") + color.name(QColor::HexRgb).mid(1).toUpper());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Faded draws the whole swatch, digits included, at half opacity; refresh fades the text
        // swatch while its colour is automatic.
        p.setOpacity(m_faded ? 0.5 : 1.0);
        p.setPen(QPen(themeColor(ColorRole::swatchBorder), 1));
        p.setBrush(m_color);
        // Inset by half a pixel so the one-pixel border lands on whole pixels inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(12);
        p.setFont(font);
        // Dark digits on colours with luminance above 0.5, light ones otherwise, so the text stays
        // readable on the fill.
        p.setPen(
            themeColor(luminance(m_color) > 0.5 ? ColorRole::swatchDarkText : ColorRole::swatchLightText));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_color;
    bool m_faded = false;
};

QLabel* caption(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setFont(pixelFont(12));
    return label;
}

} // namespace

// NOLINTNEXTLINE(readability-function-size)
ButtonPropertyControls::ButtonPropertyControls(PanelsStore& panels, QWidget* parent)
    : QWidget(parent), m_panels(panels)
{
    setObjectName(QStringLiteral("buttonPropertyControls"));
    const AppLocalizations& messages = AppLocalizations::of();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(caption(messages.fillLabel(), this, "fillCaption"), 1);
    m_fillSwatch = new Swatch("fillSwatch", this);
    connect(m_fillSwatch, &QPushButton::clicked, this, [this] { showColorPicker(ColorTarget::fill); });
    fillRow->addWidget(m_fillSwatch);
    column->addLayout(fillRow);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(caption(messages.textColorLabel(), this, "textColorCaption"), 1);
    m_auto = new QCheckBox(messages.autoLabel(), this);
    m_auto->setObjectName(QStringLiteral("autoTextColor"));
    // Ignored while refresh sets the box, so showing an automatic colour never writes it back as a
    // change.
    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling) {
            setAuto(on);
        }
    });
    textRow->addWidget(m_auto);
    m_textSwatch = new Swatch("textSwatch", this);
    connect(m_textSwatch, &QPushButton::clicked, this, [this] {
        // While the text colour is automatic the swatch opens nothing; refresh also gives it the
        // plain arrow cursor then.
        if (!m_auto->isChecked()) {
            showColorPicker(ColorTarget::text);
        }
    });
    textRow->addWidget(m_textSwatch);
    column->addLayout(textRow);

    column->addWidget(caption(messages.fontSizeLabel(), this, "fontSizeCaption"));
    auto* fontRow = new QHBoxLayout;
    m_fontSlider = new QSlider(Qt::Horizontal, this);
    m_fontSlider->setObjectName(QStringLiteral("fontSizeSlider"));
    m_fontSlider->setRange(kMinSliderFontSize, kMaxSliderFontSize);
    // Pressing the handle records the single undo step for the whole drag that follows.
    connect(m_fontSlider, &QSlider::sliderPressed, this, [this] { m_panels.recordUndo(); });
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_filling) {
            return;
        }
        // A drag recorded its step when it began; a key or a click on the groove is a step of its own.
        if (!m_fontSlider->isSliderDown()) {
            m_panels.recordUndo();
        }
        m_panels.setFontSize(value);
    });
    fontRow->addWidget(m_fontSlider, 1);
    m_decrease = new QPushButton(QStringLiteral("−"), this);
    m_decrease->setObjectName(QStringLiteral("decreaseFontSize"));
    m_decrease->setToolTip(messages.decreaseFontSizeTooltip());
    m_decrease->setFixedWidth(30);
    connect(m_decrease, &QPushButton::clicked, this, [this] { m_panels.decreaseFontSize(); });
    fontRow->addWidget(m_decrease);
    m_increase = new QPushButton(QStringLiteral("+"), this);
    m_increase->setObjectName(QStringLiteral("increaseFontSize"));
    m_increase->setToolTip(messages.increaseFontSizeTooltip());
    m_increase->setFixedWidth(30);
    connect(m_increase, &QPushButton::clicked, this, [this] { m_panels.increaseFontSize(); });
    fontRow->addWidget(m_increase);
    // Two pages: the flat button showing the whole-number size, and the line edit shown in its
    // place while a size is typed.
    m_sizeBox = new QStackedWidget(this);
    m_sizeBox->setFixedSize(36, 24);
    m_sizeShown = new QPushButton(m_sizeBox);
    m_sizeShown->setObjectName(QStringLiteral("fontSizeBox"));
    m_sizeShown->setFlat(true);
    m_sizeShown->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 4px; background: white; padding: 0;")
            .arg(themeColor(ColorRole::fieldBorder).name()));
    connect(m_sizeShown, &QPushButton::clicked, this, &ButtonPropertyControls::openSizeBox);
    m_sizeBox->addWidget(m_sizeShown);
    m_sizeField = new QLineEdit(m_sizeBox);
    m_sizeField->setObjectName(QStringLiteral("fontSizeField"));
    m_sizeField->setAlignment(Qt::AlignCenter);
    m_sizeField->setFont(pixelFont(12));
    // Enter commits the typed text; a press elsewhere, or the field losing focus, commits it too
    // through eventFilter.
    connect(m_sizeField, &QLineEdit::returnPressed, this, [this] { closeSizeBox(true); });
    // Watched for its FocusOut, which eventFilter turns into a commit.
    m_sizeField->installEventFilter(this);
    m_sizeBox->addWidget(m_sizeField);
    fontRow->addWidget(m_sizeBox);
    column->addLayout(fontRow);

    auto* cornersRow = new QHBoxLayout;
    cornersRow->addWidget(caption(messages.cornersLabel(), this, "cornersCaption"), 1);
    // Empty until refresh writes the truncated radius into it.
    m_cornersValue = caption(QString(), this, "cornersValue");
    cornersRow->addWidget(m_cornersValue);
    column->addLayout(cornersRow);
    m_cornersSlider = new QSlider(Qt::Horizontal, this);
    m_cornersSlider->setObjectName(QStringLiteral("cornersSlider"));
    m_cornersSlider->setRange(0, kMaxCornerRadius);
    connect(m_cornersSlider, &QSlider::sliderPressed, this, [this] { m_panels.recordUndo(); });
    connect(m_cornersSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_filling) {
            return;
        }
        // Same undo rule as the font slider: one step per drag, one per key press or groove click.
        if (!m_cornersSlider->isSliderDown()) {
            m_panels.recordUndo();
        }
        setCorners(value);
    });
    column->addWidget(m_cornersSlider);

    // Tied to the record look gives, so the controls are redrawn from the store as it changes; the
    // call below fills them once at the start.
    m_panels.select(
        this, [this](const PanelsState&) { return look(); },
        [this](const std::optional<ButtonLookRecord>&) { refresh(); });
    refresh();
}

std::optional<ButtonLookRecord> ButtonPropertyControls::look() const
{
    const PanelsState& state = m_panels.state();
    // The reference button is the first working button, in the store's order, whose id is
    // selected, not the first id in the selection. No match, an empty selection included, gives
    // nothing.
    for (const PanelButton& button : state.workingButtons) {
        if (state.selection.contains(button.id())) {
            return ButtonLookRecord{state.selection,
                                    button.color(),
                                    button.textColor(),
                                    !button.textColorHex().has_value(),
                                    button.fontSize().value_or(kDefaultFontSize),
                                    button.cornerRadius().value_or(kDefaultCornerRadius)};
        }
    }
    return std::nullopt;
}

void ButtonPropertyControls::refresh()
{
    const auto current = look();
    // The whole editor hides while no selected working button exists.
    setVisible(current.has_value());
    if (!current) {
        return;
    }
    // Filling the controls from the store must never write back to it.
    m_filling = true;
    static_cast<Swatch*>(m_fillSwatch)->setColor(current->fill, false);
    static_cast<Swatch*>(m_textSwatch)->setColor(current->text, current->autoText);
    m_textSwatch->setCursor(current->autoText ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_auto->setChecked(current->autoText);
    // The slider takes the size clamped to 6..48 and rounded, the number box shows it truncated:
    // 13.6 moves the slider to 14 but shows 13, and 60 shows 60 with the slider at 48.
    m_fontSlider->setValue(static_cast<int>(std::lround(std::clamp(current->fontSize, 6.0, 48.0))));
    m_sizeShown->setText(QString::number(static_cast<int>(std::trunc(current->fontSize))));
    // Corners follow the same pattern within 0..20: a radius of 7.5 sets the slider to 8 and the
    // label to 7.
    m_cornersSlider->setValue(static_cast<int>(std::lround(std::clamp(current->cornerRadius, 0.0, 20.0))));
    m_cornersValue->setText(QString::number(static_cast<int>(std::trunc(current->cornerRadius))));
    m_filling = false;
}

void ButtonPropertyControls::showColorPicker(ColorTarget target)
{
    const auto current = look();
    // Nothing opens with no selected button, or while m_dialog still holds a picker.
    if (!current || m_dialog) {
        return;
    }
    m_dialog = new ColorPickerDialog(target == ColorTarget::fill ? current->fill : current->text, this);
    // One flag per picker, shared with its handler, so only this picker's first colorChanged
    // records an undo step.
    auto recorded = std::make_shared<bool>(false);
    connect(m_dialog, &ColorPickerDialog::colorChanged, this, [this, recorded] {
        // The first change of colour is the gesture's one undo step.
        if (!*recorded) {
            *recorded = true;
            m_panels.recordUndo();
        }
    });
    ColorPickerDialog* dialog = m_dialog;
    // Live changes in the picker only record the undo step; the colour reaches the buttons only on
    // accept, as fill or text according to target.
    connect(dialog, &QDialog::accepted, this, [this, dialog, target] {
        const QString hex = ColorPickerDialog::colorString(dialog->currentColor());
        // The ids are copied first; each is looked up among the working buttons, and an id with no
        // working button is skipped.
        const QStringList ids = m_panels.state().selection;
        for (const QString& id : ids) {
            for (const PanelButton& button : m_panels.state().workingButtons) {
                if (button.id() == id) {
                    m_panels.updateButton(id, target == ColorTarget::fill
                                                  ? button.copyWith({.colorHex = hex})
                                                  : button.copyWith({.textColorHex = hex}));
                    break;
                }
            }
        }
    });
    // open() is window-modal and returns at once; the accepted handler does the writing later.
    dialog->open();
}

void ButtonPropertyControls::setAuto(bool on)
{
    // One undo step for the tick, whichever way it goes.
    m_panels.recordUndo();
    const QStringList ids = m_panels.state().selection;
    for (const QString& id : ids) {
        for (const PanelButton& button : m_panels.state().workingButtons) {
            if (button.id() == id) {
                // Unticked, the present colour is kept, so the look stays when the fill changes.
                m_panels.updateButton(
                    id, on ? button.copyWith({.textColorHex = std::nullopt})
                           : button.copyWith(
                                 {.textColorHex = ColorPickerDialog::colorString(button.textColor())}));
                break;
            }
        }
    }
}

void ButtonPropertyControls::setCorners(int value)
{
    // Called for each slider value; the slider handler has already decided on the undo step.
    const QStringList ids = m_panels.state().selection;
    for (const QString& id : ids) {
        for (const PanelButton& button : m_panels.state().workingButtons) {
            if (button.id() == id) {
                m_panels.updateButton(id, button.copyWith({.cornerRadius = static_cast<double>(value)}));
                break;
            }
        }
    }
}

void ButtonPropertyControls::openSizeBox()
{
    // The field starts with the shown whole number, all selected, so typing replaces it.
    m_sizeField->setText(m_sizeShown->text());
    m_sizeBox->setCurrentWidget(m_sizeField);
    m_sizeField->setFocus();
    m_sizeField->selectAll();
    // A press anywhere else commits, as Enter does.
    qApp->installEventFilter(this);
}

void ButtonPropertyControls::closeSizeBox(bool commit)
{
    // Returns when the field is no longer showing, so the FocusOut that switching pages raises, or
    // a later press, does not commit a second time.
    if (m_sizeBox->currentWidget() != m_sizeField) {
        return;
    }
    // The app-wide press filter installed by openSizeBox goes first, so no further press reaches
    // this path.
    qApp->removeEventFilter(this);
    m_sizeBox->setCurrentWidget(m_sizeShown);
    if (commit) {
        commitFontSize(m_sizeField->text());
    }
}

std::optional<double> ButtonPropertyControls::parseFontSize(const QString& text)
{
    return parseFiniteNumber(text);
}

void ButtonPropertyControls::commitFontSize(const QString& text)
{
    const auto value = parseFontSize(text);
    // Unreadable text leaves the store unchanged, and refresh puts the controls back to the
    // store's values.
    if (!value) {
        refresh();
        return;
    }
    m_panels.recordUndo();
    // Clamped rather than refused: typing 100 sets 48, and typing 2.5 sets 6.
    m_panels.setFontSize(
        std::clamp(*value, static_cast<double>(kMinSliderFontSize), static_cast<double>(kMaxSliderFontSize)));
}

bool ButtonPropertyControls::eventFilter(QObject* watched, QEvent* event)
{
    // While the field shows, a press on any widget outside it commits; presses inside the field
    // pass on untouched.
    if (event->type() == QEvent::MouseButtonPress && m_sizeBox->currentWidget() == m_sizeField) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target != m_sizeField && !m_sizeField->isAncestorOf(target)) {
            closeSizeBox(true);
        }
    } else if (watched == m_sizeField && event->type() == QEvent::FocusOut) {
        // Losing focus commits too, as Enter does.
        closeSizeBox(true);
    }
    // Nothing is consumed here, so the press that closed the field still reaches its widget.
    return QWidget::eventFilter(watched, event);
}

} // namespace qb

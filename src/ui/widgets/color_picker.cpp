/*
 * Lets the user pick an opaque colour on a saturation and value palette and a hue bar, or type it
 * into RGB, HSV and HSL rows of spin boxes. The picker holds hue, saturation and value as doubles
 * beside the 8-bit colour. The palette, hue bar and swatch read these values to paint, and the
 * palette and bar call pickSaturationValue and pickHue while dragged. Typing goes through typed,
 * and calls from outside go through setColor. Each route ends in commit, which stores the colour,
 * refills every row but the one typed in, repaints the three child widgets and emits colorChanged
 * only when the colour differs.
 */
#include "ui/widgets/color_picker.h"

#include "ui/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr int kHueBarHeight = 24;
constexpr int kHueTrackHeight = 12;
constexpr double kMarkerRadius = 7;
constexpr int kSwatchSize = 24;
// Width of the first grid column, which holds the model names.
constexpr int kRowLabelWidth = 34;

// A hue in degrees, brought into [0, 360).
double wrapHue(double hue)
{
    // fmod keeps the sign of its input, so -30 becomes 330 once 360 is added, while 725 becomes 5.
    const double wrapped = std::fmod(hue, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

QColor opaque8(const QColor& color)
{
    // Rebuilding from 8-bit red, green and blue makes the colour opaque and drops any finer
    // precision, so colours compare at byte level.
    return QColor(qRgb(color.red(), color.green(), color.blue()));
}

void drawMarker(QPainter& p, QPointF centre, const QColor& fill)
{
    // An outer ring in the edge colour of radius 8, then a 2-pixel ring in the marker colour of
    // radius 6.5, both filled with the given colour.
    p.setBrush(fill);
    p.setPen(QPen(themeColor(ColorRole::pickerMarkerEdge), 1));
    p.drawEllipse(centre, kMarkerRadius + 1, kMarkerRadius + 1);
    p.setPen(QPen(themeColor(ColorRole::pickerMarker), 2));
    p.drawEllipse(centre, kMarkerRadius - 0.5, kMarkerRadius - 0.5);
}

// Saturation from left to right and value from top to bottom, for the picker's hue.
class PaletteArea final : public QWidget
{
public:
    explicit PaletteArea(ColorPicker& picker) : QWidget(&picker), m_picker(picker)
    {
        setObjectName(QStringLiteral("colorPalette"));
        setFixedSize(ColorPicker::kWidth, ColorPicker::kPaletteHeight);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The palette's corners are rounded by clipping; clipping is turned off before the marker
        // is drawn, so the marker can reach past the edges.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        p.setClipPath(clip);
        p.fillRect(rect(), QColor::fromHsvF(static_cast<float>(m_picker.hue() / 360.0), 1, 1));
        // Over the pure hue, white fading out to the right and black fading in downwards give each
        // point saturation x/width and value 1 - y/height, the same mapping that the marker and
        // pick use.
        QLinearGradient towardsHue(0, 0, width(), 0);
        // The palette is the colour space itself: no saturation at the left, no value at the bottom.
        towardsHue.setColorAt(0, QColor::fromHsvF(0, 0, 1));
        towardsHue.setColorAt(1, QColor::fromHsvF(0, 0, 1, 0));
        p.fillRect(rect(), towardsHue);
        QLinearGradient towardsBlack(0, 0, 0, height());
        towardsBlack.setColorAt(0, QColor::fromHsvF(0, 0, 0, 0));
        towardsBlack.setColorAt(1, QColor::fromHsvF(0, 0, 0));
        p.fillRect(rect(), towardsBlack);
        p.setClipping(false);
        drawMarker(p, QPointF(m_picker.saturation() * width(), (1 - m_picker.value()) * height()),
                   m_picker.color());
    }
    void mousePressEvent(QMouseEvent* event) override { pick(event); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton) {
            pick(event);
        }
    }

private:
    void pick(QMouseEvent* event)
    {
        // Positions outside the palette are clamped, so a drag past an edge keeps the marker on
        // it; a point three quarters across and a quarter down gives saturation 0.75 and value
        // 0.75.
        if (!(event->buttons() & Qt::LeftButton)) {
            return;
        }
        const QPointF at = event->position();
        m_picker.pickSaturationValue(std::clamp(at.x() / width(), 0.0, 1.0),
                                     std::clamp(1 - at.y() / height(), 0.0, 1.0));
    }

    ColorPicker& m_picker;
};

// The hues from left to right, with the picker's hue marked.
class HueBar final : public QWidget
{
public:
    explicit HueBar(ColorPicker& picker) : QWidget(&picker), m_picker(picker)
    {
        setObjectName(QStringLiteral("hueBar"));
        setFixedHeight(kHueBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // The track runs between the marker's centres at either end.
    QRectF track() const
    {
        // The track is inset 8 pixels at each end, so the marker stays whole inside the bar at
        // either end; its 12-pixel height is centred vertically.
        return {kMarkerRadius + 1, (height() - kHueTrackHeight) / 2.0, width() - 2 * (kMarkerRadius + 1),
                static_cast<double>(kHueTrackHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar = track();
        QLinearGradient hues(bar.left(), 0, bar.right(), 0);
        // Seven stops, one at each sixth, for hues 0, 60, 120, 180, 240 and 300 degrees; step % 6
        // turns the last stop back to red.
        for (int step = 0; step <= 6; ++step) {
            hues.setColorAt(step / 6.0, QColor::fromHsvF(static_cast<float>(step % 6) / 6.0F, 1, 1));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(hues);
        p.drawRoundedRect(bar, kHueTrackHeight / 2.0, kHueTrackHeight / 2.0);
        const double x = bar.left() + m_picker.hue() / 360.0 * bar.width();
        drawMarker(p, QPointF(x, height() / 2.0),
                   QColor::fromHsvF(static_cast<float>(m_picker.hue() / 360.0), 1, 1));
    }
    void mousePressEvent(QMouseEvent* event) override { pick(event); }
    // pick drops moves made with the button up, so the bar only follows drags.
    void mouseMoveEvent(QMouseEvent* event) override { pick(event); }

private:
    void pick(QMouseEvent* event)
    {
        if (!(event->buttons() & Qt::LeftButton)) {
            return;
        }
        const QRectF bar = track();
        // along is clamped to [0, 1]; a press at the right end gives 360, which is held to 359
        // below.
        const double along = std::clamp((event->position().x() - bar.left()) / bar.width(), 0.0, 1.0);
        // The right end is red again: keep it at the last hue before it, so the bar's two ends differ.
        m_picker.pickHue(std::min(along * 360.0, 359.0));
    }

    ColorPicker& m_picker;
};

// The picked colour as a round swatch.
class PaletteSwatch final : public QWidget
{
public:
    explicit PaletteSwatch(ColorPicker& picker) : QWidget(&picker), m_picker(picker)
    {
        setObjectName(QStringLiteral("colorSwatch"));
        setFixedSize(kSwatchSize, kSwatchSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(themeColor(ColorRole::pickerMarkerEdge), 1));
        p.setBrush(m_picker.color());
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    ColorPicker& m_picker;
};

// One spin box's shape: its upper bound, the suffix after the number, and whether stepping past an
// end wraps round.
struct Channel
{
    int maximum;
    const char* suffix;
    bool wraps;
};

// Hue in degrees, the rest in percent, colour channels as bytes.
constexpr Channel kChannels[3][3] = {
    {{255, "", false}, {255, "", false}, {255, "", false}},
    {{359, "°", true}, {100, "%", false}, {100, "%", false}},
    {{359, "°", true}, {100, "%", false}, {100, "%", false}},
};
// These arrays, kChannels and fillRows's rows are all indexed by Model's value, so Model has to
// list rgb, hsv and hsl as 0, 1 and 2.
constexpr const char* kModelNames[3] = {"RGB", "HSV", "HSL"};
constexpr const char* kModelKeys[3] = {"rgb", "hsv", "hsl"};

int percent(double fraction)
{
    // Rounds to the nearest whole percent: 0.456 gives 46.
    return static_cast<int>(std::lround(fraction * 100));
}

} // namespace

ColorPicker::ColorPicker(const QColor& initial, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorPicker"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_palette = new PaletteArea(*this);
    column->addWidget(m_palette);

    auto* hueRow = new QHBoxLayout;
    hueRow->setSpacing(8);
    m_swatch = new PaletteSwatch(*this);
    hueRow->addWidget(m_swatch);
    m_hueBar = new HueBar(*this);
    hueRow->addWidget(m_hueBar, 1);
    column->addLayout(hueRow);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, kRowLabelWidth);
    // One grid row per model: its name in column 0 and three stretching spin boxes in columns 1 to
    // 3, named like "channel:hsv:0".
    for (int model = 0; model < 3; ++model) {
        auto* name = new QLabel(QLatin1String(kModelNames[model]), this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(pixelFont(11, QFont::DemiBold));
        grid->addWidget(name, model, 0);
        for (int channel = 0; channel < 3; ++channel) {
            const Channel& shape = kChannels[model][channel];
            auto* field = new QSpinBox(this);
            field->setObjectName(
                QStringLiteral("channel:%1:%2").arg(QLatin1String(kModelKeys[model])).arg(channel));
            field->setRange(0, shape.maximum);
            field->setSuffix(QString::fromUtf8(shape.suffix));
            field->setWrapping(shape.wraps);
            field->setButtonSymbols(QAbstractSpinBox::NoButtons);
            field->setAlignment(Qt::AlignCenter);
            field->setFont(pixelFont(12));
            field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            field->setMinimumWidth(0);
            // Refills made by code set m_filling, so only values the user enters reach typed.
            connect(field, &QSpinBox::valueChanged, this, [this, model] {
                if (!m_filling) {
                    typed(static_cast<Model>(model));
                }
            });
            m_fields[model][channel] = field;
            grid->addWidget(field, model, channel + 1);
            grid->setColumnStretch(channel + 1, 1);
        }
    }
    column->addLayout(grid);

    // The starting colour is made opaque and its HSV taken before every row is filled; nothing is
    // committed, so constructing emits no colorChanged.
    m_color = opaque8(initial);
    takeHsvFrom(m_color);
    fillRows(std::nullopt);
}

QSpinBox* ColorPicker::channelField(Model model, int channel) const
{
    return m_fields.at(static_cast<std::size_t>(model)).at(static_cast<std::size_t>(channel));
}

void ColorPicker::setColor(const QColor& color)
{
    const QColor next = opaque8(color);
    // HSV comes from the colour itself, and no row is being typed in, so all three rows are
    // refilled.
    takeHsvFrom(next);
    commit(next, std::nullopt);
}

void ColorPicker::pickSaturationValue(double saturation, double value)
{
    // The hue is left untouched, so dragging to the bottom edge gives black while the palette
    // keeps its hue.
    m_saturation = saturation;
    m_value = value;
    commit(colorAtHsv(), std::nullopt);
}

void ColorPicker::pickHue(double hue)
{
    m_hue = wrapHue(hue);
    commit(colorAtHsv(), std::nullopt);
}

void ColorPicker::typed(Model model)
{
    const auto& row = m_fields.at(static_cast<std::size_t>(model));
    // The edited row is read whole, because valueChanged does not say which field changed.
    const int a = row[0]->value();
    const int b = row[1]->value();
    const int c = row[2]->value();
    switch (model) {
    case Model::rgb: {
        const QColor next(a, b, c);
        takeHsvFrom(next);
        commit(next, model);
        return;
    }
    case Model::hsv:
        // Hue is taken in degrees; saturation and value are taken from percent.
        m_hue = a;
        m_saturation = b / 100.0;
        m_value = c / 100.0;
        commit(colorAtHsv(), model);
        return;
    case Model::hsl: {
        // The same point of the palette in saturation and value, so that the palette shows it.
        const double saturation = b / 100.0;
        const double lightness = c / 100.0;
        // V = L + S·min(L, 1 - L) and S_v = 2(1 - L/V). For example, 50% saturation at 25%
        // lightness gives V 0.375 and S_v about 0.667. Lightness 0 gives V 0, and saturation is
        // then set to 0 rather than dividing by zero.
        const double value = lightness + saturation * std::min(lightness, 1 - lightness);
        m_hue = a;
        m_saturation = value <= 0 ? 0 : 2 * (1 - lightness / value);
        m_value = value;
        commit(colorAtHsv(), model);
        return;
    }
    }
}

QColor ColorPicker::colorAtHsv() const
{
    // The hue is wrapped and saturation and value are clamped before converting, and the result is
    // rounded to 8-bit channels.
    return opaque8(QColor::fromHsvF(static_cast<float>(wrapHue(m_hue) / 360.0),
                                    static_cast<float>(std::clamp(m_saturation, 0.0, 1.0)),
                                    static_cast<float>(std::clamp(m_value, 0.0, 1.0))));
}

void ColorPicker::takeHsvFrom(const QColor& color)
{
    // A grey has no hue: the palette stays on the one it showed.
    if (const float hue = color.hsvHueF(); hue >= 0) {
        m_hue = hue * 360.0;
    }
    // Saturation and value are always taken, so a grey moves the palette marker but not the hue.
    m_saturation = color.hsvSaturationF();
    m_value = color.valueF();
}

void ColorPicker::commit(const QColor& color, std::optional<Model> typing)
{
    // The comparison is made at 8-bit precision before storing: a drag that keeps the same colour
    // repaints but emits nothing.
    const bool changed = color != m_color;
    m_color = color;
    // Rows are refilled even when the colour is unchanged, because hue, saturation or value may
    // have moved without changing it, as a hue change on black does.
    fillRows(typing);
    m_palette->update();
    m_hueBar->update();
    m_swatch->update();
    if (changed) {
        Q_EMIT colorChanged(m_color);
    }
}

void ColorPicker::fillRows(std::optional<Model> typing)
{
    // The hue is rounded and wrapped, so 359.6 shows as 0.
    const int hue = static_cast<int>(std::lround(m_hue)) % 360;
    // Lightness and its saturation from the palette's point, which the hue rows share.
    const double lightness = m_value * (1 - m_saturation / 2);
    const double edge = std::min(lightness, 1 - lightness);
    const double hslSaturation = edge <= 0 ? 0 : (m_value - lightness) / edge;
    const int rows[3][3] = {
        {m_color.red(), m_color.green(), m_color.blue()},
        {hue, percent(m_saturation), percent(m_value)},
        {hue, percent(hslSaturation), percent(lightness)},
    };
    // setValue emits valueChanged; m_filling keeps that signal from running typed again.
    m_filling = true;
    for (int model = 0; model < 3; ++model) {
        // The row being typed in keeps its text, so the user's entry is not replaced by the value
        // rounded back from the colour.
        if (typing && static_cast<int>(*typing) == model) {
            continue;
        }
        for (int channel = 0; channel < 3; ++channel) {
            m_fields[model][channel]->setValue(rows[model][channel]);
        }
    }
    m_filling = false;
}

} // namespace qb

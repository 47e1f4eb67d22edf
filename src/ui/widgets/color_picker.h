#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

class QSpinBox;

namespace qb {

// A compact colour picker: a palette of saturation and value for the current hue, a hue bar
// under it, and the colour's channels written as RGB, HSV and HSL, each row a set of fields that
// follow every pick and can be typed into. Colours are opaque, eight bits a channel.
class ColorPicker final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    // The palette is a square of the picker's width at 80 % of its height.
    static constexpr int kPaletteHeight = kWidth * 4 / 5;

    enum class Model
    {
        rgb,
        hsv,
        hsl,
    };

    explicit ColorPicker(const QColor& initial, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // As if the user had typed it: every row follows, and colorChanged tells when it differs.
    void setColor(const QColor& color);

    // A channel's field: red, green, blue; hue, saturation, value; hue, saturation, lightness.
    QSpinBox* channelField(Model model, int channel) const;
    QWidget* palette() const { return m_palette; }
    QWidget* hueBar() const { return m_hueBar; }

    // Where the palette shows and picks: hue in degrees, saturation and value from 0 to 1.
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

    // A pick on the palette or the hue bar.
    void pickSaturationValue(double saturation, double value);
    void pickHue(double hue);

Q_SIGNALS:
    void colorChanged(const QColor& color);

private:
    void typed(Model model);
    // The colour at the palette's coordinates.
    QColor colorAtHsv() const;
    // Takes the palette's coordinates from a colour, keeping the hue of a grey.
    void takeHsvFrom(const QColor& color);
    // Shows the colour everywhere but in the row being typed in, and tells when it changed.
    void commit(const QColor& color, std::optional<Model> typing);
    void fillRows(std::optional<Model> typing);

    QColor m_color;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
    bool m_filling = false;
    QWidget* m_palette = nullptr;
    QWidget* m_hueBar = nullptr;
    QWidget* m_swatch = nullptr;
    std::array<std::array<QSpinBox*, 3>, 3> m_fields{};
};

} // namespace qb

#pragma once

#include "models/clearable.h"
#include "utils/json_fwd.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace qb {

// The size of a button added without one of its own.
inline constexpr double kNewButtonWidth = 60;
inline constexpr double kNewButtonHeight = 30;

struct PanelButtonChanges;

// One button on a panel's 360 x 640 canvas. Immutable: a change makes a new record.
class PanelButton
{
public:
    // An absent id gets a fresh UUID.
    PanelButton(std::optional<QString> id, QString label, std::optional<QString> output, double x, double y,
                double width, double height, std::optional<QString> imagePath = std::nullopt,
                std::optional<QString> colorHex = std::nullopt,
                std::optional<QString> textColorHex = std::nullopt,
                std::optional<double> fontSize = std::nullopt,
                std::optional<double> cornerRadius = std::nullopt);

    const QString& id() const { return m_id; }
    const QString& label() const { return m_label; }
    const std::optional<QString>& output() const { return m_output; }
    const std::optional<QString>& imagePath() const { return m_imagePath; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    const std::optional<QString>& colorHex() const { return m_colorHex; }
    const std::optional<QString>& textColorHex() const { return m_textColorHex; }
    const std::optional<double>& fontSize() const { return m_fontSize; }
    const std::optional<double>& cornerRadius() const { return m_cornerRadius; }

    // output, imagePath and textColorHex can be cleared (explicit none); the other fields
    // keep their value when left out.
    PanelButton copyWith(const PanelButtonChanges& changes) const;

    // Background: colorHex, or translucent grey when it gives no colour.
    QColor color() const;
    // Text: textColorHex, or black/white by the background's luminance.
    QColor textColor() const;

    json::Json toJson() const;
    // The same object streamed: the whole-file writer uses it, and it gives toJson's text.
    void write(json::Writer& writer) const;
    // Throws json::JsonError on a missing required key or a value of the wrong type.
    static PanelButton fromJson(const json::Json& object);

    bool operator==(const PanelButton& other) const;
    bool operator!=(const PanelButton& other) const { return !(*this == other); }

private:
    QString m_id;
    QString m_label;
    std::optional<QString> m_output;
    std::optional<QString> m_imagePath;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    std::optional<QString> m_colorHex;
    std::optional<QString> m_textColorHex;
    std::optional<double> m_fontSize;
    std::optional<double> m_cornerRadius;

    // Derived once; the record never changes, so the cache never goes stale.
    mutable std::optional<QColor> m_color;
    mutable std::optional<QColor> m_textColor;
};

struct PanelButtonChanges
{
    std::optional<QString> id = {};
    std::optional<QString> label = {};
    Clearable<QString> output = {};
    Clearable<QString> imagePath = {};
    std::optional<double> x = {};
    std::optional<double> y = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    std::optional<QString> colorHex = {};
    Clearable<QString> textColorHex = {};
    std::optional<double> fontSize = {};
    std::optional<double> cornerRadius = {};
};

size_t qHash(const PanelButton& button, size_t seed = 0);

} // namespace qb

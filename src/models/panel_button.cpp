/*
 * Implements the immutable panel button record: construction, copy-with-changes, derived colours,
 * JSON in both directions, equality and hashing. A button built without an id gets a fresh UUID.
 * toJson and write share putMembers, so the built value and the streamed text list the same twelve
 * keys in the same order, and fromJson reads those keys back. The two colours are worked out on
 * first use and cached in mutable members. Equality and hashing cover the twelve stored fields and
 * never the cached colours.
 */
#include "models/panel_button.h"
#include "utils/json.h"

#include "models/color_string.h"
#include "utils/uuid.h"

namespace qb {

using json::Json;

namespace {

// The members in file order, for both the value and the streamed form.
template <typename Out> void putMembers(const PanelButton& b, Out& out)
{
    // Out only needs member(name, value); json::ObjectBuilder and json::Writer both supply it, and
    // the order of these calls is the key order in the output.
    out.member("id", b.id());
    out.member("label", b.label());
    out.member("output", b.output());
    out.member("imagePath", b.imagePath());
    out.member("x", b.x());
    out.member("y", b.y());
    out.member("width", b.width());
    out.member("height", b.height());
    out.member("colorHex", b.colorHex());
    out.member("textColorHex", b.textColorHex());
    out.member("fontSize", b.fontSize());
    out.member("cornerRadius", b.cornerRadius());
}

// Reals compare by value; two absent values are equal.
bool sameReal(const std::optional<double>& a, const std::optional<double>& b)
{
    // Both absent gives true, one absent gives false, and both present compares the numbers, so
    // 12.0 against an absent value is unequal.
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

// The caches are not among the parameters, so every new record, including each copyWith result,
// starts with empty colour caches.
PanelButton::PanelButton(std::optional<QString> id, QString label, std::optional<QString> output, double x,
                         double y, double width, double height, std::optional<QString> imagePath,
                         std::optional<QString> colorHex, std::optional<QString> textColorHex,
                         std::optional<double> fontSize, std::optional<double> cornerRadius)
    : m_id(id ? std::move(*id) : newUuid()), m_label(std::move(label)), m_output(std::move(output)),
      m_imagePath(std::move(imagePath)), m_x(x), m_y(y), m_width(width), m_height(height),
      m_colorHex(std::move(colorHex)), m_textColorHex(std::move(textColorHex)), m_fontSize(fontSize),
      m_cornerRadius(cornerRadius)
{}

PanelButton PanelButton::copyWith(const PanelButtonChanges& c) const
{
    // Plain optionals replace the field only when set. Clearable fields use applyTo, which lets a
    // change clear them. colorHex, fontSize and cornerRadius can be replaced but never cleared,
    // because an absent change keeps the old value.
    return PanelButton(c.id.value_or(m_id), c.label.value_or(m_label), c.output.applyTo(m_output),
                       c.x.value_or(m_x), c.y.value_or(m_y), c.width.value_or(m_width),
                       c.height.value_or(m_height), c.imagePath.applyTo(m_imagePath),
                       c.colorHex ? c.colorHex : m_colorHex, c.textColorHex.applyTo(m_textColorHex),
                       c.fontSize ? c.fontSize : m_fontSize,
                       c.cornerRadius ? c.cornerRadius : m_cornerRadius);
}

QColor PanelButton::color() const
{
    // The colour is computed once per record; later calls return the cached value.
    if (!m_color) {
        // A missing colorHex and one that parseColorString rejects both fall through to the
        // translucent grey.
        const std::optional<QColor> parsed = m_colorHex ? parseColorString(*m_colorHex) : std::nullopt;
        if (parsed) {
            m_color = *parsed;
        } else {
            QColor grey = QColor::fromRgba(0xFF9E9E9E);
            grey.setAlphaF(0.15f);
            m_color = grey;
        }
    }
    return *m_color;
}

QColor PanelButton::textColor() const
{
    if (!m_textColor) {
        const QColor white = QColor::fromRgba(0xFFFFFFFF);
        const QColor black = QColor::fromRgba(0xFF000000);
        if (m_textColorHex) {
            // A textColorHex that is set but unparseable gives white, without the luminance check.
            m_textColor = parseColorString(*m_textColorHex).value_or(white);
        } else {
            const std::optional<QColor> background =
                m_colorHex ? parseColorString(*m_colorHex) : std::nullopt;
            // The text goes black only over a parsed background with luminance above 0.6. A
            // background at 0.8 gives black, one at 0.5 gives white, and a missing or unparseable
            // background gives white.
            m_textColor = background && relativeLuminance(*background) > 0.6 ? black : white;
        }
    }
    return *m_textColor;
}

Json PanelButton::toJson() const
{
    Json j = Json::object();
    // 12 matches the number of members putMembers adds.
    json::ObjectBuilder builder(j, 12);
    putMembers(*this, builder);
    return j;
}

void PanelButton::write(json::Writer& writer) const
{
    writer.beginObject();
    putMembers(*this, writer);
    writer.endObject();
}

PanelButton PanelButton::fromJson(const Json& object)
{
    // A non-object is rejected before any key is read.
    if (!object.is_object()) {
        throw json::JsonError("a button is not a JSON object");
    }
    // label, x, y, width and height are required. A missing id makes a fresh UUID, so an object
    // without one gets a different id on every load.
    return PanelButton(json::optionalString(object, "id"), json::requiredString(object, "label"),
                       json::optionalString(object, "output"), json::requiredNumber(object, "x"),
                       json::requiredNumber(object, "y"), json::requiredNumber(object, "width"),
                       json::requiredNumber(object, "height"), json::optionalString(object, "imagePath"),
                       json::optionalString(object, "colorHex"), json::optionalString(object, "textColorHex"),
                       json::optionalNumber(object, "fontSize"),
                       json::optionalNumber(object, "cornerRadius"));
}

bool PanelButton::operator==(const PanelButton& o) const
{
    return m_id == o.m_id && m_label == o.m_label && m_output == o.m_output && m_imagePath == o.m_imagePath &&
           m_x == o.m_x && m_y == o.m_y && m_width == o.m_width && m_height == o.m_height &&
           m_colorHex == o.m_colorHex && m_textColorHex == o.m_textColorHex &&
           sameReal(m_fontSize, o.m_fontSize) && sameReal(m_cornerRadius, o.m_cornerRadius);
}

namespace {
using ::qHash;

size_t hashOptional(const std::optional<QString>& v)
{
    // An absent value hashes to a fixed constant, with a different constant for strings than for
    // reals.
    return v ? qHash(*v) : 0x9e3779b9u;
}
size_t hashOptional(const std::optional<double>& v)
{
    return v ? qHash(*v) : 0x7f4a7c15u;
}
} // namespace

size_t qHash(const PanelButton& b, size_t seed)
{
    using ::qHash;
    // Hashes the same twelve fields that operator== compares, so equal buttons hash alike. Each
    // field is folded into the running value in turn.
    QtPrivate::QHashCombine combine;
    size_t h = seed;
    h = combine(h, qHash(b.id()));
    h = combine(h, qHash(b.label()));
    h = combine(h, hashOptional(b.output()));
    h = combine(h, hashOptional(b.imagePath()));
    h = combine(h, qHash(b.x()));
    h = combine(h, qHash(b.y()));
    h = combine(h, qHash(b.width()));
    h = combine(h, qHash(b.height()));
    h = combine(h, hashOptional(b.colorHex()));
    h = combine(h, hashOptional(b.textColorHex()));
    h = combine(h, hashOptional(b.fontSize()));
    h = combine(h, hashOptional(b.cornerRadius()));
    return h;
}

} // namespace qb

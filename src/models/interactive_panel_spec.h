#pragma once

#include "models/clearable.h"
#include "utils/json_fwd.h"

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The records of an interactive assessment and their JSON form. Every reader throws
// json::JsonError on a missing required key or a value of the wrong type; the panel reader
// decides what an unreadable assessment leads to.
namespace qb {

namespace json {
class DomValue;
}

class NumericOperator
{
public:
    enum Value
    {
        equalTo,
        notEqualTo,
        lessThan,
        lessThanOrEqual,
        greaterThan,
        greaterThanOrEqual
    };

    static QString symbol(Value op);
    // Any text that is not exactly one of the symbols gives greaterThanOrEqual. A file's bytes are
    // read as they are, without a QString made of them.
    static Value fromSymbol(QAnyStringView text);
    // NaN on either side: only notEqualTo holds.
    static bool evaluate(Value op, double x, double value);
};

enum class InteractiveSide
{
    left,
    right
};
// "L" or "R": used in graded-count keys and the summary, never in files.
QString interactiveSideLabel(InteractiveSide side);

class InteractiveSideRule
{
public:
    enum Value
    {
        sameSide,
        oppositeSide
    };
    static QString name(Value rule);
    // "oppositeSide" gives oppositeSide, anything else sameSide.
    static Value fromString(QAnyStringView text);
};

class InteractiveImageSize
{
public:
    enum Value
    {
        small,
        medium,
        large
    };
    static QString name(Value size);
    // Unknown names read as medium.
    static Value fromName(QAnyStringView text);
};

class ImageAspectRatio
{
public:
    enum Value
    {
        square,
        portrait,
        landscape
    };
    static QString name(Value ratio);
    // Unknown names read as square.
    static Value fromName(QAnyStringView text);
};

struct NumericThreshold
{
    // The id lives in memory only: every construction without one, every read included,
    // draws a fresh UUID, and the writer never writes it.
    NumericThreshold(NumericOperator::Value op, double value, std::optional<QString> id = std::nullopt,
                     QString label = {});

    QString id;
    NumericOperator::Value op;
    double value;
    QString label;

    bool evaluate(double x) const { return NumericOperator::evaluate(op, x, value); }

    json::Json toJson() const;
    static NumericThreshold fromJson(const json::Json& object);
};

struct CategoryThreshold
{
    QString category;
    NumericOperator::Value op = NumericOperator::greaterThanOrEqual;
    double value = 0;
    QString label;

    bool evaluate(double x) const { return NumericOperator::evaluate(op, x, value); }

    json::Json toJson() const;
    static CategoryThreshold fromJson(const json::Json& object);
};

struct DisplayBarSpec
{
    QString label;
    // Absent: every category.
    std::optional<QList<QString>> sourceCategories;

    json::Json toJson() const;
    static DisplayBarSpec fromJson(const json::Json& object);
};

struct GradedResponseInfo
{
    QString imagePath;
    std::optional<QString> description;
    std::optional<QString> imageData;

    json::Json toJson() const;
    // A bare text is the image path.
    static GradedResponseInfo fromJson(const json::Json& value);
};

struct GradedFailureType
{
    QString id;
    QString label;
    // 64 bits, as the file may hold it; scores saturate where they multiply or add weights.
    qint64 weight = 1;

    json::Json toJson() const;
    static GradedFailureType fromJson(const json::Json& object);
};

struct InteractiveImplication
{
    QString category;
    InteractiveSideRule::Value rule = InteractiveSideRule::sameSide;
    qint64 weight = 1;

    json::Json toJson() const;
    static InteractiveImplication fromJson(const json::Json& object);
};

struct SideSelectInput
{
};

struct GradedBySideInput
{
    qint64 maxAttempts = 0;
    QList<GradedFailureType> failureTypes;
};

struct YesNoInput
{
    // Absent: every answer fails.
    std::optional<bool> failingAnswer;
};

struct NumericInput
{
    QList<NumericThreshold> thresholds;
};

class InteractiveFindingInput
{
public:
    using Kind = std::variant<SideSelectInput, GradedBySideInput, YesNoInput, NumericInput>;

    InteractiveFindingInput() = default;
    template <typename T>
    requires std::is_constructible_v<Kind, T&&> InteractiveFindingInput(T&& kind)
        : m_kind(std::forward<T>(kind))
    {}

    const Kind& kind() const { return m_kind; }
    template <typename T> const T* as() const { return std::get_if<T>(&m_kind); }

    json::Json toJson() const;
    static InteractiveFindingInput fromJson(const json::Json& object);

private:
    Kind m_kind = SideSelectInput{};
};

struct InteractiveFinding
{
    QString id;
    QString testName;
    QString findingDescription;
    QList<InteractiveImplication> implications;
    InteractiveFindingInput input;
    bool isCritical = false;
    std::optional<QString> clinicalRationale;
    // Keyed by the score written as text, in file order (the order the responses are offered in).
    std::optional<QList<std::pair<QString, GradedResponseInfo>>> gradedResponses;
    std::optional<InteractiveImageSize::Value> imageSize;
    std::optional<ImageAspectRatio::Value> imageAspectRatio;
    bool includeInOutput = true;
    bool reverseScore = false;
    std::optional<QString> category;

    InteractiveFinding copyWith(bool newIncludeInOutput) const;

    json::Json toJson() const;
    static InteractiveFinding fromJson(const json::Json& object);
};

struct FindingItem
{
    InteractiveFinding finding;
};

struct SectionHeadingItem
{
    QString id;
    QString title;

    SectionHeadingItem copyWith(const QString& newTitle) const { return {id, newTitle}; }
};

struct SectionBreakItem
{
    QString id;
};

struct ImageItem
{
    QString id;
    std::optional<QString> imagePath;
    std::optional<QString> imageData;

    ImageItem copyWith(const Clearable<QString>& newImagePath = {}) const;
};

class PanelItem
{
public:
    using Kind = std::variant<FindingItem, SectionHeadingItem, SectionBreakItem, ImageItem>;

    template <typename T>
    requires std::is_constructible_v<Kind, T&&> &&
        (!std::is_same_v<std::decay_t<T>, PanelItem>)PanelItem(T&& kind)
        : m_kind(std::forward<T>(kind))
    {}

    const Kind& kind() const { return m_kind; }
    template <typename T> const T* as() const { return std::get_if<T>(&m_kind); }
    // The finding's id for a finding item.
    QString id() const;

    json::Json toJson() const;
    // An object with none of the item keys is read as a bare finding.
    static PanelItem fromJson(const json::Json& object);

private:
    Kind m_kind;
};

struct InteractivePanelSpecChanges;

struct InteractivePanelSpec
{
    QList<PanelItem> items;
    std::optional<QList<QString>> categoryOrder;
    std::optional<QList<DisplayBarSpec>> displayBars;
    QList<NumericThreshold> criticalThresholds;
    QList<NumericThreshold> totalThresholds;
    QList<CategoryThreshold> categoryThresholds;
    std::optional<QString> attributionText;
    std::optional<QString> referenceImagePath;
    std::optional<QString> referenceImageData;
    // A new assessment starts without the bars; a file that lacks the key shows them.
    bool displayVisualSummary = false;
    bool hideValues = false;
    bool includeDescription = false;
    bool includeRationaleInReview = false;
    std::optional<QString> reviewPrefix;
    std::optional<QString> reviewSuffix;

    QList<InteractiveFinding> findings() const;

    // categoryOrder, displayBars, categoryThresholds and the reference image are always kept.
    InteractivePanelSpec copyWith(const InteractivePanelSpecChanges& changes) const;

    // Whether this is other or a copy of it that nothing has changed since. The lists count as the
    // same only where they share their elements: a list shared with a copy still alive is copied
    // before it is changed, so a view that keeps what it shows tells a change from a redraw without
    // comparing every finding. A list read anew counts as changed, even with the same content.
    bool isUnchangedCopyOf(const InteractivePanelSpec& other) const;

    json::Json toJson() const;
    // The same bytes as json::dump of toJson() gives, written as they are made.
    void write(json::Writer& out) const;
    static InteractivePanelSpec fromJson(const json::Json& object);
    // The same records and refusals from the fast parser's document.
    static InteractivePanelSpec fromDom(const json::DomValue& object);
};

struct InteractivePanelSpecChanges
{
    std::optional<QList<PanelItem>> items = {};
    std::optional<QList<NumericThreshold>> criticalThresholds = {};
    std::optional<QList<NumericThreshold>> totalThresholds = {};
    std::optional<bool> displayVisualSummary = {};
    std::optional<bool> hideValues = {};
    std::optional<bool> includeDescription = {};
    std::optional<bool> includeRationaleInReview = {};
    Clearable<QString> attributionText = {};
    Clearable<QString> reviewPrefix = {};
    Clearable<QString> reviewSuffix = {};
};

} // namespace qb

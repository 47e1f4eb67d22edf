/*
 * Gives the assessment's records their names, their comparisons and their JSON trees. Each
 * enumeration maps to and from its file names and falls back to a fixed value on unknown text.
 * Each record's toJson builds an object and leaves out some keys whose value is absent or equal to
 * what the reader gives by default; the streamed writer in the reading file must produce the same
 * keys. The panel's copyWith and isUnchangedCopyOf let views replace a panel and then tell a real
 * change from a redraw by whether list storage is shared.
 */
#include "models/interactive_panel_spec.h"
#include "utils/json.h"

#include "utils/uuid.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace qb {

using json::Json;

namespace {

// Each text becomes a JSON string through json::toStd; an empty list gives an empty array, not a
// missing key.
Json stringsToJson(const QList<QString>& list)
{
    Json out = Json::array();
    for (const QString& s : list) {
        out.push_back(json::toStd(s));
    }
    return out;
}

// T must have its own toJson; elements are written in list order.
template <typename T> Json listToJson(const QList<T>& list)
{
    Json out = Json::array();
    for (const T& element : list) {
        out.push_back(element.toJson());
    }
    return out;
}

// Identity, not content: two lists count as the same only if they share storage, so equal elements
// read separately compare as different.
template <typename T> bool sameList(const QList<T>& a, const QList<T>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// An absent list and an empty one are told apart: both may have no storage.
template <typename T> bool sameList(const std::optional<QList<T>>& a, const std::optional<QList<T>>& b)
{
    // Both absent counts as the same; one absent and one present does not, even when the present
    // one is empty.
    return a.has_value() == b.has_value() && (!a || sameList(*a, *b));
}

// An absent text leaves the key out; an empty text is still written.
void putIfSet(Json& object, const char* key, const std::optional<QString>& value)
{
    if (value) {
        object[key] = json::toStd(*value);
    }
}

// Whether a text is exactly one of the enumerations' names, all of them ASCII: such a name is its
// text in every encoding a view holds (UTF-8, Latin-1, UTF-16), so the units are compared as they
// are, without a conversion (a file's bytes are read without a QString made of them).
bool isName(QAnyStringView text, const QString& asciiName)
{
    // Visits the view in whichever encoding it holds. A length mismatch ends the test before any
    // unit is compared, so "<" never matches "<=".
    return text.visit([&](auto view) {
        if (view.size() != asciiName.size()) {
            return false;
        }
        const QChar* name = asciiName.constData();
        for (qsizetype i = 0; i < view.size(); ++i) {
            char16_t unit = 0;
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                unit = view.utf16()[i];
            } else {
                // A UTF-8 or Latin-1 byte is widened without sign; a byte above 127 can never
                // equal an ASCII name's unit, so a multi-byte character simply fails to match.
                unit = static_cast<unsigned char>(view.data()[i]);
            }
            if (unit != name[i].unicode()) {
                return false;
            }
        }
        return true;
    });
}

} // namespace

// --- enumerations ---

QString NumericOperator::symbol(Value op)
{
    switch (op) {
    case equalTo:
        return QStringLiteral("==");
    case notEqualTo:
        return QStringLiteral("!=");
    case lessThan:
        return QStringLiteral("<");
    case lessThanOrEqual:
        return QStringLiteral("<=");
    case greaterThan:
        return QStringLiteral(">");
    case greaterThanOrEqual:
        return QStringLiteral(">=");
    }
    // Reached only for a value outside the enumerators, which gets the same symbol that fromSymbol
    // falls back to.
    return QStringLiteral(">=");
}

NumericOperator::Value NumericOperator::fromSymbol(QAnyStringView text)
{
    // Tries each symbol in turn by exact comparison: "<=" gives lessThanOrEqual, while " <=" with
    // a space matches none and gives greaterThanOrEqual.
    for (const Value op : {equalTo, notEqualTo, lessThan, lessThanOrEqual, greaterThan, greaterThanOrEqual}) {
        if (isName(text, symbol(op))) {
            return op;
        }
    }
    return greaterThanOrEqual;
}

bool NumericOperator::evaluate(Value op, double x, double value)
{
    // IEEE comparisons already make every order test and == false with NaN, and != true.
    switch (op) {
    case equalTo:
        return x == value;
    case notEqualTo:
        return x != value;
    case lessThan:
        return x < value;
    case lessThanOrEqual:
        return x <= value;
    case greaterThan:
        return x > value;
    case greaterThanOrEqual:
        return x >= value;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

QString interactiveSideLabel(InteractiveSide side)
{
    return side == InteractiveSide::left ? QStringLiteral("L") : QStringLiteral("R");
}

QString InteractiveSideRule::name(Value rule)
{
    return rule == oppositeSide ? QStringLiteral("oppositeSide") : QStringLiteral("sameSide");
}

InteractiveSideRule::Value InteractiveSideRule::fromString(QAnyStringView text)
{
    // Only the exact text "oppositeSide" selects that rule; any difference in case or white space
    // gives sameSide.
    return isName(text, name(oppositeSide)) ? oppositeSide : sameSide;
}

QString InteractiveImageSize::name(Value size)
{
    switch (size) {
    case small:
        return QStringLiteral("small");
    case medium:
        return QStringLiteral("medium");
    case large:
        return QStringLiteral("large");
    }
    return QStringLiteral("medium");
}

InteractiveImageSize::Value InteractiveImageSize::fromName(QAnyStringView text)
{
    // Exact names, tried in enumerator order; anything else gives medium.
    for (const Value v : {small, medium, large}) {
        if (isName(text, name(v))) {
            return v;
        }
    }
    return medium;
}

QString ImageAspectRatio::name(Value ratio)
{
    switch (ratio) {
    case square:
        return QStringLiteral("square");
    case portrait:
        return QStringLiteral("portrait");
    case landscape:
        return QStringLiteral("landscape");
    }
    return QStringLiteral("square");
}

ImageAspectRatio::Value ImageAspectRatio::fromName(QAnyStringView text)
{
    // Exact names only: "Square" with a capital falls back to square, like any unknown text.
    for (const Value v : {square, portrait, landscape}) {
        if (isName(text, name(v))) {
            return v;
        }
    }
    return square;
}

// --- thresholds, bars, responses ---

NumericThreshold::NumericThreshold(NumericOperator::Value op_, double value_, std::optional<QString> id_,
                                   QString label_)
    : id(id_ ? std::move(*id_) : newUuid()), op(op_), value(value_), label(std::move(label_))
{}

// The id is left out, so every read draws a new one. An empty label is left out and reads back as
// empty.
Json NumericThreshold::toJson() const
{
    Json j = Json::object();
    j["op"] = json::toStd(NumericOperator::symbol(op));
    j["value"] = value;
    if (!label.isEmpty()) {
        j["label"] = json::toStd(label);
    }
    return j;
}

Json CategoryThreshold::toJson() const
{
    Json j = Json::object();
    j["category"] = json::toStd(category);
    j["op"] = json::toStd(NumericOperator::symbol(op));
    j["value"] = value;
    if (!label.isEmpty()) {
        j["label"] = json::toStd(label);
    }
    return j;
}

Json DisplayBarSpec::toJson() const
{
    Json j = Json::object();
    j["label"] = json::toStd(label);
    // An absent source list is left out, meaning every category; an empty list is written as an
    // empty array and stays distinct from absent.
    if (sourceCategories) {
        j["sourceCategories"] = stringsToJson(*sourceCategories);
    }
    return j;
}

Json GradedResponseInfo::toJson() const
{
    Json j = Json::object();
    // The image path is always written, even when empty, while the two optional texts appear only
    // when set.
    j["imagePath"] = json::toStd(imagePath);
    putIfSet(j, "description", description);
    putIfSet(j, "imageData", imageData);
    return j;
}

Json GradedFailureType::toJson() const
{
    Json j = Json::object();
    j["id"] = json::toStd(id);
    j["label"] = json::toStd(label);
    j["weight"] = weight;
    return j;
}

Json InteractiveImplication::toJson() const
{
    Json j = Json::object();
    j["category"] = json::toStd(category);
    j["rule"] = json::toStd(InteractiveSideRule::name(rule));
    // A weight of 1 is left out because the reader gives 1 when the key is absent; any other
    // weight, zero included, is written.
    if (weight != 1) {
        j["weight"] = weight;
    }
    return j;
}

// --- inputs ---

Json InteractiveFindingInput::toJson() const
{
    Json j = Json::object();
    // Exactly one key names the input's kind; the reader checks the kinds in this same order,
    // sideSelect first.
    if (std::holds_alternative<SideSelectInput>(m_kind)) {
        j["sideSelect"] = true;
    } else if (const auto* graded = std::get_if<GradedBySideInput>(&m_kind)) {
        Json inner = Json::object();
        inner["maxAttempts"] = graded->maxAttempts;
        inner["failureTypes"] = listToJson(graded->failureTypes);
        j["gradedBySide"] = std::move(inner);
    } else if (const auto* yesNo = std::get_if<YesNoInput>(&m_kind)) {
        Json inner = Json::object();
        // An absent failing answer is written as null; the reader treats null like a missing key,
        // so it reads back as absent.
        inner["failingAnswer"] = yesNo->failingAnswer ? Json(*yesNo->failingAnswer) : Json(nullptr);
        j["yesNo"] = std::move(inner);
    } else if (const auto* numeric = std::get_if<NumericInput>(&m_kind)) {
        Json inner = Json::object();
        inner["thresholds"] = listToJson(numeric->thresholds);
        j["numeric"] = std::move(inner);
    }
    return j;
}

// --- findings and items ---

InteractiveFinding InteractiveFinding::copyWith(bool newIncludeInOutput) const
{
    // A whole copy, so only includeInOutput differs from this finding.
    InteractiveFinding copy = *this;
    copy.includeInOutput = newIncludeInOutput;
    return copy;
}

Json InteractiveFinding::toJson() const
{
    Json j = Json::object();
    j["id"] = json::toStd(id);
    j["testName"] = json::toStd(testName);
    j["findingDescription"] = json::toStd(findingDescription);
    j["implications"] = listToJson(implications);
    j["input"] = input.toJson();
    j["isCritical"] = isCritical;
    j["includeInOutput"] = includeInOutput;
    j["reverseScore"] = reverseScore;
    putIfSet(j, "clinicalRationale", clinicalRationale);
    if (gradedResponses) {
        Json responses = Json::object();
        // Members are keyed by score text. A score listed twice ends up as one member holding its
        // last response, since assigning to an existing key replaces its value.
        for (const auto& [score, info] : *gradedResponses) {
            responses[json::toStd(score)] = info.toJson();
        }
        j["gradedResponses"] = std::move(responses);
    }
    if (imageSize) {
        j["imageSize"] = json::toStd(InteractiveImageSize::name(*imageSize));
    }
    if (imageAspectRatio) {
        j["imageAspectRatio"] = json::toStd(ImageAspectRatio::name(*imageAspectRatio));
    }
    putIfSet(j, "category", category);
    return j;
}

ImageItem ImageItem::copyWith(const Clearable<QString>& newImagePath) const
{
    // An omitted argument keeps the current path, nullopt clears it and a value replaces it; the
    // id and the image data are carried over unchanged.
    return {id, newImagePath.applyTo(imagePath), imageData};
}

QString PanelItem::id() const
{
    return std::visit(
        [](const auto& item) -> QString {
            using T = std::decay_t<decltype(item)>;
            // A finding item has no id of its own, so its finding's id is used; every other kind
            // carries one.
            if constexpr (std::is_same_v<T, FindingItem>) {
                return item.finding.id;
            } else {
                return item.id;
            }
        },
        m_kind);
}

Json PanelItem::toJson() const
{
    Json j = Json::object();
    // Each item kind has one wrapping key; a heading always writes its title, even when it is
    // empty.
    if (const auto* finding = std::get_if<FindingItem>(&m_kind)) {
        j["finding"] = finding->finding.toJson();
    } else if (const auto* heading = std::get_if<SectionHeadingItem>(&m_kind)) {
        Json inner = Json::object();
        inner["id"] = json::toStd(heading->id);
        inner["title"] = json::toStd(heading->title);
        j["sectionHeading"] = std::move(inner);
    } else if (const auto* sectionBreak = std::get_if<SectionBreakItem>(&m_kind)) {
        Json inner = Json::object();
        inner["id"] = json::toStd(sectionBreak->id);
        j["sectionBreak"] = std::move(inner);
    } else if (const auto* image = std::get_if<ImageItem>(&m_kind)) {
        Json inner = Json::object();
        inner["id"] = json::toStd(image->id);
        putIfSet(inner, "imagePath", image->imagePath);
        putIfSet(inner, "imageData", image->imageData);
        j["image"] = std::move(inner);
    }
    return j;
}

// --- the whole interactive panel ---

QList<InteractiveFinding> InteractivePanelSpec::findings() const
{
    QList<InteractiveFinding> out;
    // Reserves for every item, which is an upper bound because headings, breaks and images are
    // skipped.
    out.reserve(items.size());
    for (const PanelItem& item : items) {
        if (const auto* finding = item.as<FindingItem>()) {
            out.append(finding->finding);
        }
    }
    return out;
}

InteractivePanelSpec InteractivePanelSpec::copyWith(const InteractivePanelSpecChanges& c) const
{
    InteractivePanelSpec copy = *this;
    // A given list replaces the whole list; an absent one keeps the current list, which is then
    // shared with this panel.
    if (c.items) {
        copy.items = *c.items;
    }
    if (c.criticalThresholds) {
        copy.criticalThresholds = *c.criticalThresholds;
    }
    if (c.totalThresholds) {
        copy.totalThresholds = *c.totalThresholds;
    }
    // These std::optional flags fall back to the current value and cannot clear anything, unlike
    // the Clearable texts below.
    copy.displayVisualSummary = c.displayVisualSummary.value_or(displayVisualSummary);
    copy.hideValues = c.hideValues.value_or(hideValues);
    copy.includeDescription = c.includeDescription.value_or(includeDescription);
    copy.includeRationaleInReview = c.includeRationaleInReview.value_or(includeRationaleInReview);
    // Clearable lets a change keep a text, remove it or set it: reviewPrefix given nullopt becomes
    // absent and is then left out of the JSON.
    copy.attributionText = c.attributionText.applyTo(attributionText);
    copy.reviewPrefix = c.reviewPrefix.applyTo(reviewPrefix);
    copy.reviewSuffix = c.reviewSuffix.applyTo(reviewSuffix);
    return copy;
}

bool InteractivePanelSpec::isUnchangedCopyOf(const InteractivePanelSpec& other) const
{
    // Bound by position, so a field added to the record stops this from compiling until it is
    // compared too: a field left out here leaves the views showing what it held before.
    const auto& [items_, categoryOrder_, displayBars_, criticalThresholds_, totalThresholds_,
                 categoryThresholds_, attributionText_, referenceImagePath_, referenceImageData_,
                 displayVisualSummary_, hideValues_, includeDescription_, includeRationaleInReview_,
                 reviewPrefix_, reviewSuffix_] = *this;
    // Lists are compared by shared storage through sameList and every other field by value, so a
    // copyWith that changed no list and no flag compares as unchanged.
    return sameList(items_, other.items) && sameList(categoryOrder_, other.categoryOrder) &&
           sameList(displayBars_, other.displayBars) &&
           sameList(criticalThresholds_, other.criticalThresholds) &&
           sameList(totalThresholds_, other.totalThresholds) &&
           sameList(categoryThresholds_, other.categoryThresholds) &&
           attributionText_ == other.attributionText && referenceImagePath_ == other.referenceImagePath &&
           referenceImageData_ == other.referenceImageData &&
           displayVisualSummary_ == other.displayVisualSummary && hideValues_ == other.hideValues &&
           includeDescription_ == other.includeDescription &&
           includeRationaleInReview_ == other.includeRationaleInReview &&
           reviewPrefix_ == other.reviewPrefix && reviewSuffix_ == other.reviewSuffix;
}

Json InteractivePanelSpec::toJson() const
{
    Json j = Json::object();
    // Items are always written, even when there are none. The three threshold lists are written
    // only when non-empty, and the reader turns a missing list into an empty one.
    j["items"] = listToJson(items);
    if (categoryOrder) {
        j["categoryOrder"] = stringsToJson(*categoryOrder);
    }
    if (displayBars) {
        j["displayBars"] = listToJson(*displayBars);
    }
    if (!criticalThresholds.isEmpty()) {
        j["criticalThresholds"] = listToJson(criticalThresholds);
    }
    if (!totalThresholds.isEmpty()) {
        j["totalThresholds"] = listToJson(totalThresholds);
    }
    if (!categoryThresholds.isEmpty()) {
        j["categoryThresholds"] = listToJson(categoryThresholds);
    }
    putIfSet(j, "attributionText", attributionText);
    putIfSet(j, "referenceImagePath", referenceImagePath);
    putIfSet(j, "referenceImageData", referenceImageData);
    // Always written, because a missing key reads back as true while a new panel holds false;
    // writing the value keeps false as false.
    j["displayVisualSummary"] = displayVisualSummary;
    j["hideValues"] = hideValues;
    // Written only when true, because a missing key reads back as false.
    if (includeDescription) {
        j["includeDescription"] = true;
    }
    if (includeRationaleInReview) {
        j["includeRationaleInReview"] = true;
    }
    putIfSet(j, "reviewPrefix", reviewPrefix);
    putIfSet(j, "reviewSuffix", reviewSuffix);
    return j;
}

} // namespace qb

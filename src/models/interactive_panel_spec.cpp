#include "models/interactive_panel_spec.h"
#include "utils/json.h"

#include "utils/uuid.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qb {

using json::Json;

namespace {

[[noreturn]] void fail(const char* key, const char* what)
{
    throw json::JsonError(std::string("\"") + key + "\" " + what);
}

const Json* present(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

void requireObject(const Json& value, const char* what)
{
    if (!value.is_object()) {
        throw json::JsonError(std::string(what) + " is not a JSON object");
    }
}

// A whole number from a file: integers are taken exactly, reals with their fraction dropped towards
// zero. Files may hold any number; values beyond 64 bits saturate instead of overflowing.
qint64 wholeNumber(const Json& value)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    if (value.is_number_unsigned()) {
        const auto whole = value.get<std::uint64_t>();
        return whole > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<qint64>(whole);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    const double real = value.get<double>();
    if (std::isnan(real)) {
        return 0;
    }
    // 2^63 itself is out of range; -2^63 is not.
    if (real >= 9223372036854775808.0) {
        return kMax;
    }
    if (real <= -9223372036854775808.0) {
        return kMin;
    }
    return static_cast<qint64>(real);
}

qint64 requiredWholeNumber(const Json& object, const char* key)
{
    // Refuses a missing member or one that is not a number.
    (void)json::requiredNumber(object, key);
    return wholeNumber(*present(object, key));
}

const Json* optList(const Json& object, const char* key)
{
    const Json* v = present(object, key);
    if (v && !v->is_array()) {
        fail(key, "is not a list");
    }
    return v;
}

const Json& reqList(const Json& object, const char* key)
{
    const Json* v = present(object, key);
    if (!v) {
        fail(key, "is missing");
    }
    if (!v->is_array()) {
        fail(key, "is not a list");
    }
    return *v;
}

template <typename T, typename Read> QList<T> readList(const Json& list, Read read)
{
    QList<T> out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const Json& element : list) {
        out.append(read(element));
    }
    return out;
}

QList<QString> readStrings(const Json& list, const char* key)
{
    return readList<QString>(list, [key](const Json& e) {
        if (!e.is_string()) {
            fail(key, "holds a value that is not a string");
        }
        return json::toQt(e.get_ref<const std::string&>());
    });
}

Json stringsToJson(const QList<QString>& list)
{
    Json out = Json::array();
    for (const QString& s : list) {
        out.push_back(json::toStd(s));
    }
    return out;
}

template <typename T> Json listToJson(const QList<T>& list)
{
    Json out = Json::array();
    for (const T& element : list) {
        out.push_back(element.toJson());
    }
    return out;
}

template <typename T> bool sameList(const QList<T>& a, const QList<T>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// An absent list and an empty one are told apart: both may have no storage.
template <typename T> bool sameList(const std::optional<QList<T>>& a, const std::optional<QList<T>>& b)
{
    return a.has_value() == b.has_value() && (!a || sameList(*a, *b));
}

void putIfSet(Json& object, const char* key, const std::optional<QString>& value)
{
    if (value) {
        object[key] = json::toStd(*value);
    }
}

// The three forms thresholds have had in files: a list, one object, one bare number.
QList<NumericThreshold> readThresholds(const Json& object, const char* listKey, const char* objectKey,
                                       const char* numberKey)
{
    const auto list = object.find(listKey);
    if (list != object.end() && list->is_array()) {
        return readList<NumericThreshold>(*list, NumericThreshold::fromJson);
    }
    const auto single = object.find(objectKey);
    if (single != object.end() && single->is_object()) {
        return {NumericThreshold::fromJson(*single)};
    }
    const auto number = object.find(numberKey);
    if (number != object.end() && number->is_number()) {
        return {NumericThreshold(NumericOperator::greaterThanOrEqual, number->get<double>())};
    }
    return {};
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
    return QStringLiteral(">=");
}

NumericOperator::Value NumericOperator::fromSymbol(const QString& text)
{
    for (const Value op : {equalTo, notEqualTo, lessThan, lessThanOrEqual, greaterThan, greaterThanOrEqual}) {
        if (symbol(op) == text) {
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

InteractiveSideRule::Value InteractiveSideRule::fromString(const QString& text)
{
    return text == QLatin1String("oppositeSide") ? oppositeSide : sameSide;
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

InteractiveImageSize::Value InteractiveImageSize::fromName(const QString& text)
{
    for (const Value v : {small, medium, large}) {
        if (name(v) == text) {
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

ImageAspectRatio::Value ImageAspectRatio::fromName(const QString& text)
{
    for (const Value v : {square, portrait, landscape}) {
        if (name(v) == text) {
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

NumericThreshold NumericThreshold::fromJson(const Json& object)
{
    requireObject(object, "a threshold");
    const NumericOperator::Value op = NumericOperator::fromSymbol(json::requiredString(object, "op"));
    const double value = json::requiredNumber(object, "value");
    return NumericThreshold(op, value, std::nullopt,
                            json::optionalString(object, "label").value_or(QString()));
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

CategoryThreshold CategoryThreshold::fromJson(const Json& object)
{
    requireObject(object, "a category threshold");
    CategoryThreshold t;
    t.category = json::requiredString(object, "category");
    t.op = NumericOperator::fromSymbol(json::requiredString(object, "op"));
    t.value = json::requiredNumber(object, "value");
    t.label = json::optionalString(object, "label").value_or(QString());
    return t;
}

Json DisplayBarSpec::toJson() const
{
    Json j = Json::object();
    j["label"] = json::toStd(label);
    if (sourceCategories) {
        j["sourceCategories"] = stringsToJson(*sourceCategories);
    }
    return j;
}

DisplayBarSpec DisplayBarSpec::fromJson(const Json& object)
{
    requireObject(object, "a display bar");
    DisplayBarSpec bar;
    bar.label = json::requiredString(object, "label");
    if (const Json* list = optList(object, "sourceCategories")) {
        bar.sourceCategories = readStrings(*list, "sourceCategories");
    }
    return bar;
}

Json GradedResponseInfo::toJson() const
{
    Json j = Json::object();
    j["imagePath"] = json::toStd(imagePath);
    putIfSet(j, "description", description);
    putIfSet(j, "imageData", imageData);
    return j;
}

GradedResponseInfo GradedResponseInfo::fromJson(const Json& value)
{
    if (value.is_string()) {
        return {json::toQt(value.get_ref<const std::string&>()), std::nullopt, std::nullopt};
    }
    requireObject(value, "a graded response");
    return {json::optionalString(value, "imagePath").value_or(QString()),
            json::optionalString(value, "description"), json::optionalString(value, "imageData")};
}

Json GradedFailureType::toJson() const
{
    Json j = Json::object();
    j["id"] = json::toStd(id);
    j["label"] = json::toStd(label);
    j["weight"] = weight;
    return j;
}

GradedFailureType GradedFailureType::fromJson(const Json& object)
{
    requireObject(object, "a failure type");
    return {json::requiredString(object, "id"), json::requiredString(object, "label"),
            requiredWholeNumber(object, "weight")};
}

Json InteractiveImplication::toJson() const
{
    Json j = Json::object();
    j["category"] = json::toStd(category);
    j["rule"] = json::toStd(InteractiveSideRule::name(rule));
    if (weight != 1) {
        j["weight"] = weight;
    }
    return j;
}

InteractiveImplication InteractiveImplication::fromJson(const Json& object)
{
    requireObject(object, "an implication");
    InteractiveImplication i;
    i.category = json::requiredString(object, "category");
    i.rule = InteractiveSideRule::fromString(
        json::optionalString(object, "rule").value_or(QStringLiteral("sameSide")));
    const Json* weight = present(object, "weight");
    if (weight) {
        if (!weight->is_number()) {
            fail("weight", "is not a number");
        }
        i.weight = wholeNumber(*weight);
    }
    return i;
}

// --- inputs ---

Json InteractiveFindingInput::toJson() const
{
    Json j = Json::object();
    if (std::holds_alternative<SideSelectInput>(m_kind)) {
        j["sideSelect"] = true;
    } else if (const auto* graded = std::get_if<GradedBySideInput>(&m_kind)) {
        Json inner = Json::object();
        inner["maxAttempts"] = graded->maxAttempts;
        inner["failureTypes"] = listToJson(graded->failureTypes);
        j["gradedBySide"] = std::move(inner);
    } else if (const auto* yesNo = std::get_if<YesNoInput>(&m_kind)) {
        Json inner = Json::object();
        inner["failingAnswer"] = yesNo->failingAnswer ? Json(*yesNo->failingAnswer) : Json(nullptr);
        j["yesNo"] = std::move(inner);
    } else if (const auto* numeric = std::get_if<NumericInput>(&m_kind)) {
        Json inner = Json::object();
        inner["thresholds"] = listToJson(numeric->thresholds);
        j["numeric"] = std::move(inner);
    }
    return j;
}

InteractiveFindingInput InteractiveFindingInput::fromJson(const Json& object)
{
    requireObject(object, "an input");
    if (object.contains("sideSelect")) {
        return SideSelectInput{};
    }
    if (const Json* graded = present(object, "gradedBySide")) {
        requireObject(*graded, "\"gradedBySide\"");
        GradedBySideInput input;
        input.maxAttempts = requiredWholeNumber(*graded, "maxAttempts");
        input.failureTypes =
            readList<GradedFailureType>(reqList(*graded, "failureTypes"), GradedFailureType::fromJson);
        return input;
    }
    if (const Json* yesNo = present(object, "yesNo")) {
        requireObject(*yesNo, "\"yesNo\"");
        YesNoInput input;
        if (const Json* answer = present(*yesNo, "failingAnswer")) {
            if (!answer->is_boolean()) {
                fail("failingAnswer", "is not a boolean");
            }
            input.failingAnswer = answer->get<bool>();
        }
        return input;
    }
    if (const Json* numeric = present(object, "numeric")) {
        requireObject(*numeric, "\"numeric\"");
        NumericInput input;
        const Json* list = optList(*numeric, "thresholds");
        if (list && !list->empty()) {
            input.thresholds = readList<NumericThreshold>(*list, NumericThreshold::fromJson);
            return input;
        }
        // Older files flagged a numeric answer by one or two bounds.
        if (const Json* above = present(*numeric, "flagIfAtOrAbove")) {
            if (!above->is_number()) {
                fail("flagIfAtOrAbove", "is not a number");
            }
            input.thresholds.append(
                NumericThreshold(NumericOperator::greaterThanOrEqual, above->get<double>()));
        }
        if (const Json* below = present(*numeric, "flagIfAtOrBelow")) {
            if (!below->is_number()) {
                fail("flagIfAtOrBelow", "is not a number");
            }
            input.thresholds.append(NumericThreshold(NumericOperator::lessThanOrEqual, below->get<double>()));
        }
        return input;
    }
    return SideSelectInput{};
}

// --- findings and items ---

InteractiveFinding InteractiveFinding::copyWith(bool newIncludeInOutput) const
{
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

InteractiveFinding InteractiveFinding::fromJson(const Json& object)
{
    requireObject(object, "a finding");
    InteractiveFinding f;
    f.id = json::requiredString(object, "id");
    f.testName = json::requiredString(object, "testName");
    f.findingDescription = json::optionalString(object, "findingDescription").value_or(QString());
    if (const Json* list = optList(object, "implications")) {
        f.implications = readList<InteractiveImplication>(*list, InteractiveImplication::fromJson);
    }
    const auto input = object.find("input");
    if (input != object.end()) {
        if (!input->is_object()) {
            fail("input", "is not an object");
        }
        f.input = InteractiveFindingInput::fromJson(*input);
    }
    f.isCritical = json::boolOr(object, "isCritical", false);
    f.clinicalRationale = json::optionalString(object, "clinicalRationale");
    const char* responsesKey = present(object, "gradedResponses") ? "gradedResponses" : "gradedImages";
    if (const Json* responses = present(object, responsesKey)) {
        if (!responses->is_object()) {
            fail(responsesKey, "is not an object");
        }
        QList<std::pair<QString, GradedResponseInfo>> list;
        for (auto it = responses->begin(); it != responses->end(); ++it) {
            list.append({json::toQt(it.key()), GradedResponseInfo::fromJson(it.value())});
        }
        f.gradedResponses = std::move(list);
    }
    if (const auto size = json::optionalString(object, "imageSize")) {
        f.imageSize = InteractiveImageSize::fromName(*size);
    }
    if (const auto ratio = json::optionalString(object, "imageAspectRatio")) {
        f.imageAspectRatio = ImageAspectRatio::fromName(*ratio);
    }
    f.includeInOutput = json::boolOr(object, "includeInOutput", true);
    f.reverseScore = json::boolOr(object, "reverseScore", false);
    f.category = json::optionalString(object, "category");
    return f;
}

ImageItem ImageItem::copyWith(const Clearable<QString>& newImagePath) const
{
    return {id, newImagePath.applyTo(imagePath), imageData};
}

QString PanelItem::id() const
{
    return std::visit(
        [](const auto& item) -> QString {
            using T = std::decay_t<decltype(item)>;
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

PanelItem PanelItem::fromJson(const Json& object)
{
    requireObject(object, "an item");
    if (const Json* heading = present(object, "sectionHeading")) {
        requireObject(*heading, "\"sectionHeading\"");
        return SectionHeadingItem{json::requiredString(*heading, "id"),
                                  json::optionalString(*heading, "title").value_or(QString())};
    }
    if (const Json* sectionBreak = present(object, "sectionBreak")) {
        requireObject(*sectionBreak, "\"sectionBreak\"");
        return SectionBreakItem{json::requiredString(*sectionBreak, "id")};
    }
    if (const Json* image = present(object, "image")) {
        requireObject(*image, "\"image\"");
        return ImageItem{json::requiredString(*image, "id"), json::optionalString(*image, "imagePath"),
                         json::optionalString(*image, "imageData")};
    }
    if (const Json* finding = present(object, "finding")) {
        return FindingItem{InteractiveFinding::fromJson(*finding)};
    }
    return FindingItem{InteractiveFinding::fromJson(object)};
}

// --- the whole interactive panel ---

QList<InteractiveFinding> InteractivePanelSpec::findings() const
{
    QList<InteractiveFinding> out;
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
    if (c.items) {
        copy.items = *c.items;
    }
    if (c.criticalThresholds) {
        copy.criticalThresholds = *c.criticalThresholds;
    }
    if (c.totalThresholds) {
        copy.totalThresholds = *c.totalThresholds;
    }
    copy.displayVisualSummary = c.displayVisualSummary.value_or(displayVisualSummary);
    copy.hideValues = c.hideValues.value_or(hideValues);
    copy.includeDescription = c.includeDescription.value_or(includeDescription);
    copy.includeRationaleInReview = c.includeRationaleInReview.value_or(includeRationaleInReview);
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
    j["displayVisualSummary"] = displayVisualSummary;
    j["hideValues"] = hideValues;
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

InteractivePanelSpec InteractivePanelSpec::fromJson(const Json& object)
{
    requireObject(object, "an interactive panel");
    InteractivePanelSpec spec;
    spec.criticalThresholds =
        readThresholds(object, "criticalThresholds", "criticalThreshold", "criticalFailThreshold");
    spec.totalThresholds = readThresholds(object, "totalThresholds", "totalThreshold", "totalFailThreshold");

    const auto items = object.find("items");
    if (items != object.end() && items->is_array()) {
        spec.items = readList<PanelItem>(*items, PanelItem::fromJson);
    } else if (const Json* findings = optList(object, "findings")) {
        // Older files: a flat list of findings.
        spec.items = readList<PanelItem>(*findings, [](const Json& e) -> PanelItem {
            return FindingItem{InteractiveFinding::fromJson(e)};
        });
    }

    if (const Json* order = optList(object, "categoryOrder")) {
        spec.categoryOrder = readStrings(*order, "categoryOrder");
    }
    if (const Json* bars = optList(object, "displayBars")) {
        spec.displayBars = readList<DisplayBarSpec>(*bars, DisplayBarSpec::fromJson);
    }
    if (const Json* thresholds = optList(object, "categoryThresholds")) {
        spec.categoryThresholds = readList<CategoryThreshold>(*thresholds, CategoryThreshold::fromJson);
    }
    spec.attributionText = json::optionalString(object, "attributionText");
    spec.referenceImagePath = json::optionalString(object, "referenceImagePath");
    spec.referenceImageData = json::optionalString(object, "referenceImageData");
    spec.displayVisualSummary = json::boolOr(object, "displayVisualSummary", true);
    spec.hideValues = json::boolOr(object, "hideValues", false);
    spec.includeDescription = json::boolOr(object, "includeDescription", false);
    spec.includeRationaleInReview = json::boolOr(object, "includeRationaleInReview", false);
    spec.reviewPrefix = json::optionalString(object, "reviewPrefix");
    spec.reviewSuffix = json::optionalString(object, "reviewSuffix");
    return spec;
}

} // namespace qb

// The readers of the assessment's records, written once for both roads: the general reader's tree
// (json::JsonRef) and the fast parser's document (json::DomValue). Both read through the same
// calls, so a file gives the same records and the same refusals on either road. And the streamed
// writer, which writes the bytes of json::dump(toJson()) without building the tree.
#include "models/interactive_panel_spec.h"

#include "utils/json_dom.h"
#include "utils/json_view.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qb {

using json::DomValue;
using json::Json;
using json::JsonRef;

namespace {

// Every refusal goes through here with the key in quotes, so a message reads like "op" is missing.
// [[noreturn]] lets callers dereference right after the check.
[[noreturn]] void fail(const char* key, const char* what)
{
    throw json::JsonError(std::string("\"") + key + "\" " + what);
}

// The value, unless it is absent or null.
template <typename V> std::optional<V> nonNull(std::optional<V> value)
{
    // Null counts as absent, so "label": null reads exactly like a missing label, in both the
    // optional and the required reads.
    if (value && value->isNull()) {
        return std::nullopt;
    }
    return value;
}

template <typename V> void requireObject(const V& value, const char* what)
{
    // The message names the record being read, for example "a threshold is not a JSON object".
    if (!value.isObject()) {
        throw json::JsonError(std::string(what) + " is not a JSON object");
    }
}

// Whether a text is read as its own copy or as one shared with the same text elsewhere in the
// file (a category, a score key, a label: texts that recur through a long file).
enum class Copy
{
    own,
    shared
};

// The typed reads of json::optionalString and its kin on a member already looked up (absent, null
// or a value), with their messages.
template <Copy kCopy = Copy::own, typename V>
std::optional<QString> stringOf(const std::optional<V>& member, const char* key)
{
    const std::optional<V> value = nonNull(member);
    if (!value) {
        return std::nullopt;
    }
    // A present value of another type is refused, not skipped: "label": 3 throws rather than
    // reading as no label.
    if (!value->isString()) {
        fail(key, "is not a string");
    }
    return kCopy == Copy::shared ? value->sharedString() : value->string();
}

// The same verdicts for a text that is only compared (a name among an enumeration's): its bytes,
// without a QString made of them.
template <typename V> std::optional<QUtf8StringView> utf8Of(const std::optional<V>& member, const char* key)
{
    const std::optional<V> value = nonNull(member);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isString()) {
        fail(key, "is not a string");
    }
    // Returns a view of the value's bytes; callers hand it straight to fromSymbol or fromName and
    // keep only the enumerator it gives.
    return value->utf8();
}

template <typename V> QUtf8StringView requiredUtf8Of(const std::optional<V>& member, const char* key)
{
    // Absent and null both count as missing here, so a required key set to null is refused.
    if (!nonNull(member)) {
        fail(key, "is missing");
    }
    // Cannot be empty after the check above; utf8Of still refuses a value that is not a string.
    return *utf8Of(member, key);
}

template <Copy kCopy = Copy::own, typename V>
QString requiredStringOf(const std::optional<V>& member, const char* key)
{
    if (!nonNull(member)) {
        fail(key, "is missing");
    }
    return *stringOf<kCopy>(member, key);
}

// Returns the value itself, not a double, so each caller picks number() or whole() for the field
// it fills.
template <typename V> V requiredNumberOf(const std::optional<V>& member, const char* key)
{
    const std::optional<V> value = nonNull(member);
    if (!value) {
        fail(key, "is missing");
    }
    if (!value->isNumber()) {
        fail(key, "is not a number");
    }
    return *value;
}

// Absent or null gives the fallback, and any other non-boolean throws: "isCritical": null reads as
// false, while "isCritical": 1 is refused.
template <typename V> bool boolOf(const std::optional<V>& member, const char* key, bool fallback)
{
    const std::optional<V> value = nonNull(member);
    if (!value) {
        return fallback;
    }
    if (!value->isBool()) {
        fail(key, "is not a boolean");
    }
    return value->boolean();
}

template <typename V> std::optional<V> listOf(const std::optional<V>& member, const char* key)
{
    // Checks only presence and type; the caller reads the elements.
    std::optional<V> value = nonNull(member);
    if (value && !value->isArray()) {
        fail(key, "is not a list");
    }
    return value;
}

template <typename V> V requiredListOf(const std::optional<V>& member, const char* key)
{
    // Refuses an absent, null or non-list member; listOf refuses the non-list case.
    const std::optional<V> value = listOf(member, key);
    if (!value) {
        fail(key, "is missing");
    }
    return *value;
}

// The same reads by name, for an object read once (the panel's own members).
template <typename V> std::optional<V> present(const V& object, const char* key)
{
    // Each of these by-name reads does its own lookup per call. They are used where an object is
    // read once per panel or for only a member or two.
    return nonNull(object.member(key));
}

template <typename V> std::optional<QString> optionalString(const V& object, const char* key)
{
    return stringOf(object.member(key), key);
}

template <typename V> QString requiredString(const V& object, const char* key)
{
    return requiredStringOf(object.member(key), key);
}

template <typename V> bool boolOr(const V& object, const char* key, bool fallback)
{
    return boolOf(object.member(key), key, fallback);
}

template <typename V> std::optional<V> optList(const V& object, const char* key)
{
    return listOf(object.member(key), key);
}

// One of a record's names, found among them when the program is compiled: a name the record does
// not list does not compile.
template <const auto& kNames> struct Name
{
    // consteval with a throwing lookup: a misspelt name such as "lable" stops compilation instead
    // of reading nothing at run time.
    consteval Name(const char* name) : index(indexOf(name)) {}
    // Used only in error messages, so refusals name the key as it is spelt in the names array.
    const char* text() const { return kNames[index].data(); }

    std::size_t index;

private:
    static consteval std::size_t indexOf(std::string_view name)
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (kNames[i] == name) {
                return i;
            }
        }
        // A throw during constant evaluation is what turns a wrong name into a compile error; this
        // line is never reached at run time.
        throw "not one of the record's names";
    }
};

// The members of one record under its names, found in one walk over the object's members rather
// than one walk per name: a record in a large file is read many thousands of times.
template <typename V, const auto& kNames> class Fields
{
public:
    using Key = Name<kNames>;

    // members fills one slot per name in a single pass; a name the object lacks leaves its slot
    // empty.
    explicit Fields(const V& object) : m_values(object.members(kNames)) {}

    // The member, null or not.
    const std::optional<V>& member(Key key) const { return m_values[key.index]; }
    // The reads below are the by-name reads, taking a filled slot instead of doing a lookup; each
    // passes the name's text, so messages are the same as with the by-name reads.
    std::optional<V> present(Key key) const { return nonNull(member(key)); }
    std::optional<QString> optionalString(Key key) const { return stringOf(member(key), key.text()); }
    QString requiredString(Key key) const { return requiredStringOf(member(key), key.text()); }
    std::optional<QString> optionalShared(Key key) const
    {
        return stringOf<Copy::shared>(member(key), key.text());
    }
    // The shared reads are used for texts that recur, such as categories, labels and failure ids.
    QString requiredShared(Key key) const { return requiredStringOf<Copy::shared>(member(key), key.text()); }
    std::optional<QUtf8StringView> optionalUtf8(Key key) const { return utf8Of(member(key), key.text()); }
    QUtf8StringView requiredUtf8(Key key) const { return requiredUtf8Of(member(key), key.text()); }
    V requiredNumber(Key key) const { return requiredNumberOf(member(key), key.text()); }
    bool boolOr(Key key, bool fallback) const { return boolOf(member(key), key.text(), fallback); }
    std::optional<V> optList(Key key) const { return listOf(member(key), key.text()); }
    V reqList(Key key) const { return requiredListOf(member(key), key.text()); }

private:
    // One slot per name, in the same order as the names array, indexed by Name::index.
    std::array<std::optional<V>, kNames.size()> m_values;
};

// The names of the records read many times in a file, each in the order the writer writes them.
constexpr json::Names<3> kThresholdNames = {"op", "value", "label"};
constexpr json::Names<3> kResponseNames = {"imagePath", "description", "imageData"};
constexpr json::Names<3> kFailureTypeNames = {"id", "label", "weight"};
constexpr json::Names<3> kImplicationNames = {"category", "rule", "weight"};
// Also lists the two older bound keys, so they are found in the same pass as the thresholds list.
constexpr json::Names<3> kNumericNames = {"thresholds", "flagIfAtOrAbove", "flagIfAtOrBelow"};
constexpr json::Names<2> kGradedBySideNames = {"maxAttempts", "failureTypes"};
constexpr json::Names<4> kInputNames = {"sideSelect", "gradedBySide", "yesNo", "numeric"};
// Includes gradedImages, the older key for graded responses, which the reader tries when
// gradedResponses is absent.
constexpr json::Names<14> kFindingNames = {
    "id",         "testName",         "findingDescription", "implications",      "input",
    "isCritical", "includeInOutput",  "reverseScore",       "clinicalRationale", "gradedResponses",
    "imageSize",  "imageAspectRatio", "category",           "gradedImages"};
constexpr json::Names<4> kItemNames = {"finding", "sectionHeading", "sectionBreak", "image"};
constexpr json::Names<3> kImageNames = {"id", "imagePath", "imageData"};

template <typename T, typename V, typename Read> QList<T> readList(const V& list, Read read)
{
    QList<T> out;
    // size() is used only to reserve. forEachElement fills the list in order, and a throw from any
    // element abandons the whole list.
    out.reserve(static_cast<qsizetype>(list.size()));
    list.forEachElement([&](const V& element) { out.append(read(element)); });
    return out;
}

template <typename V> QList<QString> readStrings(const V& list, const char* key)
{
    // Elements become plain copies of their own, not shared ones; a single non-string element
    // refuses the whole list under the list's key.
    return readList<QString>(list, [key](const V& e) {
        if (!e.isString()) {
            fail(key, "holds a value that is not a string");
        }
        return e.string();
    });
}

template <typename V> struct Reader
{
    static NumericThreshold threshold(const V& object)
    {
        requireObject(object, "a threshold");
        const Fields<V, kThresholdNames> m(object);
        // An unknown op reads as greaterThanOrEqual, but a missing op or one that is not text is
        // refused.
        const NumericOperator::Value op = NumericOperator::fromSymbol(m.requiredUtf8("op"));
        const double value = m.requiredNumber("value").number();
        // No id is passed, so each read draws a fresh UUID; reading the same file twice gives
        // different ids.
        return NumericThreshold(op, value, std::nullopt, m.optionalShared("label").value_or(QString()));
    }

    // The three forms thresholds have had in files: a list, one object, one bare number.
    static QList<NumericThreshold> thresholds(const V& object, const char* listKey, const char* objectKey,
                                              const char* numberKey)
    {
        // The first form that fits wins: the list if it is an array, else the single object, else
        // the bare number. A key of the wrong type is skipped, not refused.
        if (const std::optional<V> list = object.member(listKey); list && list->isArray()) {
            return readList<NumericThreshold>(*list, threshold);
        }
        if (const std::optional<V> single = object.member(objectKey); single && single->isObject()) {
            return {threshold(*single)};
        }
        if (const std::optional<V> number = object.member(numberKey); number && number->isNumber()) {
            // A bare number means at or above: "totalFailThreshold": 10 gives one threshold >= 10.
            return {NumericThreshold(NumericOperator::greaterThanOrEqual, number->number())};
        }
        // When none is found the list is empty, and the writers then leave it out.
        return {};
    }

    static CategoryThreshold categoryThreshold(const V& object)
    {
        requireObject(object, "a category threshold");
        CategoryThreshold t;
        // Each key is read by name with its own lookup. The category is required; the label is
        // optional and empty when absent.
        t.category = requiredString(object, "category");
        t.op = NumericOperator::fromSymbol(requiredUtf8Of(object.member("op"), "op"));
        t.value = requiredNumberOf(object.member("value"), "value").number();
        t.label = optionalString(object, "label").value_or(QString());
        return t;
    }

    static DisplayBarSpec displayBar(const V& object)
    {
        requireObject(object, "a display bar");
        DisplayBarSpec bar;
        bar.label = requiredString(object, "label");
        // An absent or null list leaves the source categories absent, meaning every category; an
        // empty array stays an empty list.
        if (const std::optional<V> list = optList(object, "sourceCategories")) {
            bar.sourceCategories = readStrings(*list, "sourceCategories");
        }
        return bar;
    }

    // A bare text is the image path.
    static GradedResponseInfo gradedResponse(const V& value)
    {
        if (value.isString()) {
            // A bare text fills only the path; the writers always write an object, so such a
            // response is saved in the object form.
            return {value.string(), std::nullopt, std::nullopt};
        }
        requireObject(value, "a graded response");
        const Fields<V, kResponseNames> m(value);
        // A missing path reads as empty and is not refused, unlike the required keys of other
        // records.
        return {m.optionalString("imagePath").value_or(QString()), m.optionalShared("description"),
                m.optionalString("imageData")};
    }

    static GradedFailureType failureType(const V& object)
    {
        requireObject(object, "a failure type");
        const Fields<V, kFailureTypeNames> m(object);
        // All three keys are required; the weight is taken through whole().
        return {m.requiredShared("id"), m.requiredShared("label"), m.requiredNumber("weight").whole()};
    }

    static InteractiveImplication implication(const V& object)
    {
        requireObject(object, "an implication");
        const Fields<V, kImplicationNames> m(object);
        InteractiveImplication i;
        i.category = m.requiredShared("category");
        // A missing rule reads as sameSide, and so does any unknown name.
        i.rule =
            InteractiveSideRule::fromString(m.optionalUtf8("rule").value_or(QUtf8StringView("sameSide")));
        // Absent or null leaves the weight at 1, the value the writers leave out.
        if (const std::optional<V> weight = m.present("weight")) {
            if (!weight->isNumber()) {
                fail("weight", "is not a number");
            }
            i.weight = weight->whole();
        }
        return i;
    }

    static NumericInput numericInput(const V& numeric)
    {
        requireObject(numeric, "\"numeric\"");
        const Fields<V, kNumericNames> m(numeric);
        NumericInput input;
        const std::optional<V> list = m.optList("thresholds");
        // A non-empty list wins and the older bounds are ignored. An empty or absent list falls
        // through, so {"thresholds": [], "flagIfAtOrAbove": 7} reads as one threshold >= 7.
        if (list && list->size() > 0) {
            input.thresholds = readList<NumericThreshold>(*list, threshold);
            return input;
        }
        // Older files flagged a numeric answer by one or two bounds.
        if (const std::optional<V> above = m.present("flagIfAtOrAbove")) {
            if (!above->isNumber()) {
                fail("flagIfAtOrAbove", "is not a number");
            }
            input.thresholds.append(NumericThreshold(NumericOperator::greaterThanOrEqual, above->number()));
        }
        if (const std::optional<V> below = m.present("flagIfAtOrBelow")) {
            if (!below->isNumber()) {
                fail("flagIfAtOrBelow", "is not a number");
            }
            // With both bounds present the input holds two thresholds, the at-or-above one first.
            input.thresholds.append(NumericThreshold(NumericOperator::lessThanOrEqual, below->number()));
        }
        return input;
    }

    static InteractiveFindingInput input(const V& object)
    {
        requireObject(object, "an input");
        const Fields<V, kInputNames> m(object);
        // Uses member, not present: any sideSelect key, even null or false, selects side
        // selection, and it outranks every other kind in the same object.
        if (m.member("sideSelect")) {
            return SideSelectInput{};
        }
        if (const std::optional<V> graded = m.present("gradedBySide")) {
            requireObject(*graded, "\"gradedBySide\"");
            const Fields<V, kGradedBySideNames> g(*graded);
            GradedBySideInput input;
            input.maxAttempts = g.requiredNumber("maxAttempts").whole();
            // maxAttempts and failureTypes are both required; any bad failure type refuses the
            // whole input.
            input.failureTypes = readList<GradedFailureType>(g.reqList("failureTypes"), failureType);
            return input;
        }
        if (const std::optional<V> yesNo = m.present("yesNo")) {
            requireObject(*yesNo, "\"yesNo\"");
            YesNoInput input;
            // Absent or null leaves the failing answer absent, which matches the null the writers
            // put there.
            if (const std::optional<V> answer = present(*yesNo, "failingAnswer")) {
                if (!answer->isBool()) {
                    fail("failingAnswer", "is not a boolean");
                }
                input.failingAnswer = answer->boolean();
            }
            return input;
        }
        if (const std::optional<V> numeric = m.present("numeric")) {
            return numericInput(*numeric);
        }
        // An input object with none of the four keys reads as side selection, the same as a
        // finding with no input at all.
        return SideSelectInput{};
    }

    static void gradedResponses(const Fields<V, kFindingNames>& m, InteractiveFinding& f)
    {
        const char* key = "gradedResponses";
        // gradedResponses is tried first, and gradedImages is read only when it is absent or null.
        // The key named in any message follows whichever one was taken.
        std::optional<V> responses = m.present("gradedResponses");
        if (!responses) {
            key = "gradedImages";
            responses = m.present("gradedImages");
        }
        if (!responses) {
            return;
        }
        if (!responses->isObject()) {
            fail(key, "is not an object");
        }
        QList<std::pair<QString, GradedResponseInfo>> list;
        list.reserve(static_cast<qsizetype>(responses->size()));
        // Members arrive in file order, which becomes the order in which responses are offered;
        // each value may be a bare text or an object.
        responses->forEachMember([&](const QString& score, const V& value) {
            list.append({score, gradedResponse(value)});
        });
        f.gradedResponses = std::move(list);
    }

    static InteractiveFinding finding(const V& object)
    {
        requireObject(object, "a finding");
        const Fields<V, kFindingNames> m(object);
        InteractiveFinding f;
        // Only id and testName are required; every other key has a default when it is absent or
        // null.
        f.id = m.requiredString("id");
        f.testName = m.requiredString("testName");
        f.findingDescription = m.optionalString("findingDescription").value_or(QString());
        if (const std::optional<V> list = m.optList("implications")) {
            f.implications = readList<InteractiveImplication>(*list, implication);
        }
        // Uses member, not present, so "input": null is refused as not an object instead of being
        // treated as absent.
        if (const std::optional<V>& in = m.member("input")) {
            if (!in->isObject()) {
                fail("input", "is not an object");
            }
            f.input = input(*in);
        }
        f.isCritical = m.boolOr("isCritical", false);
        f.clinicalRationale = m.optionalString("clinicalRationale");
        gradedResponses(m, f);
        // Any present text sets the size; an unknown name still sets it, to medium, rather than
        // leaving it absent.
        if (const auto size = m.optionalUtf8("imageSize")) {
            f.imageSize = InteractiveImageSize::fromName(*size);
        }
        if (const auto ratio = m.optionalUtf8("imageAspectRatio")) {
            f.imageAspectRatio = ImageAspectRatio::fromName(*ratio);
        }
        // includeInOutput is the one finding flag that defaults to true when absent.
        f.includeInOutput = m.boolOr("includeInOutput", true);
        f.reverseScore = m.boolOr("reverseScore", false);
        f.category = m.optionalShared("category");
        return f;
    }

    // An object with none of the item keys is read as a bare finding.
    static PanelItem item(const V& object)
    {
        requireObject(object, "an item");
        const Fields<V, kItemNames> m(object);
        // Checked in a fixed order: heading, break, image, finding. The first present key decides,
        // and any others in the same object are ignored.
        if (const std::optional<V> heading = m.present("sectionHeading")) {
            requireObject(*heading, "\"sectionHeading\"");
            // A heading's id is required; its title is empty when absent.
            return SectionHeadingItem{requiredString(*heading, "id"),
                                      optionalString(*heading, "title").value_or(QString())};
        }
        if (const std::optional<V> sectionBreak = m.present("sectionBreak")) {
            requireObject(*sectionBreak, "\"sectionBreak\"");
            return SectionBreakItem{requiredString(*sectionBreak, "id")};
        }
        if (const std::optional<V> image = m.present("image")) {
            requireObject(*image, "\"image\"");
            const Fields<V, kImageNames> i(*image);
            return ImageItem{i.requiredString("id"), i.optionalString("imagePath"),
                             i.optionalString("imageData")};
        }
        if (const std::optional<V> inner = m.present("finding")) {
            return FindingItem{finding(*inner)};
        }
        // With no item key, the object itself is read as a finding, so it must carry id and
        // testName.
        return FindingItem{finding(object)};
    }

    static void items(const V& object, InteractivePanelSpec& spec)
    {
        // An items array wins. An items key of another type is passed over and findings is read
        // instead, which is refused if present but not a list. When neither is there, the panel
        // has no items.
        if (const std::optional<V> list = object.member("items"); list && list->isArray()) {
            spec.items = readList<PanelItem>(*list, item);
        } else if (const std::optional<V> findings = optList(object, "findings")) {
            // Older files: a flat list of findings.
            spec.items = readList<PanelItem>(*findings,
                                             [](const V& e) -> PanelItem { return FindingItem{finding(e)}; });
        }
    }

    static InteractivePanelSpec spec(const V& object)
    {
        requireObject(object, "an interactive panel");
        InteractivePanelSpec spec;
        // Each threshold list is read from whichever of its three keys fits first; none gives an
        // empty list.
        spec.criticalThresholds =
            thresholds(object, "criticalThresholds", "criticalThreshold", "criticalFailThreshold");
        spec.totalThresholds = thresholds(object, "totalThresholds", "totalThreshold", "totalFailThreshold");
        items(object, spec);
        if (const std::optional<V> order = optList(object, "categoryOrder")) {
            spec.categoryOrder = readStrings(*order, "categoryOrder");
        }
        if (const std::optional<V> bars = optList(object, "displayBars")) {
            spec.displayBars = readList<DisplayBarSpec>(*bars, displayBar);
        }
        if (const std::optional<V> list = optList(object, "categoryThresholds")) {
            spec.categoryThresholds = readList<CategoryThreshold>(*list, categoryThreshold);
        }
        spec.attributionText = optionalString(object, "attributionText");
        spec.referenceImagePath = optionalString(object, "referenceImagePath");
        spec.referenceImageData = optionalString(object, "referenceImageData");
        // A file without this key shows the visual summary, although a new panel starts without
        // it; for that reason the writers always write this flag.
        spec.displayVisualSummary = boolOr(object, "displayVisualSummary", true);
        spec.hideValues = boolOr(object, "hideValues", false);
        spec.includeDescription = boolOr(object, "includeDescription", false);
        spec.includeRationaleInReview = boolOr(object, "includeRationaleInReview", false);
        spec.reviewPrefix = optionalString(object, "reviewPrefix");
        spec.reviewSuffix = optionalString(object, "reviewSuffix");
        return spec;
    }
};

using GeneralReader = Reader<JsonRef>;

} // namespace

NumericThreshold NumericThreshold::fromJson(const Json& object)
{
    // Each fromJson wraps the tree in a JsonRef and runs the shared reader, so its refusals match
    // fromDom's.
    return GeneralReader::threshold(JsonRef(object));
}

CategoryThreshold CategoryThreshold::fromJson(const Json& object)
{
    return GeneralReader::categoryThreshold(JsonRef(object));
}

DisplayBarSpec DisplayBarSpec::fromJson(const Json& object)
{
    return GeneralReader::displayBar(JsonRef(object));
}

GradedResponseInfo GradedResponseInfo::fromJson(const Json& value)
{
    return GeneralReader::gradedResponse(JsonRef(value));
}

GradedFailureType GradedFailureType::fromJson(const Json& object)
{
    return GeneralReader::failureType(JsonRef(object));
}

InteractiveImplication InteractiveImplication::fromJson(const Json& object)
{
    return GeneralReader::implication(JsonRef(object));
}

InteractiveFindingInput InteractiveFindingInput::fromJson(const Json& object)
{
    return GeneralReader::input(JsonRef(object));
}

InteractiveFinding InteractiveFinding::fromJson(const Json& object)
{
    return GeneralReader::finding(JsonRef(object));
}

PanelItem PanelItem::fromJson(const Json& object)
{
    return GeneralReader::item(JsonRef(object));
}

InteractivePanelSpec InteractivePanelSpec::fromJson(const Json& object)
{
    return GeneralReader::spec(JsonRef(object));
}

InteractivePanelSpec InteractivePanelSpec::fromDom(const json::DomValue& object)
{
    // Runs the same reader templates on the fast parser's document, so both ways of reading refuse
    // the same files.
    return Reader<DomValue>::spec(object);
}

// --- the streamed writer: the members in the order and under the conditions of toJson ---

namespace {

// These writer overloads repeat toJson's rules. A key written here but not there, or the other way
// round, breaks the promise that write matches json::dump of toJson.
void putIfSet(json::Writer& out, std::string_view key, const std::optional<QString>& value)
{
    if (value) {
        out.member(key, *value);
    }
}

void putBool(json::Writer& out, std::string_view key, bool value)
{
    out.key(key);
    out.boolean(value);
}

void putInteger(json::Writer& out, std::string_view key, qint64 value)
{
    out.key(key);
    out.integer(value);
}

// Writes the key and a whole array, even when the list is empty.
void putStrings(json::Writer& out, std::string_view key, const QList<QString>& list)
{
    out.key(key);
    out.beginArray();
    for (const QString& text : list) {
        out.string(text);
    }
    out.endArray();
}

template <typename T, typename Write>
void putList(json::Writer& out, std::string_view key, const QList<T>& list, Write write)
{
    out.key(key);
    out.beginArray();
    for (const T& element : list) {
        write(out, element);
    }
    out.endArray();
}

// Same members and conditions as NumericThreshold::toJson: no id, and the label only when it is
// non-empty.
void writeThreshold(json::Writer& out, const NumericThreshold& t)
{
    out.beginObject();
    out.member("op", NumericOperator::symbol(t.op));
    out.member("value", t.value);
    if (!t.label.isEmpty()) {
        out.member("label", t.label);
    }
    out.endObject();
}

void writeCategoryThreshold(json::Writer& out, const CategoryThreshold& t)
{
    out.beginObject();
    out.member("category", t.category);
    out.member("op", NumericOperator::symbol(t.op));
    out.member("value", t.value);
    if (!t.label.isEmpty()) {
        out.member("label", t.label);
    }
    out.endObject();
}

void writeDisplayBar(json::Writer& out, const DisplayBarSpec& bar)
{
    out.beginObject();
    out.member("label", bar.label);
    if (bar.sourceCategories) {
        putStrings(out, "sourceCategories", *bar.sourceCategories);
    }
    out.endObject();
}

void writeFailureType(json::Writer& out, const GradedFailureType& type)
{
    out.beginObject();
    out.member("id", type.id);
    out.member("label", type.label);
    putInteger(out, "weight", type.weight);
    out.endObject();
}

void writeImplication(json::Writer& out, const InteractiveImplication& implication)
{
    out.beginObject();
    out.member("category", implication.category);
    out.member("rule", InteractiveSideRule::name(implication.rule));
    // Same rule as toJson: a weight of 1 is left out because the reader restores it.
    if (implication.weight != 1) {
        putInteger(out, "weight", implication.weight);
    }
    out.endObject();
}

void writeInput(json::Writer& out, const InteractiveFindingInput& input)
{
    // Unlike the other record writers, this one writes its own key, since an input always sits
    // under "input" in a finding.
    out.key("input");
    out.beginObject();
    // Tested in the same order as toJson, so exactly one kind key is written.
    if (input.as<SideSelectInput>()) {
        putBool(out, "sideSelect", true);
    } else if (const auto* graded = input.as<GradedBySideInput>()) {
        out.key("gradedBySide");
        out.beginObject();
        putInteger(out, "maxAttempts", graded->maxAttempts);
        putList(out, "failureTypes", graded->failureTypes, writeFailureType);
        out.endObject();
    } else if (const auto* yesNo = input.as<YesNoInput>()) {
        out.key("yesNo");
        out.beginObject();
        out.key("failingAnswer");
        if (yesNo->failingAnswer) {
            out.boolean(*yesNo->failingAnswer);
        } else {
            // An absent failing answer is written as null, as toJson does; the reader reads it
            // back as absent.
            out.null();
        }
        out.endObject();
    } else if (const auto* numeric = input.as<NumericInput>()) {
        out.key("numeric");
        out.beginObject();
        putList(out, "thresholds", numeric->thresholds, writeThreshold);
        out.endObject();
    }
    out.endObject();
}

void writeResponse(json::Writer& out, const GradedResponseInfo& info)
{
    out.beginObject();
    out.member("imagePath", info.imagePath);
    putIfSet(out, "description", info.description);
    putIfSet(out, "imageData", info.imageData);
    out.endObject();
}

void writeResponses(json::Writer& out, const QList<std::pair<QString, GradedResponseInfo>>& responses)
{
    out.key("gradedResponses");
    out.beginObject();
    // A score given twice is one member, in the place of its first with its last response, as an
    // object holds it.
    std::vector<std::string> keys;
    // The keys are converted once and kept in a vector that is filled before any view into it is
    // taken, so growing the vector cannot move bytes under the map's string_views.
    keys.reserve(static_cast<std::size_t>(responses.size()));
    for (const auto& response : responses) {
        keys.push_back(json::toStd(response.first));
    }
    std::unordered_map<std::string_view, std::size_t> last;
    last.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A later duplicate overwrites an earlier one, so each key maps to the index of its last
        // response: keys "1", "2", "1" map "1" to 2 and "2" to 1.
        last[keys[i]] = i;
    }
    for (const std::string_view key : keys) {
        const auto it = last.find(key);
        if (it == last.end()) {
            continue;
        }
        // Continuing the example, "1" writes the third response and "2" the second; the second "1"
        // finds no entry and is skipped.
        out.key(key);
        writeResponse(out, responses[static_cast<qsizetype>(it->second)].second);
        // Written: a later mention of the score is passed over.
        last.erase(it);
    }
    out.endObject();
}

void writeFinding(json::Writer& out, const InteractiveFinding& f)
{
    out.beginObject();
    out.member("id", f.id);
    out.member("testName", f.testName);
    // The description and the three flags are always written; only the optional fields depend on
    // being set.
    out.member("findingDescription", f.findingDescription);
    putList(out, "implications", f.implications, writeImplication);
    writeInput(out, f.input);
    putBool(out, "isCritical", f.isCritical);
    putBool(out, "includeInOutput", f.includeInOutput);
    putBool(out, "reverseScore", f.reverseScore);
    putIfSet(out, "clinicalRationale", f.clinicalRationale);
    if (f.gradedResponses) {
        // gradedResponses is the only key written, so a finding read from gradedImages is saved
        // under gradedResponses.
        writeResponses(out, *f.gradedResponses);
    }
    if (f.imageSize) {
        out.member("imageSize", InteractiveImageSize::name(*f.imageSize));
    }
    if (f.imageAspectRatio) {
        out.member("imageAspectRatio", ImageAspectRatio::name(*f.imageAspectRatio));
    }
    putIfSet(out, "category", f.category);
    out.endObject();
}

void writeItem(json::Writer& out, const PanelItem& item)
{
    out.beginObject();
    if (const auto* finding = item.as<FindingItem>()) {
        // Every item is wrapped under its kind's key, so a finding read bare is written wrapped.
        out.key("finding");
        writeFinding(out, finding->finding);
    } else if (const auto* heading = item.as<SectionHeadingItem>()) {
        out.key("sectionHeading");
        out.beginObject();
        out.member("id", heading->id);
        out.member("title", heading->title);
        out.endObject();
    } else if (const auto* sectionBreak = item.as<SectionBreakItem>()) {
        out.key("sectionBreak");
        out.beginObject();
        out.member("id", sectionBreak->id);
        out.endObject();
    } else if (const auto* image = item.as<ImageItem>()) {
        out.key("image");
        out.beginObject();
        out.member("id", image->id);
        putIfSet(out, "imagePath", image->imagePath);
        putIfSet(out, "imageData", image->imageData);
        out.endObject();
    }
    out.endObject();
}

} // namespace

void InteractivePanelSpec::write(json::Writer& out) const
{
    out.beginObject();
    // Items are always written; the rest follows toJson's order and conditions so the bytes match.
    putList(out, "items", items, writeItem);
    if (categoryOrder) {
        putStrings(out, "categoryOrder", *categoryOrder);
    }
    if (displayBars) {
        putList(out, "displayBars", *displayBars, writeDisplayBar);
    }
    if (!criticalThresholds.isEmpty()) {
        putList(out, "criticalThresholds", criticalThresholds, writeThreshold);
    }
    if (!totalThresholds.isEmpty()) {
        putList(out, "totalThresholds", totalThresholds, writeThreshold);
    }
    if (!categoryThresholds.isEmpty()) {
        putList(out, "categoryThresholds", categoryThresholds, writeCategoryThreshold);
    }
    putIfSet(out, "attributionText", attributionText);
    putIfSet(out, "referenceImagePath", referenceImagePath);
    putIfSet(out, "referenceImageData", referenceImageData);
    // Both flags are always written, as in toJson; displayVisualSummary must be, since a missing
    // key reads back as true.
    putBool(out, "displayVisualSummary", displayVisualSummary);
    putBool(out, "hideValues", hideValues);
    if (includeDescription) {
        putBool(out, "includeDescription", true);
    }
    if (includeRationaleInReview) {
        putBool(out, "includeRationaleInReview", true);
    }
    putIfSet(out, "reviewPrefix", reviewPrefix);
    putIfSet(out, "reviewSuffix", reviewSuffix);
    out.endObject();
}

} // namespace qb

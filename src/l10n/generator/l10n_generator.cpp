// Makes the message catalogue's C++ from the translators' files, one JSON file per language.
//
//   l10n_generator <header template> <output folder> <English file> <other language files...>
//
// Every file is one object of key -> text in the same order, with "@@locale" naming its language.
// The English file also declares, under "@key", the arguments of each message that takes them (in
// the order of the operation's parameters) and a description; the other files need not repeat it.
// A text names its arguments as "{name}". A count may choose a form for exactly one:
// "{count, plural, =1{...} other{...}}"; "other" is required. A placeholder of the type "link" is
// no argument: it stands for the address of that name in utils/site_links.h.
//
// Every problem found in any file is printed as "file: key: problem" and fails the run, so a
// catalogue that lacks a key or a placeholder never builds.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Int becomes an int parameter written through digits(), and String becomes a const QString&
// parameter inserted as it is. Link becomes no parameter at all, but a call to site::<name>().
enum class ArgType
{
    Int,
    String,
    Link,
};

// One entry of a message's "placeholders" object in the English file.
struct Placeholder
{
    std::string name;
    ArgType type;
};

// What a message declares in the English file.
struct Declaration
{
    // Kept in the JSON object's order (ordered_json); parameters() walks this vector, so that
    // order is the order of the generated C++ parameters.
    std::vector<Placeholder> placeholders;
    // Written as a // comment above the message's pure virtual in the generated header; empty when
    // the English file gives none or gives a non-string.
    std::string description;

    // Linear search by name. The pointer points into placeholders and stays valid only while that
    // vector is not changed.
    const Placeholder* find(const std::string& name) const
    {
        for (const Placeholder& p : placeholders) {
            if (p.name == name)
                return &p;
        }
        return nullptr;
    }
    // A key is a message with arguments when anything but a link fills it.
    bool takesArguments() const
    {
        // A key whose only placeholders are links stays a plain key. It gets a Key entry and an
        // accessor, and its link calls are written inside ownText.
        return std::any_of(placeholders.begin(), placeholders.end(),
                           [](const Placeholder& p) { return p.type != ArgType::Link; });
    }
};

struct Piece
{
    // True: text holds a placeholder name to be filled. False: text is literal.
    bool isPlaceholder = false;
    std::string text; // the literal text, or the placeholder's name

    // Defaulted so Pattern's equality can compare the piece vectors element by element.
    bool operator==(const Piece&) const = default;
};

// A text split into literals and placeholders; with a plural, the form for exactly one apart.
struct Pattern
{
    // The name counted by the plural, e.g. "count" for "{count, plural, ...}".
    std::string pluralArgument; // empty: one form for every count
    // The whole text for a count of 1, with the text before and after the plural included; empty
    // when there is no plural.
    std::vector<Piece> one;
    // The whole text for every other count, or the whole text when there is no plural.
    std::vector<Piece> other;

    // Compares all three fields; ownMessages uses this to tell whether a child language's message
    // equals its parent's.
    bool operator==(const Pattern&) const = default;

    // Collects every name the text fills. The plural argument counts even when no form mentions
    // it, so "{count, plural, =1{one} other{many}}" gives {count}.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        if (!pluralArgument.empty())
            found.insert(pluralArgument);
        for (const auto* form : {&one, &other}) {
            for (const Piece& piece : *form) {
                if (piece.isPlaceholder)
                    found.insert(piece.text);
            }
        }
        return found;
    }
};

struct Language
{
    std::string path;
    std::string locale;
    // Kept in file order because checkLanguage compares the order with English and the generated
    // code follows the English order.
    std::vector<std::pair<std::string, std::string>> texts; // in file order
    // Filled by checkLanguage only for keys that parse and match their declaration.
    std::map<std::string, Pattern> patterns;
    // Points into run's languages vector, which is never resized after it is built, so the pointer
    // stays valid.
    const Language* parent = nullptr;
    // Set when another language names this one as its parent. The generated class then loses
    // "final" and gains a protected constructor taking a locale name.
    bool hasChildren = false;
};

// Every problem is collected here instead of stopping at the first. run writes no file while any
// is present and prints them all at the end.
std::vector<std::string> g_errors;

void fail(const std::string& path, const std::string& key, const std::string& problem)
{
    // For example, ("ja.json", "title", "is missing") gives "ja.json: title: is missing"; an empty
    // key leaves out the middle part.
    g_errors.push_back(path + ": " + (key.empty() ? std::string() : key + ": ") + problem);
}

bool isIdentifier(std::string_view name)
{
    // An ASCII letter or underscore first, then letters, digits or underscores, because keys and
    // placeholder names become C++ identifiers in the generated code.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string fileName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "zh_Hant" -> "ZhHant".
std::string className(const std::string& locale)
{
    // "zh_Hant": z is upper-cased, h lowered, '_' sets upper again, then H, a, n, t, giving
    // "AppLocalizationsZhHant". Letters after the first of each part are lowered, so "zh_HANT"
    // gives the same name.
    std::string name = "AppLocalizations";
    bool upper = true;
    for (char c : locale) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        upper = false;
    }
    return name;
}

std::string fileStem(const std::string& locale)
{
    // Everything is lower-cased with underscores kept: "zh_Hant" gives
    // "app_localizations_zh_hant", the stem of both generated files.
    std::string stem = "app_localizations_";
    for (char c : locale)
        stem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return stem;
}

// Literals and "{name}" placeholders up to the end of the text, or up to the "}" that closes a
// plural form when inForm is set. A plural is read by the caller; here it is an error.
bool readPieces(std::string_view text, size_t& at, bool inForm, std::vector<Piece>& pieces,
                std::string& problem)
{
    // Collects characters between placeholders. flush pushes them as one literal piece and skips
    // an empty run.
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty())
            pieces.push_back({false, literal});
        literal.clear();
    };
    // at is shared with the caller. On a true return it stands after a form's closing "}", on the
    // "{" that starts a plural, or at the end of the text.
    while (at < text.size()) {
        const char c = text[at];
        if (c == '}') {
            if (!inForm) {
                problem = "a \"}\" closes nothing";
                return false;
            }
            flush();
            ++at;
            return true;
        }
        if (c != '{') {
            literal += c;
            ++at;
            continue;
        }
        // The first of "}", "," or "{" after the opening brace decides: "}" ends a {name}, ","
        // starts a plural, and another "{" is a nested brace.
        const size_t end = text.find_first_of("},{", at + 1);
        if (end == std::string_view::npos) {
            problem = "a \"{\" is never closed";
            return false;
        }
        if (text[end] != '}') {
            if (text[end] == '{') {
                problem = "a \"{\" opens no placeholder";
                return false;
            }
            // The start of a plural: the caller handles it at the top level only.
            if (inForm) {
                problem = "only a plain {name} may stand inside a plural form";
                return false;
            }
            // at is left on the plural's "{", so parsePattern reads the counted name from there.
            flush();
            return true;
        }
        // For "{count}" with the brace at 5, end is 11, and substr(6, 5) gives "count".
        const std::string name(text.substr(at + 1, end - at - 1));
        if (!isIdentifier(name)) {
            problem = "\"{" + name + "}\" is no placeholder name";
            return false;
        }
        flush();
        pieces.push_back({true, name});
        at = end + 1;
    }
    // The text ended while a plural form was still open.
    if (inForm) {
        problem = "a plural form is never closed";
        return false;
    }
    flush();
    return true;
}

void skipSpaces(std::string_view text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool parsePattern(std::string_view text, Pattern& pattern, std::string& problem)
{
    // For "Copied {count, plural, =1{one} other{{count} items}}!", this reads "Copied " into
    // before and stops on the plural's "{".
    size_t at = 0;
    std::vector<Piece> before;
    if (!readPieces(text, at, false, before, problem))
        return false;
    // No plural: the whole text is the other form, and one stays empty.
    if (at >= text.size()) {
        pattern.other = std::move(before);
        return true;
    }

    // "{count, plural, =1{...} other{...}}" with text before and after it allowed.
    const size_t comma = text.find(',', at);
    // Takes the characters between "{" and the comma. A space before the comma stays in the name,
    // and isIdentifier then rejects it.
    pattern.pluralArgument = std::string(text.substr(at + 1, comma - at - 1));
    if (!isIdentifier(pattern.pluralArgument)) {
        problem = "\"{" + pattern.pluralArgument + ",\" is no placeholder name";
        return false;
    }
    at = comma + 1;
    skipSpaces(text, at);
    // The word "plural" must follow, after optional spaces.
    if (text.substr(at, 6) != "plural") {
        problem = "only \"{name, plural, ...}\" is understood after a name and a comma";
        return false;
    }
    at += 6;
    skipSpaces(text, at);
    if (at >= text.size() || text[at] != ',') {
        problem = "\"plural\" must be followed by a comma";
        return false;
    }
    ++at;
    // Keyed by selector, so each of "=1" and "other" is read at most once.
    std::map<std::string, std::vector<Piece>> forms;
    for (;;) {
        skipSpaces(text, at);
        if (at >= text.size()) {
            problem = "a plural is never closed";
            return false;
        }
        if (text[at] == '}') {
            ++at;
            break;
        }
        // The selector is whatever lies between at and the next "{", with trailing spaces trimmed,
        // e.g. "other " gives "other".
        const size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            problem = "a plural form has no text in braces";
            return false;
        }
        size_t selectorEnd = open;
        while (selectorEnd > at && std::isspace(static_cast<unsigned char>(text[selectorEnd - 1])))
            --selectorEnd;
        const std::string selector(text.substr(at, selectorEnd - at));
        if (selector != "=1" && selector != "other") {
            problem = "the plural form \"" + selector + "\" is not understood (only =1 and other)";
            return false;
        }
        if (forms.count(selector)) {
            problem = "the plural form \"" + selector + "\" is written twice";
            return false;
        }
        // In form mode, readPieces reads the form's pieces and moves past its closing "}".
        at = open + 1;
        if (!readPieces(text, at, true, forms[selector], problem))
            return false;
    }
    if (!forms.count("other")) {
        problem = "a plural needs its \"other\" form";
        return false;
    }
    std::vector<Piece> after;
    // Reads the text after the plural's "}". A second plural makes readPieces stop on its "{",
    // which leaves at short of the end.
    if (!readPieces(text, at, false, after, problem))
        return false;
    if (at < text.size()) {
        problem = "only one plural is understood in a text";
        return false;
    }
    // Builds one complete text per form: before, then the form, then after.
    const auto joined = [&](const std::vector<Piece>& middle) {
        std::vector<Piece> all = before;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), after.begin(), after.end());
        // Adjacent literals become one, so that equal texts compare equal however they are split.
        std::vector<Piece> merged;
        for (const Piece& piece : all) {
            if (!piece.isPlaceholder && !merged.empty() && !merged.back().isPlaceholder)
                merged.back().text += piece.text;
            else
                merged.push_back(piece);
        }
        return merged;
    };
    pattern.other = joined(forms["other"]);
    // Without a "=1" form, one repeats other exactly. Pattern equality then holds, and
    // languageSource writes no branch for a count of 1.
    pattern.one = joined(forms.count("=1") ? forms["=1"] : forms["other"]);
    return true;
}

bool readFile(const std::string& path, std::string& contents)
{
    // Binary mode passes every byte, UTF-8 and line ends included, through unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& contents)
{
    // An unchanged file keeps its time, so that an edit of one language recompiles that one alone.
    std::string previous;
    // An identical file is not written.
    if (readFile(path, previous) && previous == contents)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    out.close();
    // Checked after close, so a file that could not be opened or fully written is reported as an
    // error.
    if (!out) {
        fail(path, {}, "cannot be written");
        return false;
    }
    return true;
}

// Reads one language file: its locale, its texts in order, and (for English) the declarations.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool readLanguage(const std::string& path, Language& language, std::map<std::string, Json>* metadata)
{
    std::string contents;
    if (!readFile(path, contents)) {
        fail(path, {}, "cannot be read");
        return false;
    }
    std::set<std::string> seen;
    Json root;
    try {
        // A key written twice would otherwise silently keep one of its texts.
        root = Json::parse(contents, [&](int depth, nlohmann::json::parse_event_t event, Json& parsed) {
            if (depth == 1 && event == nlohmann::json::parse_event_t::key) {
                const std::string key = parsed.get<std::string>();
                if (!seen.insert(key).second)
                    fail(path, key, "is written twice");
            }
            return true;
        });
    } catch (const std::exception& e) {
        // nlohmann's parse errors derive from std::exception, so the message names the position of
        // the problem.
        fail(path, {}, std::string("is no valid JSON: ") + e.what());
        return false;
    }
    if (!root.is_object()) {
        fail(path, {}, "must hold one object of key -> text");
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        // A non-string "@@locale" leaves locale empty, which the file-name check below reports.
        if (key == "@@locale") {
            if (it->is_string())
                language.locale = it->get<std::string>();
            continue;
        }
        // Any other "@" key is metadata. For files other than English, metadata is null, so such
        // keys are skipped without checks.
        if (key.rfind('@', 0) == 0) {
            // The leading "@" is dropped: "@title" is stored under "title" to match its text key.
            if (metadata)
                (*metadata)[key.substr(1)] = *it;
            continue;
        }
        if (!isIdentifier(key)) {
            fail(path, key, "is no valid key name");
            continue;
        }
        if (!it->is_string()) {
            fail(path, key, "must be a text");
            continue;
        }
        language.texts.emplace_back(key, it->get<std::string>());
    }
    // The file name up to its last '.': "messages/zh_Hant.json" gives "zh_Hant". A name without a
    // dot is kept whole.
    const std::string stem = fileName(path).substr(0, fileName(path).rfind('.'));
    if (language.locale.empty() || language.locale != stem) {
        fail(path, {}, "must name its language in \"@@locale\" as its file is named (\"" + stem + "\")");
        return false;
    }
    language.path = path;
    return true;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::map<std::string, Declaration> readDeclarations(const std::string& path,
                                                    const std::map<std::string, Json>& metadata,
                                                    const Language& english)
{
    std::set<std::string> keys;
    for (const auto& [key, text] : english.texts)
        keys.insert(key);
    std::map<std::string, Declaration> declarations;
    // metadata is a std::map, so keys are processed in name order. Each placeholders object still
    // keeps its JSON order.
    for (const auto& [key, meta] : metadata) {
        if (!keys.count(key)) {
            fail(path, "@" + key, "describes a key that has no text");
            continue;
        }
        Declaration declaration;
        // A rejected entry adds no declaration. checkLanguage then treats the key as declaring
        // nothing and also reports any placeholders it uses.
        if (!meta.is_object()) {
            fail(path, "@" + key, "must be an object");
            continue;
        }
        if (meta.contains("description") && meta["description"].is_string())
            declaration.description = meta["description"].get<std::string>();
        if (meta.contains("placeholders")) {
            const Json& placeholders = meta["placeholders"];
            if (!placeholders.is_object()) {
                fail(path, "@" + key, "\"placeholders\" must be an object");
                continue;
            }
            for (auto it = placeholders.begin(); it != placeholders.end(); ++it) {
                // Anything other than an object with a string "type" gives an empty type, which
                // the checks below reject.
                const std::string type = it->is_object() && it->contains("type") && (*it)["type"].is_string()
                                             ? (*it)["type"].get<std::string>()
                                             : std::string();
                ArgType argType;
                if (type == "int")
                    argType = ArgType::Int;
                else if (type == "String")
                    argType = ArgType::String;
                else if (type == "link")
                    argType = ArgType::Link;
                else {
                    fail(path, "@" + key,
                         "placeholder \"" + it.key() + "\" needs the type int, String or link");
                    continue;
                }
                if (!isIdentifier(it.key())) {
                    fail(path, "@" + key, "\"" + it.key() + "\" is no valid placeholder name");
                    // A rejected placeholder is left out of the declaration, so a text that uses
                    // it is also reported later as a mismatch.
                    continue;
                }
                declaration.placeholders.push_back({it.key(), argType});
            }
        }
        // A key with only a description still gets a declaration. With no non-link placeholder it
        // remains a plain key.
        declarations[key] = std::move(declaration);
    }
    return declarations;
}

// The set is sorted: {"name", "count"} gives "{count}, {name}", and an empty set gives "none".
std::string join(const std::set<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "{" : ", {") + name + "}";
    return out.empty() ? "none" : out;
}

// Every language has the English keys, in their order, with the same placeholders.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void checkLanguage(Language& language, const Language& english,
                   const std::map<std::string, Declaration>& declarations)
{
    std::set<std::string> own;
    for (const auto& [key, text] : language.texts)
        own.insert(key);
    std::set<std::string> known;
    for (const auto& [key, text] : english.texts) {
        known.insert(key);
        if (!own.count(key))
            fail(language.path, key, "is missing");
    }
    for (const auto& [key, text] : language.texts) {
        if (!known.count(key))
            fail(language.path, key, "is not a key of the English file");
    }
    // Both lists hold only keys shared by the two files, so missing or extra keys are not reported
    // a second time as order errors, and the lists have equal length.
    std::vector<std::string> ownOrder, englishOrder;
    for (const auto& [key, text] : language.texts) {
        if (known.count(key))
            ownOrder.push_back(key);
    }
    for (const auto& [key, text] : english.texts) {
        if (own.count(key))
            englishOrder.push_back(key);
    }
    // Only the first mismatch is reported. English a, b, c against b, a, c reports "b" with
    // "expected a".
    for (size_t i = 0; i < ownOrder.size(); ++i) {
        if (ownOrder[i] != englishOrder[i]) {
            fail(language.path, ownOrder[i],
                 "is out of the English file's order (expected " + englishOrder[i] + ")");
            break;
        }
    }

    // Stands in for keys with no declaration; any placeholder such a text uses is then a mismatch.
    static const Declaration none;
    for (const auto& [key, text] : language.texts) {
        if (!known.count(key))
            continue;
        const auto found = declarations.find(key);
        const Declaration& declaration = found == declarations.end() ? none : found->second;
        Pattern pattern;
        std::string problem;
        // English passes through here as well, since run checks every language including it, so
        // English texts are validated against their own declarations.
        if (!parsePattern(text, pattern, problem)) {
            fail(language.path, key, problem);
            continue;
        }
        std::set<std::string> declared;
        for (const Placeholder& p : declaration.placeholders)
            declared.insert(p.name);
        const std::set<std::string> used = pattern.names();
        // Compared as sets, so order and repetition do not matter, but every declared name, links
        // included, must appear.
        if (used != declared) {
            fail(language.path, key,
                 "uses the placeholders " + join(used) + " where the English file declares " +
                     join(declared));
            continue;
        }
        if (!pattern.pluralArgument.empty()) {
            const Placeholder* counted = declaration.find(pattern.pluralArgument);
            // A plural may count only an Int placeholder; counting a String or link placeholder is
            // rejected.
            if (!counted || counted->type != ArgType::Int) {
                fail(language.path, key, "a plural must count an int placeholder");
                continue;
            }
        }
        language.patterns[key] = std::move(pattern);
    }
}

// Writes the text as a C++ QStringLiteral. Quote, backslash, newline and tab get their usual
// escapes, and bytes of 0x80 and above are copied raw, so UTF-8 stays intact.
std::string cppLiteral(std::string_view text)
{
    std::string out = "QStringLiteral(\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            // Other control bytes and DEL become three-digit octal escapes, e.g. byte 1 gives
            // "\001". An octal escape stops after three digits, so a digit that follows stays its
            // own character.
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else
            out += c;
    }
    return out + "\")";
}

// The pieces joined, so that an argument is inserted as it comes (a "%1" in a file name stays).
std::string expression(const std::vector<Piece>& pieces, const Declaration& declaration)
{
    // An empty text produces QString() rather than an empty expression.
    if (pieces.empty())
        return "QString()";
    std::string out;
    for (const Piece& piece : pieces) {
        if (!out.empty())
            out += " + ";
        if (!piece.isPlaceholder) {
            out += cppLiteral(piece.text);
            continue;
        }
        // find cannot return null here: checkLanguage already matched every used name with the
        // declaration, and generation runs only without errors.
        switch (declaration.find(piece.text)->type) {
        case ArgType::Int:
            out += "digits(" + piece.text + ")";
            break;
        case ArgType::String:
            out += piece.text;
            break;
        case ArgType::Link:
            // A link placeholder named supportPage becomes site::supportPage().
            out += "site::" + piece.text + "()";
            break;
        }
    }
    return out;
}

// count as int and fileName as String give "int count, const QString& fileName". Links take no
// parameter.
std::string parameters(const Declaration& declaration)
{
    std::string out;
    for (const Placeholder& p : declaration.placeholders) {
        if (p.type == ArgType::Link)
            continue;
        if (!out.empty())
            out += ", ";
        out += (p.type == ArgType::Int ? "int " : "const QString& ") + p.name;
    }
    return out;
}

const char* const kGeneratedNote =
    "// Generated by l10n_generator from the language files in src/l10n/messages; edit those instead.\n";

// Refers to the English language and the declarations owned by run; both outlive every use of this
// struct.
struct Catalogue
{
    const Language* english = nullptr;
    const std::map<std::string, Declaration>* declarations = nullptr;

    // True for a key that gets its own virtual method: declared with at least one non-link
    // placeholder. Every other key is an entry of Key.
    bool isMessage(const std::string& key) const
    {
        const auto found = declarations->find(key);
        return found != declarations->end() && found->second.takesArguments();
    }
    const Declaration& declaration(const std::string& key) const
    {
        static const Declaration none;
        const auto found = declarations->find(key);
        return found == declarations->end() ? none : found->second;
    }
};

// The search resumes after the inserted text, so a replacement that contains the marker does not
// loop.
void replaceAll(std::string& text, const std::string& marker, const std::string& with)
{
    size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        text.replace(at, marker.size(), with);
        at += with.size();
    }
}

// The markers that occupy a whole line include their "\n", so the marker line disappears with
// them. The key count marker sits inside a line and has none.
std::string header(std::string templ, const Catalogue& catalogue)
{
    std::string keys, texts, messages;
    int count = 0;
    // The English file's order sets the order of the Key enumerators, the accessors and the pure
    // virtual messages.
    for (const auto& [key, text] : catalogue.english->texts) {
        if (catalogue.isMessage(key)) {
            const Declaration& d = catalogue.declaration(key);
            if (!d.description.empty())
                messages += "    // " + d.description + "\n";
            messages += "    virtual QString " + key + "(" + parameters(d) + ") const = 0;\n";
            continue;
        }
        // The number of plain keys, i.e. of Key enumerators, replaces @QB_L10N_KEY_COUNT@.
        ++count;
        keys += "        " + key + ",\n";
        // "title" gives an inline accessor title() that returns text(Key::title).
        texts += "    QString " + key + "() const\n    {\n        return text(Key::" + key + ");\n    }\n";
    }
    replaceAll(templ, "@QB_L10N_GENERATED_NOTE@\n", kGeneratedNote);
    replaceAll(templ, "@QB_L10N_KEYS@\n", keys);
    replaceAll(templ, "@QB_L10N_KEY_COUNT@", std::to_string(count));
    replaceAll(templ, "@QB_L10N_TEXTS@\n", texts);
    replaceAll(templ, "@QB_L10N_MESSAGES@\n", messages);
    return templ;
}

// Generates AppLocalizations::keyName, a switch that returns each plain key's own name as a
// string.
std::string keyNames(const Catalogue& catalogue)
{
    std::string out = kGeneratedNote;
    out += "#include \"l10n/generated/app_localizations.h\"\n\nnamespace qb {\n\n"
           "QString AppLocalizations::keyName(Key key)\n{\n    switch (key) {\n";
    for (const auto& [key, text] : catalogue.english->texts) {
        if (!catalogue.isMessage(key))
            out += "    case Key::" + key + ":\n        return QStringLiteral(\"" + key + "\");\n";
    }
    out += "    }\n    return {};\n}\n\n} // namespace qb\n";
    return out;
}

// The messages a language writes itself: all of them, or for a specialisation those that differ.
std::vector<std::string> ownMessages(const Language& language, const Catalogue& catalogue)
{
    // With no parent, every message is listed. For zh_Hant, a message whose parsed pattern equals
    // zh's is skipped, and the zh implementation is inherited.
    std::vector<std::string> keys;
    for (const auto& [key, text] : language.texts) {
        if (!catalogue.isMessage(key))
            continue;
        // at() finds both keys, because every language that passed checkLanguage holds a pattern
        // for every English key.
        if (language.parent && language.parent->patterns.at(key) == language.patterns.at(key))
            continue;
        keys.push_back(key);
    }
    return keys;
}

std::string languageHeader(const Language& language, const Catalogue& catalogue)
{
    const std::string name = className(language.locale);
    const std::string base = language.parent ? className(language.parent->locale) : "AppLocalizations";
    std::string out = "#pragma once\n\n";
    out += kGeneratedNote;
    // The parent's header is included so the base class is declared before it is derived from.
    out += "#include \"l10n/generated/" +
           (language.parent ? fileStem(language.parent->locale) : std::string("app_localizations")) +
           ".h\"\n\n";
    out += "namespace qb {\n\n";
    // "final" only when no other language specialises this one.
    out += "class " + name + (language.hasChildren ? "" : " final") + " : public " + base + "\n{\npublic:\n";
    out += "    " + name + "() : " + base + "(QStringLiteral(\"" + language.locale + "\")) {}\n\n";
    for (const std::string& key : ownMessages(language, catalogue))
        out += "    QString " + key + "(" + parameters(catalogue.declaration(key)) + ") const override;\n";
    out += "\nprotected:\n";
    if (language.hasChildren)
        out += "    explicit " + name + "(QString localeName) : " + base + "(std::move(localeName)) {}\n\n";
    out += "    QString ownText(Key key) const override;\n};\n\n} // namespace qb\n";
    return out;
}

std::string languageSource(const Language& language, const Catalogue& catalogue)
{
    const std::string name = className(language.locale);
    std::string out = kGeneratedNote;
    out += "#include \"l10n/generated/" + fileStem(language.locale) + ".h\"\n\n";
    out += "#include \"utils/site_links.h\"\n\nnamespace qb {\n\n";
    out += "QString " + name + "::ownText(Key key) const\n{\n    switch (key) {\n";
    // Plain texts are compared with the parent as raw strings. Messages are compared as parsed
    // patterns instead.
    std::map<std::string, std::string> parentTexts;
    if (language.parent) {
        for (const auto& [key, text] : language.parent->texts)
            parentTexts[key] = text;
    }
    for (const auto& [key, text] : language.texts) {
        // A plain text equal to the parent's gets no case; it falls into the default branch and
        // reaches the parent's ownText. Every key exists in the parent, so the lookup never adds
        // an empty entry here.
        if (catalogue.isMessage(key) || (language.parent && parentTexts[key] == text))
            continue;
        out += "    case Key::" + key + ":\n        return " +
               expression(language.patterns.at(key).other, catalogue.declaration(key)) + ";\n";
    }
    // With a parent, a default branch breaks out and delegates. Without one, the switch has no
    // default and unmatched keys return an empty QString.
    if (language.parent) {
        out += "    default:\n        break;\n    }\n    return " + className(language.parent->locale) +
               "::ownText(key);\n}\n";
    } else {
        out += "    }\n    return {};\n}\n";
    }
    for (const std::string& key : ownMessages(language, catalogue)) {
        const Declaration& d = catalogue.declaration(key);
        const Pattern& pattern = language.patterns.at(key);
        out += "\nQString " + name + "::" + key + "(" + parameters(d) + ") const\n{\n";
        // The branch is written only when the forms differ. For example, "=1{Button copied.}
        // other{{count} buttons copied.}" yields "if (count == 1)" before the general return.
        if (!pattern.pluralArgument.empty() && pattern.one != pattern.other)
            out += "    if (" + pattern.pluralArgument + " == 1)\n        return " +
                   expression(pattern.one, d) + ";\n";
        out += "    return " + expression(pattern.other, d) + ";\n}\n";
    }
    out += "\n} // namespace qb\n";
    return out;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
int run(int argc, char** argv)
{
    // The template, the output folder and the English file are required. Usage errors return 2;
    // problems in the files return 1.
    if (argc < 4) {
        std::cerr << "usage: l10n_generator <header template> <output folder> <English file> [other language "
                     "files]\n";
        return 2;
    }
    const std::string templatePath = argv[1];
    const std::string outputDir = argv[2];

    // Sized once and never resized, because Language::parent keeps pointers into it.
    std::vector<Language> languages(static_cast<size_t>(argc - 3));
    std::map<std::string, Json> metadata;
    bool read = true;
    // readLanguage is called before the && so every file is read and reported even after an
    // earlier one failed.
    for (int i = 3; i < argc; ++i)
        read = readLanguage(argv[i], languages[static_cast<size_t>(i - 3)], i == 3 ? &metadata : nullptr) &&
               read;
    std::string templ;
    // A missing template is recorded but does not stop the checks; no file is written because
    // g_errors is no longer empty.
    if (!readFile(templatePath, templ))
        fail(templatePath, {}, "cannot be read");

    if (read) {
        // The first language file is the English one; its keys and declarations are the standard
        // for all others.
        const Language& english = languages.front();
        const std::map<std::string, Declaration> declarations =
            readDeclarations(english.path, metadata, english);
        std::set<std::string> locales;
        for (Language& language : languages) {
            // Two files naming the same locale would generate the same class and file names.
            if (!locales.insert(language.locale).second)
                fail(language.path, {}, "names a language that another file names too");
            checkLanguage(language, english, declarations);
        }
        // "zh_Hant" specialises "zh": it writes every key, and keeps the texts that read the same.
        for (Language& language : languages) {
            // The parent is the locale up to its last "_": "zh_Hant" looks for "zh". With no such
            // file, the language has no parent and writes everything itself.
            const auto cut = language.locale.rfind('_');
            if (cut == std::string::npos)
                continue;
            for (Language& other : languages) {
                if (other.locale == language.locale.substr(0, cut)) {
                    language.parent = &other;
                    other.hasChildren = true;
                }
            }
        }

        if (g_errors.empty()) {
            const Catalogue catalogue{&english, &declarations};
            // writeFile reports its own failures into g_errors, which sets the exit code below.
            writeFile(outputDir + "/app_localizations.h", header(templ, catalogue));
            writeFile(outputDir + "/app_localizations_keys.cpp", keyNames(catalogue));
            for (const Language& language : languages) {
                writeFile(outputDir + "/" + fileStem(language.locale) + ".h",
                          languageHeader(language, catalogue));
                writeFile(outputDir + "/" + fileStem(language.locale) + ".cpp",
                          languageSource(language, catalogue));
            }
        }
    }

    for (const std::string& error : g_errors)
        std::cerr << error << "\n";
    // 0 only when no file had a problem and every output was written.
    return g_errors.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A build step that dies of an exception would fail the build without saying why.
    try {
        // Errors thrown inside run, e.g. by std::map::at or by nlohmann's accessors, end here with
        // a message on stderr and exit code 1.
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "l10n_generator: " << e.what() << "\n";
        return 1;
    }
}

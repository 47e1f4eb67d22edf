/*
 * Classifies a button's output as text or as one of three whole-output tokens, each a prefix, a
 * payload and a closing "}}", and extracts that payload; inference accepts empty payloads,
 * extraction refuses them.
 */
#include "models/button_action_type.h"

namespace qb {

namespace {

bool wholeToken(const QString& trimmed, const QString& prefix, QString* payload)
{
    // The size check keeps the payload length computed below from going negative.
    if (!trimmed.startsWith(prefix) || !trimmed.endsWith(QLatin1String("}}")) ||
        trimmed.size() < prefix.size() + 2) {
        return false;
    }
    const QString inner = trimmed.mid(prefix.size(), trimmed.size() - prefix.size() - 2);
    // A payload that spans lines is not a token, so multi-line output stays text.
    if (inner.contains(QLatin1Char('\n')) || inner.contains(QLatin1Char('\r'))) {
        return false;
    }
    if (payload) {
        *payload = inner;
    }
    return true;
}

} // namespace

QString ButtonActionType::tokenPrefix(Value kind)
{
    switch (kind) {
    case injectImage:
        return QStringLiteral("{{image:");
    case openFile:
        return QStringLiteral("{{file:");
    case openLink:
        return QStringLiteral("{{url:");
    case text:
        break;
    }
    return {};
}

ButtonActionType::Value ButtonActionType::inferFromOutput(const QString& output)
{
    if (output.isEmpty()) {
        return text;
    }
    const QString trimmed = output.trimmed();
    // The three prefixes differ and none begins another, so at most one kind can match.
    for (const Value kind : {injectImage, openFile, openLink}) {
        if (wholeToken(trimmed, tokenPrefix(kind), nullptr)) {
            return kind;
        }
    }
    return text;
}

bool ButtonActionType::tokenPayload(const QString& output, Value kind, QString* payload)
{
    if (kind == text) {
        return false;
    }
    QString inner;
    // Example: "  {{file:C:/a.txt}} " trims to an openFile token with payload "C:/a.txt", while
    // "{{file:}}" matches with an empty payload and is refused.
    if (!wholeToken(output.trimmed(), tokenPrefix(kind), &inner) || inner.isEmpty()) {
        return false;
    }
    if (payload) {
        *payload = inner;
    }
    return true;
}

} // namespace qb

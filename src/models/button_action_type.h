#pragma once

#include <QString>

namespace qb {

// What a button's output does. Never stored: always derived from the output.
class ButtonActionType
{
public:
    enum Value
    {
        text,
        injectImage,
        openFile,
        openLink
    };

    // Empty payloads count, so that an editor can switch a button to an action before its
    // path or link is typed.
    static Value inferFromOutput(const QString& output);

    // The payload of a whole-output token of the given kind, when the trimmed output is one;
    // empty payloads are not accepted (the click road passes such an output on as text).
    static bool tokenPayload(const QString& output, Value kind, QString* payload);

    static QString tokenPrefix(Value kind);
};

} // namespace qb

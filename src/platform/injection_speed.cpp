/*
 * Maps each speed to its label, description and stored form, and chooses how a text is delivered.
 * Fixed speeds ignore the text; the automatic speed pastes long texts and types short ones with
 * the configured delay per character.
 */
#include "platform/injection_speed.h"

#include <cmath>

namespace qb {

QString InjectionSpeed::label() const
{
    switch (m_value) {
    case instant:
        return QStringLiteral("Instant");
    case fast:
        return QStringLiteral("Fast");
    case typewriter:
        return QStringLiteral("Typewriter");
    case automatic:
        break;
    }
    // Reached for automatic and for any value outside the enum.
    return QStringLiteral("Auto");
}

QString InjectionSpeed::description() const
{
    switch (m_value) {
    case instant:
        return QStringLiteral("Always paste immediately (fastest)");
    case fast:
        return QStringLiteral("Always type quickly (10ms per character)");
    case typewriter:
        return QStringLiteral("Always type slowly for visibility (50ms per character)");
    case automatic:
        break;
    }
    return QStringLiteral("Smart: Fast for short text (<20 chars), Instant for long text");
}

const QList<InjectionSpeed>& InjectionSpeed::values()
{
    static const QList<InjectionSpeed> all = {instant, fast, typewriter, automatic};
    return all;
}

InjectionSpeed InjectionSpeed::fromString(const QString& stored)
{
    // Matching ignores case; any unknown or empty string falls back to automatic.
    const QString lower = stored.toLower();
    if (lower == u"instant") {
        return instant;
    }
    if (lower == u"fast") {
        return fast;
    }
    if (lower == u"typewriter") {
        return typewriter;
    }
    return automatic;
}

InjectionStrategy InjectionSpeed::strategyForText(InjectionSpeed speed, const QString& text,
                                                  double autoTypingSpeedMs)
{
    switch (speed) {
    case instant:
        return {0, true};
    case fast:
        return {fastDelayMs, false};
    case typewriter:
        return {typewriterDelayMs, false};
    case automatic:
        break;
    }
    // Length is counted in UTF-16 units: 21 units are pasted, 20 are typed.
    if (text.size() > autoPasteThreshold) {
        return {0, true};
    }
    // NaN and infinities give 0; otherwise the fraction is dropped and the result clamped to
    // 0..100000, so 12.9 becomes 12 and -5 becomes 0.
    const double delay = std::isfinite(autoTypingSpeedMs) ? std::trunc(autoTypingSpeedMs) : 0.0;
    return {static_cast<int>(qBound(0.0, delay, 100000.0)), false};
}

} // namespace qb

#pragma once

#include <QString>

namespace qb {

// A locale as the catalogue sees it: a language with an optional script and an optional region.
// Unlike QLocale it keeps "no script" apart from a script implied by the region.
struct AppLocale
{
    QString languageCode;
    QString scriptCode;  // empty when none
    QString countryCode; // empty when none

    // The parts that are set, joined by underscores: "de", "zh_Hant", "zh_Hant_TW".
    QString name() const;

    // Reads a BCP 47 tag or an underscore name ("zh-Hant-TW", "en_US", "de"); variants,
    // extensions and an encoding suffix are dropped, letter case is normalised.
    static AppLocale fromTag(const QString& tag);

    bool operator==(const AppLocale&) const = default;
};

} // namespace qb

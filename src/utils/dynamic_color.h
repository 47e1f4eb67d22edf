#pragma once

#include <QRgb>

// Dynamic colour: the HCT colour space (CAM16 hue and chroma with L* tone), tonal palettes and the
// fidelity colour scheme that keeps a seed colour's own hue and chroma in its primary roles.
namespace qb::color {

// CAM16 appearance of an sRGB colour under the default viewing conditions (D65, mid-grey
// background, average surround).
struct Cam16
{
    double hue = 0;
    double chroma = 0;
    double j = 0;
    double q = 0;
    double m = 0;
    double s = 0;

    static Cam16 fromArgb(QRgb argb);
};

// A colour by hue (degrees), chroma and tone (L*, 0 black to 100 white). Always holds the values of
// the sRGB colour it stands for, which may have less chroma than asked for.
struct Hct
{
    double hue = 0;
    double chroma = 0;
    double tone = 0;
    QRgb argb = 0xff000000;

    static Hct fromArgb(QRgb argb);
    // The sRGB colour nearest in hue with the exact tone and the chroma as close as the gamut allows.
    static Hct from(double hue, double chroma, double tone);
};

double lstarFromArgb(QRgb argb);
double yFromLstar(double lstar);
double lstarFromY(double y);
// WCAG contrast ratio of two tones, 1 to 21.
double ratioOfTones(double toneA, double toneB);
double contrastRatio(QRgb a, QRgb b);

// All tones of one hue and chroma.
class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    static TonalPalette fromArgb(QRgb argb);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    QRgb tone(double tone) const { return Hct::from(m_hue, m_chroma, tone).argb; }
    Hct hct(double tone) const { return Hct::from(m_hue, m_chroma, tone); }

private:
    double m_hue = 0;
    double m_chroma = 0;
};

// Hues and chromas a scheme draws its roles from.
struct SchemePalettes
{
    Hct source;
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;
};

// The colour roles of a scheme.
struct ColorScheme
{
    QRgb primary = 0;
    QRgb onPrimary = 0;
    QRgb primaryContainer = 0;
    QRgb onPrimaryContainer = 0;
    QRgb inversePrimary = 0;
    QRgb secondary = 0;
    QRgb onSecondary = 0;
    QRgb secondaryContainer = 0;
    QRgb onSecondaryContainer = 0;
    QRgb tertiary = 0;
    QRgb onTertiary = 0;
    QRgb tertiaryContainer = 0;
    QRgb onTertiaryContainer = 0;
    QRgb error = 0;
    QRgb onError = 0;
    QRgb errorContainer = 0;
    QRgb onErrorContainer = 0;
    QRgb background = 0;
    QRgb onBackground = 0;
    QRgb surface = 0;
    QRgb surfaceDim = 0;
    QRgb surfaceBright = 0;
    QRgb surfaceContainerLowest = 0;
    QRgb surfaceContainerLow = 0;
    QRgb surfaceContainer = 0;
    QRgb surfaceContainerHigh = 0;
    QRgb surfaceContainerHighest = 0;
    QRgb onSurface = 0;
    QRgb surfaceVariant = 0;
    QRgb onSurfaceVariant = 0;
    QRgb inverseSurface = 0;
    QRgb inverseOnSurface = 0;
    QRgb outline = 0;
    QRgb outlineVariant = 0;
    QRgb shadow = 0;
    QRgb scrim = 0;
    QRgb surfaceTint = 0;

    bool operator==(const ColorScheme&) const = default;
};

// Colours whose hue and chroma read as bile (dark yellow-greens) are lifted to tone 70.
bool isDisliked(const Hct& hct);
Hct fixIfDisliked(const Hct& hct);

// The colour opposite the input in warmth, at the input's chroma and tone.
Hct temperatureComplement(const Hct& input);

SchemePalettes fidelityPalettes(QRgb source);
// contrastLevel: -1 reduced, 0 standard, 0.5 medium, 1 high.
ColorScheme fidelityScheme(QRgb source, bool dark = false, double contrastLevel = 0.0);

} // namespace qb::color

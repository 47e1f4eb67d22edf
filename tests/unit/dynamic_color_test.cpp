/*
 * Pins down the colour maths of qb::color against fixed numbers. It covers the Cam16 values of the
 * primaries and white, the ARGB to Hct round trip over a sampled RGB grid, and clamping when
 * chroma is out of gamut. It also covers tonal palettes, contrast ratios, the lifting of disliked
 * colours, and fidelity schemes built from a seed. The scheme tests check that accents keep the
 * seed's hue, that text on its background reaches 4.5:1 in light and dark, and that contrast level
 * 1.0 separates roles more than 0.0.
 */
#include "utils/dynamic_color.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qb::color;

namespace {

// The seed shared by several tests; DislikedColoursAreLifted needs fixIfDisliked to leave it
// unchanged.
constexpr QRgb kSeed = 0xff2f7cf6;

// Shortest angle between two hues in degrees, from 0 to 180: for 350 and 10, d is 340 and the
// result 20.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

TEST(DynamicColor, Cam16OfPrimariesAndWhite)
{
    struct Case
    {
        QRgb argb;
        double hue, chroma, j, m, s, q;
    };
    // Each row pins hue, chroma and the j, m, s and q fields of one colour, each to within 0.002.
    const Case cases[] = {
        {0xffff0000, 27.408, 113.357, 46.445, 89.494, 91.889, 105.988},
        {0xff00ff00, 142.139, 108.410, 79.331, 85.587, 78.604, 138.520},
        {0xff0000ff, 282.788, 87.230, 25.465, 68.867, 93.674, 78.481},
        {0xffffffff, 209.492, 2.869, 100.0, 2.265, 12.068, 155.521},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argb);
        const Cam16 cam = Cam16::fromArgb(c.argb);
        EXPECT_NEAR(cam.hue, c.hue, 0.002);
        EXPECT_NEAR(cam.chroma, c.chroma, 0.002);
        EXPECT_NEAR(cam.j, c.j, 0.002);
        EXPECT_NEAR(cam.m, c.m, 0.002);
        EXPECT_NEAR(cam.s, c.s, 0.002);
        EXPECT_NEAR(cam.q, c.q, 0.002);
    }
    // Black is tested apart because its J and chroma must be exactly zero, not just near.
    const Cam16 black = Cam16::fromArgb(0xff000000);
    EXPECT_DOUBLE_EQ(black.j, 0.0);
    EXPECT_DOUBLE_EQ(black.chroma, 0.0);
}

TEST(DynamicColor, HctRoundTripsEverySampledColour)
{
    const Hct seed = Hct::fromArgb(kSeed);
    // The seed is checked on its own first, so a failure there stands out from the grid sweep.
    EXPECT_EQ(Hct::from(seed.hue, seed.chroma, seed.tone).argb, kSeed);

    int mismatches = 0;
    // Steps of 15 hit 0 through 255 on each channel, both ends included: 18 values each, 5832
    // colours in all, and every one must come back unchanged.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const QRgb argb = qRgb(r, g, b);
                const Hct hct = Hct::fromArgb(argb);
                if (Hct::from(hct.hue, hct.chroma, hct.tone).argb != argb)
                    ++mismatches;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(DynamicColor, HctClampsChromaToTheGamutAndKeepsTone)
{
    // Far more chroma than any sRGB colour has: the tone is exact, the hue close.
    for (double tone : {10.0, 35.0, 50.0, 75.0, 95.0}) {
        SCOPED_TRACE(tone);
        // No colour reaches chroma 200, so the result's chroma must fall below it while the tone
        // stays within 0.5 of the request.
        const Hct hct = Hct::from(150.0, 200.0, tone);
        EXPECT_NEAR(hct.tone, tone, 0.5);
        EXPECT_LT(hct.chroma, 200.0);
        EXPECT_LT(hueDistance(hct.hue, 150.0), 2.0);
    }
    // With zero chroma the hue has no effect: tone 50 gives grey 119, the same grey ContrastRatios
    // uses.
    EXPECT_EQ(Hct::from(40.0, 0.0, 50.0).argb, qRgb(119, 119, 119));
}

TEST(DynamicColor, TonalPaletteOfBlue)
{
    const TonalPalette blue = TonalPalette::fromArgb(0xff0000ff);
    // The expected ARGB at twelve tones of the pure-blue palette, from white at 100 down to black
    // at 0.
    const std::pair<int, QRgb> tones[] = {
        {100, 0xffffffff}, {95, 0xfff1efff}, {90, 0xffe0e0ff}, {80, 0xffbec2ff},
        {70, 0xff9da3ff},  {60, 0xff7c84ff}, {50, 0xff5a64ff}, {40, 0xff343dff},
        {30, 0xff0000ef},  {20, 0xff0001ac}, {10, 0xff00006e}, {0, 0xff000000},
    };
    for (const auto& [tone, argb] : tones)
        EXPECT_EQ(blue.tone(tone), argb) << "tone " << tone;
}

TEST(DynamicColor, TonalPaletteEndsAndBaselinePurple)
{
    // Seeds of three different hues must each end at pure white at tone 100 and pure black at tone
    // 0.
    for (QRgb seed : {kSeed, QRgb(0xff6750a4), QRgb(0xff00ff00)}) {
        const TonalPalette p = TonalPalette::fromArgb(seed);
        EXPECT_EQ(p.tone(100), 0xffffffff);
        EXPECT_EQ(p.tone(0), 0xff000000);
    }
    // The baseline purple sits at tone 40 of its own palette.
    EXPECT_EQ(TonalPalette::fromArgb(0xff6750a4).tone(40), 0xff6750a4);
}

TEST(DynamicColor, ContrastRatios)
{
    // White on black gives the largest ratio, 21, and a colour on itself gives 1. ratioOfTones
    // must not depend on argument order, and yFromLstar must undo lstarFromY.
    EXPECT_NEAR(contrastRatio(0xffffffff, 0xff000000), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xff777777, 0xff777777), 1.0, 1e-9);
    EXPECT_NEAR(ratioOfTones(100, 50), ratioOfTones(50, 100), 1e-12);
    EXPECT_NEAR(yFromLstar(lstarFromY(42.0)), 42.0, 1e-9);
}

TEST(DynamicColor, DislikedColoursAreLifted)
{
    // Hue 100, chroma 40, tone 40 falls in the disliked region; fixing it raises the tone to about
    // 70, and the result is no longer disliked.
    const Hct bile = Hct::from(100.0, 40.0, 40.0);
    ASSERT_TRUE(isDisliked(bile));
    const Hct fixed = fixIfDisliked(bile);
    EXPECT_NEAR(fixed.tone, 70.0, 0.5);
    EXPECT_FALSE(isDisliked(fixed));
    const Hct blue = Hct::fromArgb(kSeed);
    EXPECT_EQ(fixIfDisliked(blue).argb, blue.argb);
}

TEST(DynamicColor, FidelitySchemeOfPureBlue)
{
    const ColorScheme light = fidelityScheme(0xff0000ff);
    // The light fidelity scheme keeps the seed itself as primaryContainer, while primary and
    // onPrimary are pinned to exact values.
    EXPECT_EQ(light.primaryContainer, 0xff0000ff);
    EXPECT_EQ(light.primary, 0xff0001bb);
    EXPECT_EQ(light.onPrimary, 0xffffffff);
}

TEST(DynamicColor, FidelityPalettesOfTheSeed)
{
    const SchemePalettes p = fidelityPalettes(kSeed);
    const Hct seed = Hct::fromArgb(kSeed);
    EXPECT_DOUBLE_EQ(p.primary.hue(), seed.hue);
    EXPECT_DOUBLE_EQ(p.primary.chroma(), seed.chroma);
    // Secondary chroma is the larger of seed chroma minus 32 and half the seed chroma: for a
    // chroma of 60 that is max(28, 30) = 30.
    EXPECT_DOUBLE_EQ(p.secondary.chroma(), std::max(seed.chroma - 32.0, seed.chroma * 0.5));
    // For a chroma of 48, neutral gets 6 and neutralVariant 10.
    EXPECT_DOUBLE_EQ(p.neutral.chroma(), seed.chroma / 8.0);
    EXPECT_DOUBLE_EQ(p.neutralVariant.chroma(), seed.chroma / 8.0 + 4.0);
    // The complement of a cool blue is a warm colour.
    EXPECT_GT(hueDistance(p.tertiary.hue(), seed.hue), 90.0);
    // The error palette's hue is fixed at 25, whatever the seed.
    EXPECT_DOUBLE_EQ(p.error.hue(), 25.0);
}

TEST(DynamicColor, FidelitySchemeOfTheSeedKeepsItsHueAndContrasts)
{
    const Hct seed = Hct::fromArgb(kSeed);
    // Light and dark schemes must both keep the hue and contrast rules below.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const ColorScheme s = fidelityScheme(kSeed, dark);
        EXPECT_LT(hueDistance(Hct::fromArgb(s.primary).hue, seed.hue), 1.0);
        EXPECT_LT(hueDistance(Hct::fromArgb(s.primaryContainer).hue, seed.hue), 1.0);
        // 4.5:1 is the least contrast each text-on-background pair may have.
        EXPECT_GE(contrastRatio(s.onPrimary, s.primary), 4.5);
        EXPECT_GE(contrastRatio(s.onPrimaryContainer, s.primaryContainer), 4.5);
        EXPECT_GE(contrastRatio(s.onSecondaryContainer, s.secondaryContainer), 4.5);
        EXPECT_GE(contrastRatio(s.onTertiaryContainer, s.tertiaryContainer), 4.5);
        EXPECT_GE(contrastRatio(s.onSurface, s.surface), 4.5);
        EXPECT_GE(contrastRatio(s.onError, s.error), 4.5);
        // A container and its accent stay ten tones apart.
        EXPECT_GE(std::abs(lstarFromArgb(s.primary) - lstarFromArgb(s.primaryContainer)), 9.5);
    }
    const ColorScheme light = fidelityScheme(kSeed);
    // The seed's tone lies between 50 and 60, where neither black nor white text reads well:
    // its container moves to 49 and the primary ten tones below.
    EXPECT_NEAR(lstarFromArgb(light.primaryContainer), 49.0, 0.5);
    EXPECT_NEAR(lstarFromArgb(light.primary), 39.0, 0.5);
    // In the light scheme the lowest surface container is pure white.
    EXPECT_EQ(light.surfaceContainerLowest, 0xffffffff);
    EXPECT_NEAR(lstarFromArgb(light.surface), 98.0, 0.5);
    EXPECT_NEAR(lstarFromArgb(light.onSurface), 10.0, 0.5);
}

TEST(DynamicColor, HigherContrastLevelsSeparateRolesFurther)
{
    // The third argument is the contrast level: 0.0 is standard, 1.0 is the highest tested here.
    const ColorScheme standard = fidelityScheme(kSeed, false, 0.0);
    const ColorScheme high = fidelityScheme(kSeed, false, 1.0);
    // At level 1.0, onPrimary against primary must reach 7:1.
    EXPECT_GE(contrastRatio(high.onPrimary, high.primary), 7.0);
    EXPECT_GT(contrastRatio(high.onPrimaryContainer, high.primaryContainer),
              contrastRatio(standard.onPrimaryContainer, standard.primaryContainer));
    EXPECT_GT(contrastRatio(high.onSurfaceVariant, high.surface),
              contrastRatio(standard.onSurfaceVariant, standard.surface));
}

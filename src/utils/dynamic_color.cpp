/*
 * Converts between sRGB and a hue, chroma and tone space built on the CAM16 appearance model and
 * CIELAB lightness, and builds a light or dark colour scheme from one source colour. Hct::from
 * solves for an sRGB colour of a requested hue, chroma and tone: first it iterates on J, and when
 * that leaves the gamut it bisects the surface of the RGB cube. fidelityPalettes derives six tonal
 * palettes from the source. fidelityScheme looks up each role in a static table and resolves its
 * tone through toneOf, which recurses into the role's background and keeps container and accent
 * pairs apart. The viewing conditions, the conversion matrices and the role table are each built
 * once, on first use, in function-local statics.
 */
#include "utils/dynamic_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace qb::color {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

// Its middle row equals kYFromLinrgb, so the Y of XYZ is the same luminance that nthVertex and
// findResultByJ compute from linear RGB.
constexpr Mat3 kSrgbToXyz = {
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToCam16Rgb = {
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
// A Y of 100 matches the 0..100 scale of linear RGB, so white maps to Y = 100.
constexpr Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};
constexpr Vec3 kYFromLinrgb = {0.2126, 0.7152, 0.0722};

// Treats v as a column vector: each result component is a row of m dotted with v, so m is applied
// from the left despite the argument order.
Vec3 multiply(const Vec3& v, const Mat3& m)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Ordinary product a·b; applied to a vector it acts with b first and then a, so
// multiply(kXyzToCam16Rgb, kSrgbToXyz) goes linear RGB, then XYZ, then cone space.
Mat3 multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Adjugate over determinant; it is only called once, on the fixed matrix from
// scaledDiscountFromLinrgb.
Mat3 inverse(const Mat3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r;
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

double signum(double x)
{
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}

double lerp(double a, double b, double t)
{
    return (1.0 - t) * a + t * b;
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its input, hence the correction: -30 gives 330, and 720 gives 0.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double sanitizeRadians(double angle)
{
    // Adding 8π brings angles down to -8π, such as differences of two atan2 results, into [0, 2π),
    // since fmod keeps the dividend's sign.
    return std::fmod(angle + kPi * 8, kPi * 2);
}

// Halves round up, also below zero, so hue and tone thresholds fall where the scheme expects.
double roundHalfUp(double x)
{
    // roundHalfUp(-2.5) is -2 and roundHalfUp(59.5) is 60.
    return std::floor(x + 0.5);
}

// sRGB component 0..255 to linear 0..100.
double linearized(int component)
{
    // Code 0 gives 0 and 255 gives 100. Codes up to 10 (10/255 ≈ 0.0392) take the linear segment;
    // from 11 on, the power curve.
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Linear 0..100 to sRGB 0..255, not rounded.
double trueDelinearized(double linear)
{
    // Unclamped and unrounded, so bisectToLimit can place a value between two 8-bit codes; 100
    // gives 255.
    const double normalized = linear / 100.0;
    const double delinearized =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return delinearized * 255.0;
}

int delinearized(double linear)
{
    // The clamp absorbs small overshoots, such as the 100.01 that findResultByJ still accepts,
    // which round to 255.
    return std::clamp(static_cast<int>(std::lround(trueDelinearized(linear))), 0, 255);
}

QRgb argbFromLinrgb(const Vec3& linrgb)
{
    return qRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 linrgbFromArgb(QRgb argb)
{
    return {linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
}

Vec3 xyzFromArgb(QRgb argb)
{
    return multiply(linrgbFromArgb(argb), kSrgbToXyz);
}

double labF(double t)
{
    // A cube root above e and a line below it; the two meet at t = e, where both give 24/116.
    // labInvf undoes each piece.
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInvf(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

QRgb argbFromLstar(double lstar)
{
    // A grey: all three components are equal at the linear value for that L*.
    const int component = delinearized(yFromLstar(lstar));
    return qRgb(component, component, component);
}

// L* comes from fy, and a* and b* from differences of the cube-rooted ratios to the white point.
// Only rawTemperature reads it.
Vec3 labFromArgb(QRgb argb)
{
    const Vec3 xyz = xyzFromArgb(argb);
    const double fx = labF(xyz[0] / kWhitePointD65[0]);
    const double fy = labF(xyz[1] / kWhitePointD65[1]);
    const double fz = labF(xyz[2] / kWhitePointD65[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Constants of the appearance model for the one viewing situation this file uses.
// makeDefaultViewingConditions fills ncb with the same value as nbb, and nc with the surround
// factor f.
struct ViewingConditions
{
    double n;
    double aw;
    double nbb;
    double ncb;
    double c;
    double nc;
    Vec3 rgbD;
    double fl;
    double fLRoot;
    double z;
};

ViewingConditions makeDefaultViewingConditions()
{
    const Vec3& white = kWhitePointD65;
    // About 200/π × 18.42/100 ≈ 11.73, since yFromLstar(50) ≈ 18.42.
    const double adaptingLuminance = 200.0 / kPi * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;

    const Vec3 rgbW = multiply(white, kXyzToCam16Rgb);
    // A surround of 2 gives f = 1.0, so c = lerp(0.59, 0.69, 1.0) = 0.69.
    const double f = 0.8 + surround / 10.0;
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    const double d =
        std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
    // With d clamped to 0..1, each entry blends full adaptation to white (100/rgbW) with none (1).
    const Vec3 rgbD = {d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d,
                       d * (100.0 / rgbW[2]) + 1.0 - d};
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    // n ≈ 18.42/100 ≈ 0.184, so z ≈ 1.48 + 0.429 ≈ 1.91.
    const double n = yFromLstar(backgroundLstar) / white[1];
    const double z = 1.48 + std::sqrt(n);
    const double nbb = 0.725 / std::pow(n, 0.2);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
    // The order follows the struct: nbb is repeated as ncb, and f is passed as nc.
    return {n, aw, nbb, nbb, c, f, rgbD, fl, std::pow(fl, 0.25), z};
}

const ViewingConditions& viewingConditions()
{
    // Built on the first call; every conversion below reads this one instance.
    static const ViewingConditions vc = makeDefaultViewingConditions();
    return vc;
}

// Linear RGB (0..100) to cone responses adapted to the viewing conditions and scaled by the
// luminance level, ready for the response compression.
const Mat3& scaledDiscountFromLinrgb()
{
    // Fuses linear RGB to XYZ to cone space, then scales row i by rgbD[i]·fl/100. One multiply
    // thus does what Cam16::fromArgb does in separate steps.
    static const Mat3 m = [] {
        const ViewingConditions& vc = viewingConditions();
        Mat3 r = multiply(kXyzToCam16Rgb, kSrgbToXyz);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] *= vc.rgbD[i] * vc.fl / 100.0;
        return r;
    }();
    return m;
}

const Mat3& linrgbFromScaledDiscount()
{
    // findResultByJ uses it to turn adapted cone responses back into linear RGB.
    static const Mat3 m = inverse(scaledDiscountFromLinrgb());
    return m;
}

double chromaticAdaptation(double component)
{
    // Compresses the magnitude toward 400 as it grows, keeps the sign, and maps 0 to 0.
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double adaptedAbs = std::abs(adapted);
    // Undoes chromaticAdaptation. A magnitude above 400 would give a negative base, which is
    // clamped to 0.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Hue angle in radians of a linear RGB colour.
double hueOf(const Vec3& linrgb)
{
    const Vec3 scaled = multiply(linrgb, scaledDiscountFromLinrgb());
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    // The same opponent axes as in Cam16::fromArgb; atan2 returns the hue in (-π, π].
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

bool areInCyclicOrder(double a, double b, double c)
{
    // True when, turning counterclockwise from a, b comes before c. For a = 6.0, b = 0.2, c = 1.0
    // the offsets are about 0.48 and 1.28, so the wrap past 2π still counts as in order.
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 lerpPoint(const Vec3& source, double t, const Vec3& target)
{
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis)
{
    // Precondition: the two points must differ on that axis, otherwise t divides by zero.
    // bisectToLimit skips such axes.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return lerpPoint(source, t, target);
}

bool isBounded(double x)
{
    return 0.0 <= x && x <= 100.0;
}

// The nth of the 12 edges of the RGB cube, cut by the plane of luminance y; x < 0 when it misses.
Vec3 nthVertex(double y, int n)
{
    const double kR = kYFromLinrgb[0];
    const double kG = kYFromLinrgb[1];
    const double kB = kYFromLinrgb[2];
    // n % 4 of 0 or 1 gives coordA 0, and 2 or 3 gives 100; even n gives coordB 0 and odd n gives
    // 100. Edges 0–3 vary red, 4–7 green and 8–11 blue. For n = 5, r = 100 and b = 0, and g is
    // solved from y.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    const Vec3 none = {-1.0, -1.0, -1.0};
    if (n < 4) {
        // Solves y = kR·r + kG·g + kB·b for the free coordinate; a result outside 0..100 means the
        // plane misses this edge.
        const double r = (y - coordA * kG - coordB * kB) / kR;
        return isBounded(r) ? Vec3{r, coordA, coordB} : none;
    }
    if (n < 8) {
        const double g = (y - coordB * kR - coordA * kB) / kG;
        return isBounded(g) ? Vec3{coordB, g, coordA} : none;
    }
    const double b = (y - coordA * kR - coordB * kG) / kB;
    return isBounded(b) ? Vec3{coordA, coordB, b} : none;
}

std::pair<Vec3, Vec3> bisectToSegment(double y, double targetHue)
{
    // Walks the points where the luminance plane cuts the cube edges. The first hit seeds both
    // ends, uncut lets the second hit replace an end unconditionally, and afterwards only points
    // whose hue lies between the ends narrow the arc holding the target.
    Vec3 left = {-1.0, -1.0, -1.0};
    Vec3 right = left;
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Linear values at which an 8-bit sRGB component changes: halfway between neighbouring codes.
const std::array<double, 255>& criticalPlanes()
{
    // Entry i is the linear value of code i + 0.5; entry 0 is 0.5/255/12.92 × 100 ≈ 0.0152.
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> p{};
        for (int i = 0; i < 255; ++i) {
            const double normalized = (i + 0.5) / 255.0;
            p[i] = normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                             : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
        }
        return p;
    }();
    return planes;
}

int criticalPlaneBelow(double x)
{
    // A delinearized 10.7 lies above plane 10 (floor of 10.2) and below plane 11 (ceil of 10.2).
    return static_cast<int>(std::floor(x - 0.5));
}

int criticalPlaneAbove(double x)
{
    return static_cast<int>(std::ceil(x - 0.5));
}

// The colour on the surface of the RGB cube with luminance y whose hue is nearest the target.
Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane;
        int rPlane;
        // Plane indices round outward from each end, so every code between them stays searchable.
        // Delinearized ends of 10.7 and 40.2 give planes 10 and 40.
        if (left[axis] < right[axis]) {
            lPlane = criticalPlaneBelow(trueDelinearized(left[axis]));
            rPlane = criticalPlaneAbove(trueDelinearized(right[axis]));
        } else {
            lPlane = criticalPlaneAbove(trueDelinearized(left[axis]));
            rPlane = criticalPlaneBelow(trueDelinearized(right[axis]));
        }
        for (int i = 0; i < 8; ++i) {
            // Eight halvings cover the 255 planes (2^8 = 256). The loop stops early once the two
            // planes are adjacent.
            if (std::abs(rPlane - lPlane) <= 1)
                break;
            const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
            // The clamp is needed because an end at 0 gives plane -1 and an end at 255 gives plane
            // 255.
            const Vec3 mid = setCoordinate(left, criticalPlanes()[std::clamp(mPlane, 0, 254)], right, axis);
            const double midHue = hueOf(mid);
            // Only a move of the left end updates leftHue, which is the reference every later
            // comparison starts from.
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    // The midpoint of the final bracket, which lies within one 8-bit code step on each narrowed
    // axis.
    return {(left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0};
}

// Newton's method on J for an in-gamut colour of the exact hue and chroma; none when out of gamut.
std::optional<QRgb> findResultByJ(double hueRadians, double chroma, double y)
{
    const ViewingConditions& vc = viewingConditions();
    // Starting guess: y = 18.42 gives J ≈ 47.2.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Guards the division: zero chroma or zero J gives alpha 0 instead of a division by zero.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled = {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                             inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, linrgbFromScaledDiscount());
        // A negative channel means the requested hue and chroma are out of gamut at this J; the
        // caller then falls back to bisectToLimit.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return std::nullopt;
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return std::nullopt;
        // The result is accepted within 0.002 of the target luminance, or on the fifth round, but
        // is rejected above 100.01 in any channel.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return std::nullopt;
            return argbFromLinrgb(linrgb);
        }
        // Luminance grows about with the square of J.
        j = j - (fnj - y) * j / (2.0 * fnj);
    }
    return std::nullopt;
}

QRgb solveToArgb(double hueDegrees, double chroma, double lstar)
{
    if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999)
        return argbFromLstar(lstar);
    // The hue is wrapped before conversion: -90 becomes 270, which is 3π/2.
    const double hueRadians = sanitizeDegrees(hueDegrees) / 180.0 * kPi;
    const double y = yFromLstar(lstar);
    if (const auto exact = findResultByJ(hueRadians, chroma, y))
        return *exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace

double yFromLstar(double lstar)
{
    // L* 50 gives about 18.42, 0 gives 0 and 100 gives 100.
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(QRgb argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

Cam16 Cam16::fromArgb(QRgb argb)
{
    const ViewingConditions& vc = viewingConditions();
    // The same steps as scaledDiscountFromLinrgb and hueOf, unfused, starting from XYZ; the hue
    // comes out in degrees in [0, 360).
    const Vec3 rgbC = multiply(xyzFromArgb(argb), kXyzToCam16Rgb);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * rgbC[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        rgbA[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] + -12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    // The white point has ac = aw, so J = 100 there.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double m = chroma * vc.fLRoot;
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    return {hue, chroma, j, q, m, s};
}

Hct Hct::fromArgb(QRgb argb)
{
    // qRgb forces alpha to 255, so colours that differ only in alpha give the same Hct and argb.
    argb = qRgb(qRed(argb), qGreen(argb), qBlue(argb));
    const Cam16 cam = Cam16::fromArgb(argb);
    // The tone is CIELAB L*, not the model's J.
    return {cam.hue, cam.chroma, lstarFromArgb(argb), argb};
}

Hct Hct::from(double hue, double chroma, double tone)
{
    // Hue and chroma are measured again from the solved colour, so they can differ from the
    // request when it lay outside the gamut or was rounded to 8 bits.
    return fromArgb(solveToArgb(hue, chroma, tone));
}

double ratioOfTones(double toneA, double toneB)
{
    // Tones are clamped and the order does not matter: tones 0 and 100 give (100 + 5)/(0 + 5) =
    // 21.
    const double yA = yFromLstar(std::clamp(toneA, 0.0, 100.0));
    const double yB = yFromLstar(std::clamp(toneB, 0.0, 100.0));
    return (std::max(yA, yB) + 5.0) / (std::min(yA, yB) + 5.0);
}

double contrastRatio(QRgb a, QRgb b)
{
    return ratioOfTones(lstarFromArgb(a), lstarFromArgb(b));
}

TonalPalette TonalPalette::fromArgb(QRgb argb)
{
    const Hct hct = Hct::fromArgb(argb);
    return TonalPalette(hct.hue, hct.chroma);
}

bool isDisliked(const Hct& hct)
{
    // Each value is rounded first. Hue 100, chroma 30, tone 40 is disliked, and fixIfDisliked asks
    // for the same hue and chroma at tone 70.
    const double hue = roundHalfUp(hct.hue);
    return hue >= 90.0 && hue <= 111.0 && roundHalfUp(hct.chroma) > 16.0 && roundHalfUp(hct.tone) < 65.0;
}

Hct fixIfDisliked(const Hct& hct)
{
    return isDisliked(hct) ? Hct::from(hct.hue, hct.chroma, 70.0) : hct;
}

namespace {

double rawTemperature(const Hct& color)
{
    const Vec3 lab = labFromArgb(color.argb);
    const double hue = sanitizeDegrees(std::atan2(lab[2], lab[1]) * 180.0 / kPi);
    const double chroma = std::hypot(lab[1], lab[2]);
    // Uses CIELAB hue and chroma, not the model's. Chroma 0 gives -0.5, and the warmest direction
    // is Lab hue 50.
    return -0.5 + 0.02 * std::pow(chroma, 1.07) * std::cos(sanitizeDegrees(hue - 50.0) * kPi / 180.0);
}

bool isBetween(double angle, double a, double b)
{
    // When a > b the arc wraps through 0: for a = 300 and b = 60, an angle of 10 is between.
    return a < b ? a <= angle && angle <= b : a <= angle || angle <= b;
}

} // namespace

Hct temperatureComplement(const Hct& input)
{
    // Every whole hue at the input's chroma and tone, 0 to 360 inclusive.
    std::vector<Hct> byHue;
    std::vector<double> hueTemps;
    // There are 361 entries, so roundHalfUp of any hue in [0, 360), up to 360 for 359.6, is a
    // valid index.
    byHue.reserve(361);
    for (int hue = 0; hue <= 360; ++hue) {
        byHue.push_back(Hct::from(hue, input.chroma, input.tone));
        hueTemps.push_back(rawTemperature(byHue.back()));
    }

    const double inputTemp = rawTemperature(input);
    // The stable sort of hues and input by temperature: ties keep the hue order, the input last.
    std::vector<int> order(byHue.size() + 1);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto tempOf = [&](int i) {
        return i == static_cast<int>(byHue.size()) ? inputTemp : hueTemps[i];
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return tempOf(a) < tempOf(b); });
    auto hctOf = [&](int i) -> const Hct& {
        return i == static_cast<int>(byHue.size()) ? input : byHue[i];
    };

    const Hct& coldest = hctOf(order.front());
    const Hct& warmest = hctOf(order.back());
    const double coldestTemp = tempOf(order.front());
    const double warmestTemp = tempOf(order.back());
    const double range = warmestTemp - coldestTemp;
    // The input's warmth on the 0..1 scale from coldest to warmest; 0.5 when all temperatures are
    // equal.
    const double inputRelative = range == 0.0 ? 0.5 : (inputTemp - coldestTemp) / range;

    // Searches the arc between coldest and warmest that does not contain the input's hue.
    const bool startIsColdestToWarmest = isBetween(input.hue, coldest.hue, warmest.hue);
    const double startHue = startIsColdestToWarmest ? warmest.hue : coldest.hue;
    const double endHue = startIsColdestToWarmest ? coldest.hue : warmest.hue;
    const double complementRelative = 1.0 - inputRelative;

    // The colour on the other side of the warmth scale nearest the mirrored relative warmth.
    Hct answer = byHue[static_cast<size_t>(roundHalfUp(input.hue))];
    double smallestError = 1000.0;
    for (int addend = 0; addend <= 360; ++addend) {
        const double hue = sanitizeDegrees(startHue + addend);
        // Walks whole-degree steps from startHue and keeps only hues on the chosen arc.
        if (!isBetween(hue, startHue, endHue))
            continue;
        const size_t index = static_cast<size_t>(roundHalfUp(hue));
        const double relative = (hueTemps[index] - coldestTemp) / range;
        const double error = std::abs(complementRelative - relative);
        if (error < smallestError) {
            smallestError = error;
            answer = byHue[index];
        }
    }
    return answer;
}

SchemePalettes fidelityPalettes(QRgb source)
{
    const Hct hct = Hct::fromArgb(source);
    SchemePalettes p;
    p.source = hct;
    p.primary = TonalPalette(hct.hue, hct.chroma);
    // Chroma 48 gives max(16, 24) = 24, and chroma 80 gives max(48, 40) = 48.
    p.secondary = TonalPalette(hct.hue, std::max(hct.chroma - 32.0, hct.chroma * 0.5));
    const Hct tertiary = fixIfDisliked(temperatureComplement(hct));
    p.tertiary = TonalPalette(tertiary.hue, tertiary.chroma);
    p.neutral = TonalPalette(hct.hue, hct.chroma / 8.0);
    p.neutralVariant = TonalPalette(hct.hue, hct.chroma / 8.0 + 4.0);
    // The error palette is fixed, whatever the source.
    p.error = TonalPalette(25.0, 84.0);
    return p;
}

namespace {

// Tones that meet a contrast ratio against a given tone, or -1 when none does.
double lighterTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = yFromLstar(tone);
    // Solves (lightY + 5)/(darkY + 5) = ratio. Tone 50 with ratio 4.5 gives lightY ≈ 100.38, L* ≈
    // 100.15 + 0.4 past 100, so the result is -1.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double realContrast = (std::max(lightY, darkY) + 5.0) / (std::min(lightY, darkY) + 5.0);
    if (realContrast < ratio && std::abs(realContrast - ratio) > 0.04)
        return -1.0;
    // A small margin: the tone is rounded on its way to an sRGB colour.
    const double value = lstarFromY(lightY) + 0.4;
    return value < 0.0 || value > 100.0 ? -1.0 : value;
}

double darkerTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = yFromLstar(tone);
    // Tone 50 with ratio 4.5 gives darkY ≈ 0.204, L* ≈ 1.84, and 1.44 after the margin.
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double realContrast = (std::max(lightY, darkY) + 5.0) / (std::min(lightY, darkY) + 5.0);
    if (realContrast < ratio && std::abs(realContrast - ratio) > 0.04)
        return -1.0;
    const double value = lstarFromY(darkY) - 0.4;
    return value < 0.0 || value > 100.0 ? -1.0 : value;
}

double lighterUnsafe(double tone, double ratio)
{
    const double safe = lighterTone(tone, ratio);
    // Falls back to the extreme tone, which may not reach the ratio.
    return safe < 0.0 ? 100.0 : safe;
}

double darkerUnsafe(double tone, double ratio)
{
    const double safe = darkerTone(tone, ratio);
    return safe < 0.0 ? 0.0 : safe;
}

bool tonePrefersLightForeground(double tone)
{
    // Tone 59.5 rounds to 60 and so prefers a dark foreground.
    return roundHalfUp(tone) < 60.0;
}

// The tone of a foreground that reaches the ratio against the background, on its preferred side.
double foregroundTone(double bgTone, double ratio)
{
    const double lighter = lighterUnsafe(bgTone, ratio);
    const double darker = darkerUnsafe(bgTone, ratio);
    const double lighterRatio = ratioOfTones(lighter, bgTone);
    const double darkerRatio = ratioOfTones(darker, bgTone);
    // Background 50 at ratio 4.5: lighter 100 reaches only about 4.48, while darker 1.44 reaches
    // about 4.54, so the darker tone wins.
    if (tonePrefersLightForeground(bgTone)) {
        const bool negligible =
            std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible ? lighter : darker;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darker : lighter;
}

struct ContrastCurve
{
    double low;
    double normal;
    double medium;
    double high;

    double at(double level) const
    {
        // accentCurve {3, 4.5, 7, 7} gives 3.75 at level -0.5, 5.75 at 0.25, and 7 at 1 and above.
        if (level <= -1.0)
            return low;
        if (level < 0.0)
            return lerp(low, normal, level + 1.0);
        if (level < 0.5)
            return lerp(normal, medium, level / 0.5);
        if (level < 1.0)
            return lerp(medium, high, (level - 0.5) / 0.5);
        return high;
    }
};

struct Scheme
{
    SchemePalettes palettes;
    bool dark;
    double contrastLevel;

    double byMode(double light, double darkTone) const { return dark ? darkTone : light; }
};

enum class Palette
{
    Primary,
    Secondary,
    Tertiary,
    Neutral,
    NeutralVariant,
    Error,
};

// Each value indexes the roles table, and Count is its size. HighestSurface comes after Count and
// has no entry, so it must go through resolve before role().
enum class RoleId
{
    Primary,
    OnPrimary,
    PrimaryContainer,
    OnPrimaryContainer,
    InversePrimary,
    Secondary,
    OnSecondary,
    SecondaryContainer,
    OnSecondaryContainer,
    Tertiary,
    OnTertiary,
    TertiaryContainer,
    OnTertiaryContainer,
    Error,
    OnError,
    ErrorContainer,
    OnErrorContainer,
    Background,
    OnBackground,
    Surface,
    SurfaceDim,
    SurfaceBright,
    SurfaceContainerLowest,
    SurfaceContainerLow,
    SurfaceContainer,
    SurfaceContainerHigh,
    SurfaceContainerHighest,
    OnSurface,
    SurfaceVariant,
    OnSurfaceVariant,
    InverseSurface,
    InverseOnSurface,
    Outline,
    OutlineVariant,
    SurfaceTint,
    Count,
    // Not a role: the surface accents must stand out against, dimmest in light, brightest in dark.
    HighestSurface,
};

constexpr size_t kRoleCount = static_cast<size_t>(RoleId::Count);

// A container and its accent, kept at least delta apart in tone; the container is nearer the surface.
struct TonePair
{
    // nearer is the container role and farther the accent role; delta is their minimum tone gap.
    RoleId nearer;
    RoleId farther;
    double delta;
};

using ToneFunction = std::function<double(const Scheme&)>;

// A colour role: its palette, its preferred tone and what it must contrast with.
struct Role
{
    Palette palette = Palette::Neutral;
    ToneFunction tone;
    // isBackground lets toneOf move the role out of the 50–59 zone; background names the role it
    // must contrast with under curve.
    bool isBackground = false;
    std::optional<RoleId> background;
    ContrastCurve curve{1, 1, 1, 1};
    std::optional<TonePair> pair;
};

const TonalPalette& paletteOf(const Scheme& s, Palette p)
{
    switch (p) {
    case Palette::Primary:
        return s.palettes.primary;
    case Palette::Secondary:
        return s.palettes.secondary;
    case Palette::Tertiary:
        return s.palettes.tertiary;
    case Palette::Neutral:
        return s.palettes.neutral;
    case Palette::NeutralVariant:
        return s.palettes.neutralVariant;
    case Palette::Error:
        return s.palettes.error;
    }
    // Reached only for a value outside the enum.
    return s.palettes.neutral;
}

double findDesiredChromaByTone(double hue, double chroma, double tone, bool byDecreasingTone)
{
    // Steps the tone by 1, downward when byDecreasingTone, until the measured chroma is within 0.4
    // of the request or falls below the peak seen so far. It returns the tone reached.
    double answer = tone;
    Hct closest = Hct::from(hue, chroma, tone);
    if (closest.chroma < chroma) {
        double chromaPeak = closest.chroma;
        while (closest.chroma < chroma) {
            answer += byDecreasingTone ? -1.0 : 1.0;
            const Hct candidate = Hct::from(hue, chroma, answer);
            if (chromaPeak > candidate.chroma)
                break;
            if (std::abs(candidate.chroma - chroma) < 0.4)
                break;
            if (std::abs(candidate.chroma - chroma) < std::abs(closest.chroma - chroma))
                closest = candidate;
            chromaPeak = std::max(chromaPeak, candidate.chroma);
        }
    }
    return answer;
}

ToneFunction modeTone(double light, double dark)
{
    // Chooses a fixed tone by mode alone; the tone is then adjusted by toneOf.
    return [light, dark](const Scheme& s) {
        return s.byMode(light, dark);
    };
}

// Declared early because the onContainerTone lambdas call role(), which reads the table only when
// they run.
const std::array<Role, kRoleCount>& roles();

const Role& role(RoleId id)
{
    return roles()[static_cast<size_t>(id)];
}

// An on-colour starts from the container's own preferred tone, not from its adjusted one.
ToneFunction onContainerTone(RoleId container)
{
    return [container](const Scheme& s) {
        // The ratio is fixed at 4.5 here; toneOf then applies onCurve against the container's
        // resolved tone.
        return foregroundTone(role(container).tone(s), 4.5);
    };
}

// NOLINTNEXTLINE(readability-function-size)
const std::array<Role, kRoleCount>& roles()
{
    // Built once, on first use. The three helpers fill entries of the shapes surface, accent and
    // on-colour.
    static const std::array<Role, kRoleCount> table = [] {
        std::array<Role, kRoleCount> t;
        auto surface = [&t](RoleId id, Palette palette, double light, double dark) {
            Role& r = t[static_cast<size_t>(id)];
            r.palette = palette;
            r.tone = modeTone(light, dark);
            // With no background set, toneOf returns a surface's mode tone unchanged, which ends
            // its recursion.
            r.isBackground = true;
        };
        auto accent = [&t](RoleId id, Palette palette, ToneFunction tone, ContrastCurve curve,
                           TonePair pair) {
            Role& r = t[static_cast<size_t>(id)];
            r.palette = palette;
            r.tone = std::move(tone);
            r.isBackground = true;
            // Every accent contrasts with HighestSurface, and both roles of a pair resolve to the
            // same background.
            r.background = RoleId::HighestSurface;
            r.curve = curve;
            r.pair = pair;
        };
        auto on = [&t](RoleId id, Palette palette, ToneFunction tone, RoleId background,
                       ContrastCurve curve) {
            Role& r = t[static_cast<size_t>(id)];
            r.palette = palette;
            r.tone = std::move(tone);
            r.background = background;
            r.curve = curve;
        };
        const ContrastCurve accentCurve{3.0, 4.5, 7.0, 7.0};
        const ContrastCurve containerCurve{1.0, 1.0, 3.0, 4.5};
        const ContrastCurve onCurve{4.5, 7.0, 11.0, 21.0};
        using R = RoleId;
        using P = Palette;

        surface(R::Background, P::Neutral, 98, 6);
        surface(R::Surface, P::Neutral, 98, 6);
        surface(R::SurfaceDim, P::Neutral, 87, 6);
        surface(R::SurfaceBright, P::Neutral, 98, 24);
        surface(R::SurfaceContainerLowest, P::Neutral, 100, 4);
        surface(R::SurfaceContainerLow, P::Neutral, 96, 10);
        surface(R::SurfaceContainer, P::Neutral, 94, 12);
        surface(R::SurfaceContainerHigh, P::Neutral, 92, 17);
        surface(R::SurfaceContainerHighest, P::Neutral, 90, 22);
        surface(R::SurfaceVariant, P::NeutralVariant, 90, 30);
        surface(R::InverseSurface, P::Neutral, 20, 90);
        // Cleared so that toneOf does not move this surface out of 50–59.
        t[static_cast<size_t>(R::InverseSurface)].isBackground = false;
        surface(R::SurfaceTint, P::Primary, 40, 80);

        const TonePair primaryPair{R::PrimaryContainer, R::Primary, 10};
        accent(R::Primary, P::Primary, modeTone(40, 80), accentCurve, primaryPair);
        // Fidelity: the container is the source colour itself.
        accent(
            R::PrimaryContainer, P::Primary, [](const Scheme& s) { return s.palettes.source.tone; },
            containerCurve, primaryPair);
        on(R::OnPrimary, P::Primary, modeTone(100, 20), R::Primary, onCurve);
        on(R::OnPrimaryContainer, P::Primary, onContainerTone(R::PrimaryContainer), R::PrimaryContainer,
           onCurve);
        on(R::InversePrimary, P::Primary, modeTone(80, 40), R::InverseSurface, accentCurve);

        const TonePair secondaryPair{R::SecondaryContainer, R::Secondary, 10};
        accent(R::Secondary, P::Secondary, modeTone(40, 80), accentCurve, secondaryPair);
        // Fidelity: a container tone that keeps as much of the palette's chroma as the gamut allows.
        accent(
            R::SecondaryContainer, P::Secondary,
            [](const Scheme& s) {
                const TonalPalette& p = s.palettes.secondary;
                return findDesiredChromaByTone(p.hue(), p.chroma(), s.byMode(90, 30), !s.dark);
            },
            containerCurve, secondaryPair);
        on(R::OnSecondary, P::Secondary, modeTone(100, 20), R::Secondary, onCurve);
        on(R::OnSecondaryContainer, P::Secondary, onContainerTone(R::SecondaryContainer),
           R::SecondaryContainer, onCurve);

        const TonePair tertiaryPair{R::TertiaryContainer, R::Tertiary, 10};
        accent(R::Tertiary, P::Tertiary, modeTone(40, 80), accentCurve, tertiaryPair);
        accent(
            R::TertiaryContainer, P::Tertiary,
            [](const Scheme& s) {
                // The source tone, taken in the tertiary palette and lifted to tone 70 when that
                // colour is disliked.
                return fixIfDisliked(s.palettes.tertiary.hct(s.palettes.source.tone)).tone;
            },
            containerCurve, tertiaryPair);
        on(R::OnTertiary, P::Tertiary, modeTone(100, 20), R::Tertiary, onCurve);
        on(R::OnTertiaryContainer, P::Tertiary, onContainerTone(R::TertiaryContainer), R::TertiaryContainer,
           onCurve);

        const TonePair errorPair{R::ErrorContainer, R::Error, 10};
        accent(R::Error, P::Error, modeTone(40, 80), accentCurve, errorPair);
        accent(R::ErrorContainer, P::Error, modeTone(90, 30), containerCurve, errorPair);
        on(R::OnError, P::Error, modeTone(100, 20), R::Error, onCurve);
        on(R::OnErrorContainer, P::Error, modeTone(10, 90), R::ErrorContainer, onCurve);

        on(R::OnBackground, P::Neutral, modeTone(10, 90), R::Background, ContrastCurve{3.0, 3.0, 4.5, 7.0});
        on(R::OnSurface, P::Neutral, modeTone(10, 90), R::HighestSurface, onCurve);
        on(R::OnSurfaceVariant, P::NeutralVariant, modeTone(30, 80), R::HighestSurface,
           ContrastCurve{3.0, 4.5, 7.0, 11.0});
        on(R::InverseOnSurface, P::Neutral, modeTone(95, 20), R::InverseSurface, onCurve);
        on(R::Outline, P::NeutralVariant, modeTone(50, 60), R::HighestSurface,
           ContrastCurve{1.5, 3.0, 4.5, 7.0});
        on(R::OutlineVariant, P::NeutralVariant, modeTone(80, 30), R::HighestSurface, containerCurve);
        return t;
    }();
    return table;
}

RoleId resolve(RoleId id, const Scheme& s)
{
    // The dimmest surface in light mode and the brightest in dark mode, each tone 87 and 24.
    if (id == RoleId::HighestSurface)
        return s.dark ? RoleId::SurfaceBright : RoleId::SurfaceDim;
    return id;
}

bool inAwkwardZone(double tone)
{
    return 50.0 <= tone && tone < 60.0;
}

// The role's tone after the contrast rules: enough contrast with its background, and a container
// and its accent kept apart.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
double toneOf(RoleId id, const Scheme& s)
{
    const Role& r = role(id);
    // A negative level forces foregroundTone even when the preferred tone already passes, pulling
    // tones toward the lower target.
    const bool decreasingContrast = s.contrastLevel < 0;
    if (r.pair) {
        const Role& nearer = role(r.pair->nearer);
        const Role& farther = role(r.pair->farther);
        // Recursion ends at a surface role, since surfaces have no background.
        const double bgTone = toneOf(resolve(*r.background, s), s);
        const double expansionDir = s.dark ? 1.0 : -1.0;
        const double delta = r.pair->delta;
        const double nContrast = nearer.curve.at(s.contrastLevel);
        const double fContrast = farther.curve.at(s.contrastLevel);
        const double nInitial = nearer.tone(s);
        const double fInitial = farther.tone(s);
        double nTone =
            ratioOfTones(bgTone, nInitial) >= nContrast ? nInitial : foregroundTone(bgTone, nContrast);
        double fTone =
            ratioOfTones(bgTone, fInitial) >= fContrast ? fInitial : foregroundTone(bgTone, fContrast);
        if (decreasingContrast) {
            nTone = foregroundTone(bgTone, nContrast);
            fTone = foregroundTone(bgTone, fContrast);
        }
        // Light mode, source tone 45, level 0, background SurfaceDim 87: the container keeps 45
        // (curve 1.0) and Primary keeps 40 (ratio ≈ 4.6). The gap of 5 is below 10, so Primary
        // becomes 35.
        if ((fTone - nTone) * expansionDir < delta) {
            fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
            if ((fTone - nTone) * expansionDir < delta)
                nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
        }
        // Tones 50 to 59 contrast poorly with both black and white.
        if (inAwkwardZone(nTone)) {
            // In light mode a container at 55 becomes 49, and its accent at most 39.
            nTone = expansionDir > 0 ? 60.0 : 49.0;
            fTone = expansionDir > 0 ? std::max(fTone, nTone + delta) : std::min(fTone, nTone - delta);
        } else if (inAwkwardZone(fTone)) {
            fTone = expansionDir > 0 ? 60.0 : 49.0;
        }
        return id == r.pair->nearer ? nTone : fTone;
    }

    double answer = r.tone(s);
    if (!r.background)
        return answer;
    const double bgTone = toneOf(resolve(*r.background, s), s);
    const double desired = r.curve.at(s.contrastLevel);
    // Replaced when the contrast falls short, or always when the contrast level is negative.
    if (ratioOfTones(bgTone, answer) < desired || decreasingContrast)
        answer = foregroundTone(bgTone, desired);
    if (r.isBackground && inAwkwardZone(answer))
        answer = ratioOfTones(49.0, bgTone) >= desired ? 49.0 : 60.0;
    return answer;
}

} // namespace

ColorScheme fidelityScheme(QRgb source, bool dark, double contrastLevel)
{
    const Scheme s{fidelityPalettes(source), dark, contrastLevel};
    using R = RoleId;
    // Maps each role to its field. toneOf recomputes every role from scratch, so the order of
    // entries does not matter.
    static const std::pair<RoleId, QRgb ColorScheme::*> fields[] = {
        {R::Primary, &ColorScheme::primary},
        {R::OnPrimary, &ColorScheme::onPrimary},
        {R::PrimaryContainer, &ColorScheme::primaryContainer},
        {R::OnPrimaryContainer, &ColorScheme::onPrimaryContainer},
        {R::InversePrimary, &ColorScheme::inversePrimary},
        {R::Secondary, &ColorScheme::secondary},
        {R::OnSecondary, &ColorScheme::onSecondary},
        {R::SecondaryContainer, &ColorScheme::secondaryContainer},
        {R::OnSecondaryContainer, &ColorScheme::onSecondaryContainer},
        {R::Tertiary, &ColorScheme::tertiary},
        {R::OnTertiary, &ColorScheme::onTertiary},
        {R::TertiaryContainer, &ColorScheme::tertiaryContainer},
        {R::OnTertiaryContainer, &ColorScheme::onTertiaryContainer},
        {R::Error, &ColorScheme::error},
        {R::OnError, &ColorScheme::onError},
        {R::ErrorContainer, &ColorScheme::errorContainer},
        {R::OnErrorContainer, &ColorScheme::onErrorContainer},
        {R::Background, &ColorScheme::background},
        {R::OnBackground, &ColorScheme::onBackground},
        {R::Surface, &ColorScheme::surface},
        {R::SurfaceDim, &ColorScheme::surfaceDim},
        {R::SurfaceBright, &ColorScheme::surfaceBright},
        {R::SurfaceContainerLowest, &ColorScheme::surfaceContainerLowest},
        {R::SurfaceContainerLow, &ColorScheme::surfaceContainerLow},
        {R::SurfaceContainer, &ColorScheme::surfaceContainer},
        {R::SurfaceContainerHigh, &ColorScheme::surfaceContainerHigh},
        {R::SurfaceContainerHighest, &ColorScheme::surfaceContainerHighest},
        {R::OnSurface, &ColorScheme::onSurface},
        {R::SurfaceVariant, &ColorScheme::surfaceVariant},
        {R::OnSurfaceVariant, &ColorScheme::onSurfaceVariant},
        {R::InverseSurface, &ColorScheme::inverseSurface},
        {R::InverseOnSurface, &ColorScheme::inverseOnSurface},
        {R::Outline, &ColorScheme::outline},
        {R::OutlineVariant, &ColorScheme::outlineVariant},
        {R::SurfaceTint, &ColorScheme::surfaceTint},
    };
    ColorScheme c;
    for (const auto& [id, field] : fields)
        c.*field = paletteOf(s, role(id).palette).tone(toneOf(id, s));
    // Shadow and scrim are opaque black in both modes.
    c.shadow = 0xff000000;
    c.scrim = 0xff000000;
    return c;
}

} // namespace qb::color

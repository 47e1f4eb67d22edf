// Screenshots of an X window for end-to-end tests, and checks of what they show.
//   screenshot_tool grab WINDOW OUT.png [CHECK...]   grabs the window (an id, decimal or 0x hex, or
//                                                    its exact name) once it has stopped changing
//   screenshot_tool check IMAGE.png [CHECK...]       checks a saved screenshot
//   screenshot_tool print IMAGE.png X,Y,W,H          prints the colours of a rectangle, row by row
//   screenshot_tool grid IMAGE.png #rrggbb[~tol]     prints "x,y", the top-left corner of the first
//                                                    10-pixel grid drawn in that colour
//   screenshot_tool find IMAGE.png #rrggbb[~tol]     prints "x,y,w,h", the smallest rectangle holding
//                                                    every pixel of that colour
//   screenshot_tool wait WINDOW X,Y,W,H #rrggbb[~tol] N
//                                                    grabs the window again and again until the
//                                                    rectangle holds at least N pixels of that colour
//                                                    (20 s at most), to catch what shows only briefly;
//                                                    a window named is waited for too
// CHECK is "size=WxH" or "x,y=#rrggbb[~tolerance]", the tolerance being the largest difference
// allowed in each of red, green and blue (0 when not given). Every failed check is printed; the
// exit status is 1 when any failed, 2 on a usage or X error.

#include "../support/time_scale.h"

#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// A window that goes away or leaves the screen between two requests fails the grab, not the tool.
bool g_xError = false;
int recordError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

int usage()
{
    std::fputs("usage: screenshot_tool grab WINDOW OUT.png [CHECK...]\n"
               "       screenshot_tool check IMAGE.png [CHECK...]\n"
               "       screenshot_tool print IMAGE.png X,Y,W,H\n"
               "       screenshot_tool grid IMAGE.png #rrggbb[~tolerance]\n"
               "       screenshot_tool find IMAGE.png #rrggbb[~tolerance]\n"
               "       screenshot_tool wait WINDOW X,Y,W,H #rrggbb[~tolerance] N\n"
               "CHECK: size=WxH | x,y=#rrggbb[~tolerance]\n",
               stderr);
    return 2;
}

struct Check
{
    QString text;
    std::optional<QSize> size;
    QPoint at;
    QRgb expected = 0;
    int tolerance = 0;
};

std::optional<Check> parseCheck(const QString& text)
{
    static const QRegularExpression sizeForm(QStringLiteral("^size=(\\d+)x(\\d+)$"));
    static const QRegularExpression pixelForm(
        QStringLiteral("^(\\d+),(\\d+)=#([0-9a-fA-F]{6})(?:~(\\d+))?$"));
    Check check;
    check.text = text;
    if (const auto m = sizeForm.match(text); m.hasMatch()) {
        check.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        return check;
    }
    if (const auto m = pixelForm.match(text); m.hasMatch()) {
        check.at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        check.expected = qRgb(0, 0, 0) | m.captured(3).toUInt(nullptr, 16);
        check.tolerance = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        return check;
    }
    return std::nullopt;
}

bool near(QRgb got, QRgb expected, int tolerance)
{
    return std::max({std::abs(qRed(got) - qRed(expected)), std::abs(qGreen(got) - qGreen(expected)),
                     std::abs(qBlue(got) - qBlue(expected))}) <= tolerance;
}

QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

// Prints each failure; gives the number of failed checks.
int runChecks(const QImage& image, const QList<Check>& checks)
{
    int failures = 0;
    for (const Check& check : checks) {
        if (check.size) {
            if (image.size() != *check.size) {
                std::printf("FAILED: %s: the image is %dx%d\n", qPrintable(check.text), image.width(),
                            image.height());
                ++failures;
            }
            continue;
        }
        if (!image.rect().contains(check.at)) {
            std::printf("FAILED: %s: (%d,%d) lies outside the %dx%d image\n", qPrintable(check.text),
                        check.at.x(), check.at.y(), image.width(), image.height());
            ++failures;
            continue;
        }
        const QRgb got = image.pixel(check.at);
        if (!near(got, check.expected, check.tolerance)) {
            std::printf("FAILED: pixel (%d,%d): expected %s (tolerance %d), got %s\n", check.at.x(),
                        check.at.y(), qPrintable(hex(check.expected)), check.tolerance, qPrintable(hex(got)));
            ++failures;
        }
    }
    return failures;
}

Window findByName(Display* display, Window under, const QByteArray& name)
{
    char* own = nullptr;
    if (XFetchName(display, under, &own) && own) {
        const bool match = name == own;
        XFree(own);
        if (match) {
            return under;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = findByName(display, children[i], name);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// Bit position and width of a visual's colour mask, to read any true-colour layout.
struct Channel
{
    int shift = 0;
    int bits = 0;
    explicit Channel(unsigned long mask)
    {
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    int value(unsigned long pixel) const
    {
        if (bits == 0) {
            return 0;
        }
        const unsigned long max = (1ul << bits) - 1;
        return int(((pixel >> shift) & max) * 255 / max);
    }
};

std::optional<QImage> grabOnce(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    g_xError = false;
    XImage* shot = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                             AllPlanes, ZPixmap);
    XSync(display, False);
    if (!shot || g_xError) {
        if (shot) {
            XDestroyImage(shot);
        }
        return std::nullopt;
    }
    const Channel red(shot->red_mask);
    const Channel green(shot->green_mask);
    const Channel blue(shot->blue_mask);
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            line[x] = qRgb(red.value(pixel), green.value(pixel), blue.value(pixel));
        }
    }
    XDestroyImage(shot);
    return image;
}

// Animations (colours, sizes, a side panel opening) settle within a few hundred milliseconds:
// grab until two grabs a moment apart agree.
std::optional<QImage> grabSettled(Display* display, Window window)
{
    using namespace std::chrono_literals;
    std::optional<QImage> last = grabOnce(display, window);
    for (int tries = 0; tries < 50; ++tries) {
        std::this_thread::sleep_for(100ms);
        std::optional<QImage> next = grabOnce(display, window);
        if (last && next && *last == *next) {
            return next;
        }
        last = next;
    }
    std::fputs("warning: the window kept changing; keeping the last grab\n", stderr);
    return last;
}

int printRect(const QImage& image, const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return usage();
    }
    const QRect rect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::printf("%4d:", y);
        for (int x = rect.left(); x <= rect.right(); ++x) {
            std::printf(" %s",
                        image.rect().contains(x, y) ? qPrintable(hex(image.pixel(x, y)).mid(1)) : "------");
        }
        std::printf("\n");
    }
    return 0;
}

// The first point, top to bottom and left to right, from which lines of the colour run right and
// down with 10 pixels between crossings and an empty cell between them: a grid's corner.
int printGridCorner(const QImage& image, const QString& colour)
{
    const std::optional<Check> line = parseCheck(QStringLiteral("0,0=") + colour);
    if (!line) {
        return usage();
    }
    const auto onLine = [&](int x, int y) {
        return image.rect().contains(x, y) && near(image.pixel(x, y), line->expected, line->tolerance);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            bool corner = !onLine(x + 5, y + 5);
            for (int k = 1; k <= 3 && corner; ++k) {
                corner = onLine(x + 10 * k - 5, y) && onLine(x, y + 10 * k - 5);
            }
            if (corner) {
                std::printf("%d,%d\n", x, y);
                return 0;
            }
        }
    }
    std::printf("FAILED: no grid in %s\n", qPrintable(colour));
    return 1;
}

// The bounding box of the pixels of the colour.
int printColourBox(const QImage& image, const QString& colour)
{
    const std::optional<Check> wanted = parseCheck(QStringLiteral("0,0=") + colour);
    if (!wanted) {
        return usage();
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixel(x, y), wanted->expected, wanted->tolerance)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (box.isEmpty()) {
        std::printf("FAILED: no pixel of %s\n", qPrintable(colour));
        return 1;
    }
    std::printf("%d,%d,%d,%d\n", box.x(), box.y(), box.width(), box.height());
    return 0;
}

// The window named by an id (decimal or 0x hex) or by its exact name; 0 when there is none.
Window findWindow(Display* display, const QByteArray& target)
{
    bool isId = false;
    const Window window = Window(target.toULong(&isId, 0));
    return isId ? window : findByName(display, DefaultRootWindow(display), target);
}

int countColour(const QImage& image, const QRect& rect, const Check& wanted)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count +=
                image.rect().contains(x, y) && near(image.pixel(x, y), wanted.expected, wanted.tolerance);
        }
    }
    return count;
}

// A grab a few milliseconds apart sees a bar that stays a second or two, however busy the machine:
// a test that starts a tool for each look may look only before and after it.
int waitForColour(const QByteArray& target, const QString& rectSpec, const QString& colour,
                  const QString& minimum)
{
    const QStringList parts = rectSpec.split(QLatin1Char(','));
    const std::optional<Check> wanted = parseCheck(QStringLiteral("0,0=") + colour);
    bool numeric = false;
    const int needed = minimum.toInt(&numeric);
    if (parts.size() != 4 || !wanted || !numeric) {
        return usage();
    }
    const QRect rect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("cannot open the X display\n", stderr);
        return 2;
    }
    XSetErrorHandler(recordError);
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + qb::test::scaled(20s);
    int best = 0;
    bool found = false;
    // A window named rather than given by id may not exist yet: a program being started is
    // watched from before its window shows, so that a bar of its first seconds is not missed.
    // Until one named so can be grabbed, the name is looked up again (a program may make and drop
    // windows of that name before it shows the one that stays).
    bool isId = false;
    target.toULong(&isId, 0);
    Window window = 0;
    while (!found && std::chrono::steady_clock::now() < until) {
        if (!window) {
            window = findWindow(display, target);
        }
        if (const std::optional<QImage> shot = window ? grabOnce(display, window) : std::nullopt) {
            best = std::max(best, countColour(*shot, rect, *wanted));
            found = best >= needed;
        } else if (!isId) {
            window = 0;
        }
        if (!found) {
            std::this_thread::sleep_for(20ms);
        }
    }
    XCloseDisplay(display);
    if (!found) {
        std::printf("FAILED: at most %d pixels of %s in %s, %d wanted\n", best, qPrintable(colour),
                    qPrintable(rectSpec), needed);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        return usage();
    }
    const QByteArray mode(argv[1]);
    if (mode == "print") {
        QImage image;
        if (argc != 4 || !image.load(QString::fromLocal8Bit(argv[2]))) {
            return usage();
        }
        return printRect(image, QString::fromLocal8Bit(argv[3]));
    }
    if (mode == "grid") {
        QImage image;
        if (argc != 4 || !image.load(QString::fromLocal8Bit(argv[2]))) {
            return usage();
        }
        return printGridCorner(image, QString::fromLocal8Bit(argv[3]));
    }
    if (mode == "find") {
        QImage image;
        if (argc != 4 || !image.load(QString::fromLocal8Bit(argv[2]))) {
            return usage();
        }
        return printColourBox(image, QString::fromLocal8Bit(argv[3]));
    }
    if (mode == "wait") {
        if (argc != 6) {
            return usage();
        }
        return waitForColour(QByteArray(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    QList<Check> checks;
    for (int i = (mode == "grab" ? 4 : 3); i < argc; ++i) {
        const std::optional<Check> check = parseCheck(QString::fromLocal8Bit(argv[i]));
        if (!check) {
            std::fprintf(stderr, "not a check: %s\n", argv[i]);
            return usage();
        }
        checks.append(*check);
    }

    QImage image;
    if (mode == "grab") {
        if (argc < 4) {
            return usage();
        }
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fputs("cannot open the X display\n", stderr);
            return 2;
        }
        XSetErrorHandler(recordError);
        const Window window = findWindow(display, QByteArray(argv[2]));
        const std::optional<QImage> shot = window ? grabSettled(display, window) : std::nullopt;
        XCloseDisplay(display);
        if (!shot) {
            std::fprintf(stderr, "cannot grab window %s\n", argv[2]);
            return 2;
        }
        image = *shot;
        if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 2;
        }
    } else if (mode == "check") {
        if (!image.load(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 2;
        }
    } else {
        return usage();
    }
    return runChecks(image, checks) == 0 ? 0 : 1;
}

// Typing throughput and losses of the X11 backend under a private Xvfb with openbox, side by side
// in one run with its floor (a raw XTest loop with one sync per key, for text on the layout) and
// with `xdotool type`, at no delay and at the Fast speed's 10 ms per character, into xterm, a Tk
// text widget and a Qt text field. Not run by ctest.
//
//   x11_typing_bench [--targets xterm,Tk,Qt] [--texts ascii,mixed,cjk] [--rounds N] [--no-peers]
//
// QB_BENCH_SHOW_LOSSES=1 prints what arrived whenever a run lost characters.

#include "e2e_support.h"
#include "text_targets.h"
#include "x_session.h"

#include "platform/x11/x11_injection_backend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace qb::test;

QString asciiText()
{
    return QStringLiteral(
        "Patient seen today for follow-up. Blood pressure 128/82, pulse 72, afebrile.\n"
        "Lungs clear; heart regular, no murmurs. Abdomen soft, non-tender.\n"
        "Plan:\t1) continue current medication\t2) labs in 3 months (HbA1c, lipids)\n"
        "Discussed diet and exercise; patient agrees. Return visit in 12 weeks or sooner if needed.\n");
}

QString mixedText()
{
    QString cjk;
    for (char16_t cp = 0x4E00; cp < 0x4E00 + 40; ++cp) {
        cjk += QChar(cp);
    }
    return QStringLiteral("Patient seen today for follow-up. Blood pressure 128/82, pulse 72, afebrile.\n"
                          "Lungs clear; heart regular, no murmurs. Abdomen soft, non-tender.\n"
                          "Plan:\t1) continue current medication\t2) labs in 3 months (HbA1c, lipids)\n"
                          "Befund: unauffällig, Größe 1,82 m, Gebühr 20 € — ¿Preguntas? ") +
           cjk + QStringLiteral(" 😀👍 Done; signed [Dr. Example] {ok} ~100% <end>");
}

// 300 distinct CJK characters: none is on the layout, so every one needs a spare keycode.
QString cjkText()
{
    QString cjk;
    for (char16_t cp = 0x4E00; cp < 0x4E00 + 300; ++cp) {
        cjk += QChar(cp);
    }
    return cjk;
}

std::vector<char32_t> codePoints(const QString& text)
{
    std::vector<char32_t> out;
    for (char32_t cp : text.toUcs4()) {
        out.push_back(cp);
    }
    return out;
}

// Characters of the sent text that did not arrive in order (dropped or garbled).
int lost(const QString& sent, const QString& received)
{
    const auto a = codePoints(sent);
    const auto b = codePoints(received);
    std::vector<int> previous(b.size() + 1, 0);
    std::vector<int> current(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        }
        std::swap(previous, current);
    }
    return static_cast<int>(a.size()) - previous[b.size()];
}

// Waits until the target holds the text, or until what it holds stops changing.
QString settledText(TextTarget& target, const QString& expected)
{
    QString last = target.received();
    QElapsedTimer quiet;
    quiet.start();
    waitUntil(
        [&] {
            const QString now = target.received();
            if (now != last) {
                last = now;
                quiet.restart();
            }
            return last == expected || quiet.elapsed() > 1000;
        },
        20000);
    return last;
}

// The floor for text on the layout: each character's key (with Shift when its level needs it)
// pressed and released through XTest, one sync per key, on a connection of its own.
bool rawXTestLoop(const QString& text)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (char32_t cp : text.toUcs4()) {
        const KeySym keysym = cp == U'\n' ? XK_Return : cp == U'\t' ? XK_Tab : static_cast<KeySym>(cp);
        const KeyCode keycode = XKeysymToKeycode(display, keysym);
        if (keycode == 0) {
            continue;
        }
        const bool shifted = XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym;
        if (shifted) {
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        if (shifted) {
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        }
        XSync(display, False);
    }
    XCloseDisplay(display);
    return true;
}

struct Result
{
    double charsPerSecond = 0;
    int lostChars = 0;
};

Result measure(TextTarget& target, const TestDisplay& display, const QString& text,
               const std::function<bool()>& type)
{
    // The window manager may still be busy with the remaps of the run before.
    if (!waitUntil([&] { return target.focus(display); }, 30000)) {
        std::fprintf(stderr, "%s did not take the focus\n", target.name());
    }
    // So may the target: after xdotool's 300 CJK characters (two remaps each) xterm took 1.6 to
    // 2 s to show a key typed next, and a typer that gives a keycode other keysyms while the
    // target still has key events for it queued loses them. A key on the layout that has arrived
    // shows the target has caught up, so each run starts from the same state.
    rawXTestLoop(QStringLiteral("x"));
    if (!waitUntil([&] { return target.received().endsWith(QLatin1Char('x')); }, 30000)) {
        std::fprintf(stderr, "%s did not catch up\n", target.name());
    }
    target.clear();
    QElapsedTimer timer;
    timer.start();
    const bool ok = type();
    const double seconds = std::max<qint64>(1, timer.elapsed()) / 1000.0;
    const QString received = settledText(target, text);
    if (!ok) {
        std::fprintf(stderr, "typing reported failure\n");
    }
    // Let spare keycodes be given back and the window manager catch up before the next run.
    waitUntil([] { return false; }, 1000);
    const int lostChars = lost(text, received);
    if (lostChars > 0 && qEnvironmentVariableIsSet("QB_BENCH_SHOW_LOSSES")) {
        std::fprintf(stderr, "%s lost %d:\n  sent     %s\n  received %s\n", target.name(), lostChars,
                     qPrintable(text), qPrintable(received));
    }
    return {codePoints(text).size() / seconds, lostChars};
}

// The median rate and the most characters lost in any run.
Result median(std::vector<Result> runs)
{
    int lostMost = 0;
    for (const Result& r : runs) {
        lostMost = std::max(lostMost, r.lostChars);
    }
    std::sort(runs.begin(), runs.end(),
              [](const Result& a, const Result& b) { return a.charsPerSecond < b.charsPerSecond; });
    return {runs[runs.size() / 2].charsPerSecond, lostMost};
}

int run(int argc, char** argv);

} // namespace

int main(int argc, char** argv)
{
    XSession session;
    std::string error;
    if (!session.start(error)) {
        std::fprintf(stderr, "cannot start the X session: %s\n", error.c_str());
        return 1;
    }
    session.useForThisProcess();
    int rc = run(argc, argv);
    session.stop();
    return rc;
}

namespace {

struct Options
{
    std::vector<TargetKind> targets{TargetKind::Xterm, TargetKind::Tk, TargetKind::Qt};
    // Indices into the texts: the ASCII note, the mixed note, the CJK characters.
    std::vector<int> texts{0, 1, 2};
    int rounds = 3;
    bool peers = true;
};

std::optional<Options> parseOptions(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--rounds") && value.toInt() > 0) {
            options.rounds = value.toInt();
        } else if (args[i] == QLatin1String("--no-peers")) {
            options.peers = false;
            continue;
        } else if (args[i] == QLatin1String("--texts") && !value.isEmpty()) {
            options.texts.clear();
            for (const QString& name : value.split(QLatin1Char(','))) {
                const qsizetype index =
                    QStringList{QStringLiteral("ascii"), QStringLiteral("mixed"), QStringLiteral("cjk")}
                        .indexOf(name);
                if (index < 0) {
                    return std::nullopt;
                }
                options.texts.push_back(static_cast<int>(index));
            }
        } else if (args[i] == QLatin1String("--targets") && !value.isEmpty()) {
            options.targets.clear();
            for (const QString& name : value.split(QLatin1Char(','))) {
                bool known = false;
                for (TargetKind kind : {TargetKind::Xterm, TargetKind::Tk, TargetKind::Qt}) {
                    if (name.compare(QLatin1String(targetName(kind)), Qt::CaseInsensitive) == 0) {
                        options.targets.push_back(kind);
                        known = true;
                    }
                }
                if (!known) {
                    return std::nullopt;
                }
            }
        } else {
            return std::nullopt;
        }
        ++i;
    }
    return options;
}

int run(int argc, char** argv)
{
    std::string error;
    QGuiApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: x11_typing_bench [--targets xterm,Tk,Qt] [--texts ascii,mixed,cjk] "
                             "[--rounds N] [--no-peers]\n");
        return 2;
    }

    const bool haveXdotool = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    struct Named
    {
        const char* name;
        QString text;
        // The tool whose rate ours is set against: the raw loop where it can type the text.
        bool onLayout;
    };
    const Named texts[] = {{"ASCII note", asciiText(), true},
                           {"mixed (Latin-1, euro, 40 CJK, emoji, newlines, tabs)", mixedText(), false},
                           {"300 distinct CJK characters", cjkText(), false}};
    // Each target gets an X server and window manager of its own: every X client reads every
    // keymap change, and after xdotool's runs (a remap per character) a window manager that had
    // seen them was still busy for more than 30 s before it mapped the next target's window.
    for (TargetKind kind : options->targets) {
        if (const QString missing = targetMissing(kind); !missing.isEmpty()) {
            std::printf("%s: skipped, %s\n", targetName(kind), qPrintable(missing));
            continue;
        }
        XSession session;
        if (!session.start(error)) {
            std::fprintf(stderr, "cannot start the X session: %s\n", error.c_str());
            return 1;
        }
        // The target, xdotool and the raw loop find it through DISPLAY; the application stays on
        // the first one.
        session.useForThisProcess();
        auto backend = qb::X11InjectionBackend::create(session.displayName(), error);
        if (!backend) {
            std::fprintf(stderr, "no backend: %s\n", error.c_str());
            return 1;
        }
        TestDisplay display;
        display.setLayouts(QStringLiteral("us"));
        const std::unique_ptr<TextTarget> target = startTarget(kind);
        if (!target->started()) {
            std::fprintf(stderr, "%s did not start\n", targetName(kind));
            return 1;
        }
        if (!waitUntil([&] { return target->focus(display); }, 30000)) {
            std::fprintf(stderr, "%s did not take the focus\n", target->name());
            return 1;
        }
        std::printf("\n== into %s, layout us, median of %d rounds\n", target->name(), options->rounds);
        for (int index : options->texts) {
            const Named& named = texts[index];
            const QString& text = named.text;
            std::printf("\n%s: %zu characters\n", named.name, codePoints(text).size());
            std::printf("%-10s %8s %14s %10s %10s %8s\n", "tool", "delay", "chars/second", "seconds", "lost",
                        "ratio");
            for (int delay : {0, 10}) {
                const char* peerName = named.onLayout && delay == 0 ? "raw XTest" : "xdotool";
                const bool havePeer = options->peers && ((named.onLayout && delay == 0) || haveXdotool);
                std::vector<Result> oursRuns;
                std::vector<Result> peerRuns;
                // Alternated, so that a change in the machine's load falls on both alike.
                for (int round = 0; round < options->rounds; ++round) {
                    oursRuns.push_back(measure(*target, display, text, [&] {
                        const auto ok =
                            await([&](auto done) { backend->typeText(u16(text), delay, done); }, 120000);
                        return ok.value_or(false);
                    }));
                    if (!havePeer) {
                        continue;
                    }
                    peerRuns.push_back(measure(*target, display, text, [&] {
                        if (named.onLayout && delay == 0) {
                            return rawXTestLoop(text);
                        }
                        QProcess process;
                        process.start(QStringLiteral("xdotool"),
                                      {QStringLiteral("type"), QStringLiteral("--delay"),
                                       QString::number(delay), QStringLiteral("--"), text});
                        return process.waitForFinished(120000) && process.exitCode() == 0;
                    }));
                }
                const Result ours = median(oursRuns);
                const std::optional<Result> peer =
                    havePeer ? std::optional<Result>(median(peerRuns)) : std::nullopt;
                const double n = static_cast<double>(codePoints(text).size());
                std::printf("%-10s %5d ms %14.0f %10.2f %10d %8s\n", "quillbeam", delay, ours.charsPerSecond,
                            n / ours.charsPerSecond, ours.lostChars, "");
                if (peer) {
                    // Ours against the peer: above 1 is faster.
                    std::printf("%-10s %5d ms %14.0f %10.2f %10d %7.2fx\n", peerName, delay,
                                peer->charsPerSecond, n / peer->charsPerSecond, peer->lostChars,
                                ours.charsPerSecond / peer->charsPerSecond);
                }
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
} // namespace

// Typing throughput and losses of the X11 backend against `xdotool type`, under a private Xvfb
// with openbox, at no delay and at 25 ms per character. Not run by ctest.

#include "e2e_support.h"
#include "x_session.h"

#include "platform/x11/x11_injection_backend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

// Waits until the sink's text stops changing.
QString settledText(const Sink& sink)
{
    QString last = sink.text();
    QElapsedTimer quiet;
    quiet.start();
    waitUntil(
        [&] {
            const QString now = sink.text();
            if (now != last) {
                last = now;
                quiet.restart();
            }
            return quiet.elapsed() > 1000;
        },
        20000);
    return last;
}

struct Result
{
    double charsPerSecond = 0;
    int lostChars = 0;
};

Result measure(Sink& sink, const TestDisplay& display, const QString& text, const std::function<bool()>& type)
{
    sink.command("clear");
    sink.waitForText(QString());
    sink.focus(display);
    QElapsedTimer timer;
    timer.start();
    const bool ok = type();
    const double seconds = std::max<qint64>(1, timer.elapsed()) / 1000.0;
    const QString received = settledText(sink);
    if (!ok) {
        std::fprintf(stderr, "typing reported failure\n");
    }
    // Let spare keycodes be given back and the window manager catch up before the next run.
    waitUntil([] { return false; }, 1000);
    return {codePoints(text).size() / seconds, lost(text, received)};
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
int run(int argc, char** argv)
{
    std::string error;
    QGuiApplication app(argc, argv);

    auto backend = qb::X11InjectionBackend::create(error);
    if (!backend) {
        std::fprintf(stderr, "no backend: %s\n", error.c_str());
        return 1;
    }
    TestDisplay display;
    display.setLayouts(QStringLiteral("us"));
    Sink sink;
    if (!sink.started() || !sink.focus(display)) {
        std::fprintf(stderr, "the text sink did not start\n");
        return 1;
    }

    struct Named
    {
        const char* name;
        QString text;
    };
    const Named texts[] = {{"ASCII note", asciiText()},
                           {"mixed (Latin-1, euro, 40 CJK, emoji, newlines, tabs)", mixedText()}};
    for (const Named& named : texts) {
        const QString& text = named.text;
        std::printf("\n%s: %zu characters, layout us\n", named.name, codePoints(text).size());
        std::printf("%-10s %8s %14s %10s\n", "tool", "delay", "chars/second", "lost");
        for (int delay : {0, 25}) {
            const Result ours = measure(sink, display, text, [&] {
                const auto ok = await([&](auto done) { backend->typeText(u16(text), delay, done); }, 120000);
                return ok.value_or(false);
            });
            std::printf("%-10s %5d ms %14.0f %10d\n", "quillbeam", delay, ours.charsPerSecond,
                        ours.lostChars);
            const Result xdotool = measure(sink, display, text, [&] {
                QProcess process;
                process.start(QStringLiteral("xdotool"),
                              {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delay),
                               QStringLiteral("--"), text});
                return process.waitForFinished(120000) && process.exitCode() == 0;
            });
            std::printf("%-10s %5d ms %14.0f %10d\n", "xdotool", delay, xdotool.charsPerSecond,
                        xdotool.lostChars);
            std::fflush(stdout);
        }
    }
    return 0;
}
} // namespace

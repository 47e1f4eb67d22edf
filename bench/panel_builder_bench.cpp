// The panel builder with 10,084 templates beside the same builder with 84, each in a process of its
// own on the offscreen platform with the application's theme: the longest turn of the event loop
// (a frame the window could not draw in) from the builder's creation through its load and a round
// of use (a category and "All", the sort and duplicate toggles, the large preset, a scroll to the
// end and back), and the process's memory. The large case is printed as ratios over the small one
// measured in the same run, so that the figures hold whatever the machine.
// Usage: panel_builder_bench                 runs both cases and prints the ratios
//        panel_builder_bench CASE DIR        runs one (the bench calls itself this way)

#include "bench_support.h"
#include "process_status.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/panel_builder_view.h"
#include "utils/file_io.h"
#include "utils/json.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

using namespace qb;

namespace {

using qb::bench::median;
using qb::bench::statusKb;

// The small case: four templates of 21 buttons. The large one adds 500 templates of 20.
constexpr int kSmallFiles = 4;
constexpr int kSmallButtons = 21;
constexpr int kLargeFiles = 500;
constexpr int kLargeButtons = 20;
constexpr int kRounds = 3;

QByteArray templateFile(const QString& title, int buttons, int seed)
{
    static const char* colors[] = {"#2196F3", "#FFEB3B", "#0D1B6E", "#4CAF50", "#F44336", "not a colour"};
    json::Json panel = json::Json::object();
    panel["title"] = json::toStd(title);
    panel["buttons"] = json::Json::array();
    for (int b = 0; b < buttons; ++b) {
        json::Json button = json::Json::object();
        button["label"] = json::toStd(QStringLiteral("Finding %1-%2").arg(seed).arg(b));
        button["output"] = json::toStd(
            QStringLiteral("Examined finding %1 of template %2: within normal limits, no tenderness.")
                .arg(b)
                .arg(seed));
        button["width"] = 100.0;
        button["height"] = 40.0;
        button["colorHex"] = colors[(seed + b) % 6];
        button["textColorHex"] = nullptr;
        panel["buttons"].push_back(button);
    }
    return json::dump(panel);
}

void makeTemplates(const QString& dataHome, bool large)
{
    const QString folder = dataHome + "/Quillbeam/Templates";
    QDir().mkpath(folder);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        fileio::writeFile(folder + "/" + name, bytes);
    };
    for (int f = 0; f < kSmallFiles; ++f) {
        write(QStringLiteral("Default %1.pnx").arg(f),
              templateFile(QStringLiteral("Default %1").arg(f), kSmallButtons, f));
    }
    if (large) {
        for (int f = 0; f < kLargeFiles; ++f) {
            write(QStringLiteral("Clinic %1.pnx").arg(f, 3, 10, QLatin1Char('0')),
                  templateFile(QStringLiteral("Clinic %1").arg(f, 3, 10, QLatin1Char('0')), kLargeButtons,
                               kSmallFiles + f));
        }
    }
}

// One case in this process: prints its figures as "name=value" pairs on one line.
int runCase(const QString& dataHome)
{
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    int argc = 1;
    char name[] = "panel_builder_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbeam"));
    buildAppTheme().apply(app);
    // A window drawn first, so that what the first window of any kind costs is not the builder's.
    {
        QWidget warm;
        warm.resize(200, 200);
        warm.show();
        QCoreApplication::processEvents();
    }
    const long before = statusKb("VmRSS:");

    // A frame is what one step of use (or the arrival of the templates) holds the thread for,
    // with the turns of the event loop that lay out and paint after it.
    double created = 0;
    double arrived = 0;
    double stepped = 0;
    double longest = 0;
    const auto turn = [] {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    };
    const auto frame = [&](double already, double& kept) {
        const double spent = already + turn() + turn();
        kept = std::max(kept, spent);
        longest = std::max(longest, spent);
    };
    const auto timed = [](const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        step();
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    };

    std::unique_ptr<PanelBuilderView> view;
    QElapsedTimer sinceStart;
    sinceStart.start();
    frame(timed([&] {
              view = std::make_unique<PanelBuilderView>(PanelBuilderView::Collaborators{});
              view->resize(500, 796);
              view->show();
          }),
          created);
    QElapsedTimer bound;
    bound.start();
    while (view->isLoading()) {
        const double spent = turn();
        if (!view->isLoading()) {
            // The turn that took the templates in, and the paint after it.
            frame(spent, arrived);
            break;
        }
        longest = std::max(longest, spent);
        if (bound.elapsed() > 120'000) {
            std::fprintf(stderr, "the templates did not arrive\n");
            return 1;
        }
        if (spent < 1) {
            usleep(1000);
        }
    }
    const double loadMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
    const long loaded = statusKb("VmRSS:");

    std::vector<std::function<void()>> steps;
    for (int round = 0; round < kRounds; ++round) {
        steps.emplace_back([&] { view->setSelectedCategory(QStringLiteral("Default 1")); });
        steps.emplace_back([&] { view->setSelectedCategory(TemplateFilter::kAll); });
        steps.emplace_back([&] { view->setSortAlphabetically(false); });
        steps.emplace_back([&] { view->setHideDuplicates(false); });
        steps.emplace_back([&] { view->setSizePreset(ButtonSizePreset::large); });
        steps.emplace_back([&] {
            QScrollBar* bar = view->chipsView()->verticalScrollBar();
            bar->setValue(bar->maximum());
        });
        steps.emplace_back([&] {
            QScrollBar* bar = view->chipsView()->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
        });
        steps.emplace_back([&] { view->setSizePreset(ButtonSizePreset::standard); });
        steps.emplace_back([&] { view->setHideDuplicates(true); });
        steps.emplace_back([&] { view->setSortAlphabetically(true); });
        steps.emplace_back([&] { view->chipsView()->verticalScrollBar()->setValue(0); });
    }
    for (const auto& step : steps) {
        frame(timed(step), stepped);
    }
    const long after = statusKb("VmRSS:");
    std::printf(
        "longest=%.2f created=%.2f arrived=%.2f stepped=%.2f load=%.1f before=%ld loaded=%ld after=%ld "
        "peak=%ld chips=%d\n",
        longest, created, arrived, stepped, loadMs, before, loaded, after, statusKb("VmHWM:"),
        view->chips().rowCount());
    return 0;
}

// The figures one case's process printed, by name; empty when it failed.
QMap<QString, double> measure(const char* self, const QString& dataHome)
{
    const qb::bench::ChildRun run = qb::bench::runChild(self, {"case", dataHome.toLocal8Bit()});
    QMap<QString, double> figures;
    if (!run.ok) {
        return figures;
    }
    for (const QByteArray& pair : run.printed.trimmed().split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) {
            figures.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1).toDouble());
        }
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3) {
        return runCase(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir dir;
    const QString small = dir.path() + "/small";
    const QString large = dir.path() + "/large";
    makeTemplates(small, false);
    makeTemplates(large, true);

    // The cases in turn, five times, so that a machine that grows busy weighs on both alike; each
    // figure is the median of its runs.
    constexpr int kRuns = 5;
    QMap<QString, std::vector<double>> runs[2];
    for (int run = 0; run < kRuns; ++run) {
        for (int c = 0; c < 2; ++c) {
            const QMap<QString, double> f = measure(argv[0], c == 0 ? small : large);
            if (!f.contains(QStringLiteral("chips"))) {
                std::fprintf(stderr, "the %s case failed\n", c == 0 ? "small" : "large");
                return 1;
            }
            for (auto it = f.begin(); it != f.end(); ++it) {
                runs[c][it.key()].push_back(it.value());
            }
            // Memory in MB: what the builder added to the process, and the process's peak.
            runs[c][QStringLiteral("grown")].push_back((f["after"] - f["before"]) / 1024);
            runs[c][QStringLiteral("peakMb")].push_back(f["peak"] / 1024);
        }
    }
    const auto m = [&](int c, const char* name) {
        return median(runs[c][QString::fromLatin1(name)]);
    };
    std::printf("panel builder, offscreen, medians of %d runs of each case\n", kRuns);
    for (int c = 0; c < 2; ++c) {
        std::printf(
            "  %5.0f templates: frames: built %.1f ms, templates taken in %.1f ms, longest step of use "
            "%.1f ms; created to chips %.0f ms; builder's memory %.1f MB, peak resident %.1f MB\n",
            m(c, "chips"), m(c, "created"), m(c, "arrived"), m(c, "stepped"), m(c, "load"), m(c, "grown"),
            m(c, "peakMb"));
    }
    // A small folder is read while the first frame is still being built: its templates come in
    // within that frame, and that ratio has no floor.
    const auto ratio = [&](const char* name) {
        return m(0, name) > 0 ? QString::asprintf("%.2fx", m(1, name) / m(0, name))
                              : QStringLiteral("n/a, the small case takes them in with the first frame");
    };
    std::printf("  %.0f / %.0f templates: longest frame %s (built %s, templates taken in %s, step %s), peak "
                "resident %s (expected within 1.5x), builder's memory %s\n",
                m(1, "chips"), m(0, "chips"), qPrintable(ratio("longest")), qPrintable(ratio("created")),
                qPrintable(ratio("arrived")), qPrintable(ratio("stepped")), qPrintable(ratio("peakMb")),
                qPrintable(ratio("grown")));
    std::printf("  longest frame with %.0f templates: %.1f ms (expected at most 50 ms)\n", m(1, "chips"),
                m(1, "longest"));
    return 0;
}

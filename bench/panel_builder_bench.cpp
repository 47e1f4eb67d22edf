// The panel builder with 10,084 templates beside the same builder with 84, each in a process of its
// own on the offscreen platform with the application's theme: the longest turn of the event loop
// (a frame the window could not draw in) from the builder's creation through its load and a round
// of use (each category kind, the sort and duplicate toggles, the large preset, a scroll to the
// end and back), and the process's memory. The large case is printed as ratios over the small one
// measured in the same run, so that the figures hold whatever the machine.
// Usage: panel_builder_bench                 runs both cases and prints the ratios
//        panel_builder_bench CASE DIR        runs one (the bench calls itself this way)

#include "ui/theme/app_theme.h"
#include "ui/widgets/panel_builder_view.h"
#include "utils/file_io.h"
#include "utils/json.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace qb;

namespace {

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

long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// The longest stretch the user-interface thread spent between two waits of its event loop.
class TurnWatch
{
public:
    explicit TurnWatch(QAbstractEventDispatcher* dispatcher)
    {
        m_clock.start();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake,
                         [this] { m_awake = m_clock.nsecsElapsed(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (m_awake >= 0) {
                m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_awake);
            }
            m_awake = -1;
        });
    }
    double longestMs() const { return static_cast<double>(m_longest) / 1e6; }

private:
    QElapsedTimer m_clock;
    qint64 m_awake = -1;
    qint64 m_longest = 0;
};

// One case in this process: prints "longest-frame-ms load-ms rss-before-kb rss-after-kb peak-kb chips".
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

    TurnWatch watch(QAbstractEventDispatcher::instance());
    std::unique_ptr<PanelBuilderView> view;
    QElapsedTimer sinceStart;
    double loadMs = -1;
    std::vector<std::function<void()>> steps;
    // Each step runs in a turn of its own, 40 ms after the one before, so each is a frame.
    steps.emplace_back([&] {
        sinceStart.start();
        view = std::make_unique<PanelBuilderView>(PanelBuilderView::Collaborators{});
        view->resize(500, 796);
        view->show();
    });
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
    size_t next = 0;
    QTimer pace;
    pace.setInterval(40);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (next == 1 && view->isLoading()) {
            // The steps of use begin once the templates are there.
            return;
        }
        if (next == 1 && loadMs < 0) {
            loadMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
        }
        if (next == steps.size()) {
            pace.stop();
            QCoreApplication::quit();
            return;
        }
        steps[next++]();
    });
    pace.start();
    QTimer::singleShot(120'000, [] { QCoreApplication::exit(1); });
    if (QApplication::exec() != 0) {
        std::fprintf(stderr, "the builder did not finish its round\n");
        return 1;
    }
    const long after = statusKb("VmRSS:");
    std::printf("%.2f %.1f %ld %ld %ld %d\n", watch.longestMs(), loadMs, before, after, statusKb("VmHWM:"),
                view->chips().rowCount());
    return 0;
}

struct Figures
{
    double longestMs = 0;
    double loadMs = 0;
    long beforeKb = 0;
    long afterKb = 0;
    long peakKb = 0;
    int chips = 0;
    bool ok = false;
};

Figures measure(const char* self, const QString& dataHome)
{
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(self, self, "case", dataHome.toLocal8Bit().constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    QByteArray said;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<int>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures f;
    const QList<QByteArray> fields = said.trimmed().split(' ');
    if (fields.size() == 6) {
        f.longestMs = fields[0].toDouble();
        f.loadMs = fields[1].toDouble();
        f.beforeKb = fields[2].toLong();
        f.afterKb = fields[3].toLong();
        f.peakKb = fields[4].toLong();
        f.chips = fields[5].toInt();
    }
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fields.size() == 6;
    return f;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    std::vector<double> longest[2], load[2], grown[2], peak[2];
    int chips[2] = {0, 0};
    for (int run = 0; run < kRuns; ++run) {
        for (int c = 0; c < 2; ++c) {
            const Figures f = measure(argv[0], c == 0 ? small : large);
            if (!f.ok) {
                std::fprintf(stderr, "the %s case failed\n", c == 0 ? "small" : "large");
                return 1;
            }
            longest[c].push_back(f.longestMs);
            load[c].push_back(f.loadMs);
            grown[c].push_back(static_cast<double>(f.afterKb - f.beforeKb) / 1024);
            peak[c].push_back(static_cast<double>(f.peakKb) / 1024);
            chips[c] = f.chips;
        }
    }
    std::printf("panel builder, offscreen, medians of %d runs of each case\n", kRuns);
    for (int c = 0; c < 2; ++c) {
        std::printf("  %5d templates: longest frame %.1f ms, created to chips %.0f ms, builder's memory "
                    "%.1f MB, peak resident %.1f MB\n",
                    chips[c], median(longest[c]), median(load[c]), median(grown[c]), median(peak[c]));
    }
    std::printf("  %d / %d templates: longest frame %.2fx, peak resident %.2fx (within 1.5x), builder's "
                "memory %.2fx\n",
                chips[1], chips[0], median(longest[1]) / median(longest[0]),
                median(peak[1]) / median(peak[0]), median(grown[1]) / std::max(0.1, median(grown[0])));
    std::printf("  longest frame of the large case %.1f ms (at most 50 ms)\n", median(longest[1]));
    return 0;
}

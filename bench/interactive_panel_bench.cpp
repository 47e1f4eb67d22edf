// Large interactive panels, each figure measured in a process of its own on the offscreen platform
// beside its peer from the same run, so that the ratios hold whatever the machine:
//   - a start with an interactive panel of 1,000 and of 10,000 findings selected, to the findings
//     view drawn and the event loop idle: CPU time and peak resident set, beside a start on a
//     button panel (the floor) and the larger beside the smaller (linear: 10x);
//   - the inspector opened in edit mode on 100 and on 10,000 findings, to its first frame: wall
//     time and the growth of the resident set, the larger beside the smaller (expected: about 1x,
//     as the list builds only the rows on screen).
// Usage: interactive_panel_bench              runs everything and prints the figures
//        interactive_panel_bench SCENARIO DIR    runs one (the bench calls itself this way)
//        interactive_panel_bench SCENARIO        runs one on fresh inputs, for a profiler

#include "bench_support.h"
#include "large_findings.h"
#include "main_screen_session.h"
#include "process_status.h"
#include "services/backup_manager.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/panel_image_service.h"
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/screens/inspector_window.h"
#include "ui/screens/main_screen.h"
#include "ui/widgets/interactive_panel_view.h"
#include "utils/file_io.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

using namespace qb;

namespace {

using qb::bench::cpuMs;
using qb::bench::largeFindingsSpec;
using qb::bench::median;
using qb::bench::peakResidentKb;

// One data folder per panel size; the panel file starts on the given panel.
void makeInputs(const QString& dir)
{
    for (const int size : {0, 100, 1000, 10000}) {
        QList<PanelDefinition> panels;
        if (size == 0) {
            panels.append(PanelDefinition(QStringLiteral("buttons"), QStringLiteral("Buttons")));
        } else {
            panels.append(PanelDefinition(QStringLiteral("exam"), QStringLiteral("Exam"),
                                          QStringLiteral("#7c3aed"), {}, PanelDefinition::interactiveKind,
                                          largeFindingsSpec(size)));
        }
        const QString folder = dir + QStringLiteral("/%1/Quillbeam").arg(size);
        QDir().mkpath(folder);
        fileio::writeFile(folder + QStringLiteral("/panels.json"), PanelsFile::encode(panels));
    }
}

// Runs the event loop until nothing has come for a while.
void settle()
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// In the child: prints "CPU-ms peak-KiB wall-ms".
int runScenario(const QString& name, const QString& dir)
{
    const bool inspector = name.startsWith(QLatin1String("inspector"));
    const QString size = name.section(QLatin1Char(':'), 1);
    qputenv("XDG_DATA_HOME", (dir + QLatin1Char('/') + size).toUtf8());
    int argc = 1;
    char arg0[] = "bench";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    StorageService& storage = qb::bench::startServices(app);
    qb::bench::MainScreenSession session(storage);
    SettingsManager& settings = session.settings;
    PanelsStore& panels = session.panels;
    InteractiveFindingsNotifier& findings = session.findings;
    MainScreen& screen = session.screen;
    while (size != QLatin1String("0") && !screen.interactivePanelView()->showsPanel()) {
        QCoreApplication::processEvents();
    }
    screen.repaint();
    settle();
    double wall = 0;
    if (inspector) {
        // From the switch to edit mode to the inspector's first frame, beside the panels.
        const long before = peakResidentKb();
        QElapsedTimer timer;
        timer.start();
        panels.beginEditing();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QtFileDialogs dialogs(&window);
        InspectorWindow::Collaborators ic{.panels = panels,
                                          .settings = settings,
                                          .findings = findings,
                                          .images = PanelImageService::instance(),
                                          .imageCache = ImageCache::instance(),
                                          .dialogs = &dialogs};
        layout->addWidget(new InspectorWindow(ic, &window));
        window.resize(380, 796);
        window.show();
        QCoreApplication::processEvents();
        window.repaint();
        wall = timer.nsecsElapsed() / 1e6;
        settle();
        std::printf("%.1f %ld %.2f\n", cpuMs(), peakResidentKb() - before, wall);
        return 0;
    }
    std::printf("%.1f %ld %.2f\n", cpuMs(), peakResidentKb(), wall);
    return 0;
}

struct Figures
{
    double cpuMs = 0;
    double peakMb = 0;
    double wallMs = 0;
    bool ok = false;
};

Figures measure(const char* self, const QString& scenario, const QString& dir)
{
    const qb::bench::ChildRun run = qb::bench::runChild(self, {scenario.toLocal8Bit(), dir.toLocal8Bit()});
    // The figures are the last line: Qt may have written before them.
    const QList<QByteArray> lines = run.printed.trimmed().split('\n');
    const QList<QByteArray> fields = lines.last().split(' ');
    Figures f;
    f.ok = run.ok && fields.size() == 3;
    if (f.ok) {
        f.cpuMs = fields[0].toDouble();
        f.peakMb = fields[1].toDouble() / 1024;
        f.wallMs = fields[2].toDouble();
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3) {
        return runScenario(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir dir;
    {
        QCoreApplication app(argc, argv);
        makeInputs(dir.path());
    }
    if (argc == 2) {
        // One scenario in this process, on fresh inputs: for a profiler.
        return runScenario(QString::fromLocal8Bit(argv[1]), dir.path());
    }
    // The scenarios in turn, round after round, so that a machine growing busy weighs on each alike.
    const QStringList scenarios = {"start:0", "start:1000", "start:10000", "inspector:100",
                                   "inspector:10000"};
    constexpr int kRounds = 3;
    QMap<QString, std::vector<double>> cpu, peak, wall;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& scenario : scenarios) {
            const Figures f = measure(argv[0], scenario, dir.path());
            if (!f.ok) {
                std::fprintf(stderr, "%s failed\n", qPrintable(scenario));
                return 1;
            }
            cpu[scenario].push_back(f.cpuMs);
            peak[scenario].push_back(f.peakMb);
            wall[scenario].push_back(f.wallMs);
        }
    }
    const auto m = [](const std::vector<double>& v) {
        return median(v);
    };
    std::printf("interactive panels, medians of %d runs, each in a process of its own\n", kRounds);
    for (const char* size : {"0", "1000", "10000"}) {
        const QString s = QStringLiteral("start:") + size;
        std::printf("  start, %5s findings%s: %7.0f ms CPU, peak %6.1f MB\n", size,
                    QString(size) == "0" ? " (a button panel)" : "", m(cpu[s]), m(peak[s]));
    }
    const double floorCpu = m(cpu["start:0"]);
    std::printf("  start 10,000 / 1,000 findings, CPU above the floor: %.1fx (linear: 10x, at most 12x)\n",
                (m(cpu["start:10000"]) - floorCpu) / std::max(1.0, m(cpu["start:1000"]) - floorCpu));
    std::printf("  start 10,000 findings / a button panel: CPU %.1fx, peak %.1fx\n",
                m(cpu["start:10000"]) / floorCpu, m(peak["start:10000"]) / m(peak["start:0"]));
    for (const char* size : {"100", "10000"}) {
        const QString s = QStringLiteral("inspector:") + size;
        std::printf("  inspector opened on %5s findings: first frame %7.1f ms, resident set +%.1f MB\n", size,
                    m(wall[s]), m(peak[s]));
    }
    std::printf("  inspector 10,000 / 100 findings: first frame %.2fx (expected about 1x)\n",
                m(wall["inspector:10000"]) / m(wall["inspector:100"]));
    return 0;
}

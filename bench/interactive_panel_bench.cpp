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

#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/window_mode_manager.h"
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
#include "ui/theme/app_theme.h"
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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;

namespace {

using qb::bench::peakResidentKb;
using qb::bench::statusKb;

template <typename T> void await(const QFuture<T>& future)
{
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The same mix as the findings view's bench: side, yes/no, stepper, graded and graded-by-side
// findings in 6 categories with 10 balance bars.
InteractivePanelSpec largeSpec(int count)
{
    const QStringList categories = {"Motor", "Sensory", "Reflexes", "Cranial", "Gait", "Cerebellar"};
    InteractivePanelSpec spec;
    spec.displayVisualSummary = true;
    QList<DisplayBarSpec> bars;
    for (int b = 0; b < 10; ++b) {
        bars.append(
            {QStringLiteral("Bar %1").arg(b), QList<QString>{categories[b % 6], categories[(b + 1) % 6]}});
    }
    spec.displayBars = bars;
    for (int f = 0; f < count; ++f) {
        InteractiveFinding finding;
        finding.id = QStringLiteral("f%1").arg(f);
        finding.testName = QStringLiteral("Test %1").arg(f);
        finding.findingDescription = QStringLiteral("What the examiner looks for in test %1").arg(f);
        finding.implications = {{categories[f % 6], InteractiveSideRule::sameSide, 1},
                                {categories[(f + 2) % 6], InteractiveSideRule::oppositeSide, 2}};
        finding.category = categories[f % 6];
        switch (f % 5) {
        case 0:
            finding.input = SideSelectInput{};
            break;
        case 1:
            finding.input = YesNoInput{true};
            break;
        case 2:
        case 3:
            finding.input = NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
            break;
        default:
            finding.input = GradedBySideInput{3, {{"miss", "Miss", 1}, {"slow", "Slow", 2}}};
            break;
        }
        spec.items.append(FindingItem{finding});
    }
    return spec;
}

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
                                          largeSpec(size)));
        }
        const QString folder = dir + QStringLiteral("/%1/Quillbeam").arg(size);
        QDir().mkpath(folder);
        fileio::writeFile(folder + QStringLiteral("/panels.json"), PanelsFile::encode(panels));
    }
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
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
    QApplication::setApplicationName(QStringLiteral("Quillbeam"));
    RecordingInjectionBackend::install();
    RecordingWindowBackend::install();
    buildAppTheme().apply(app);
    StorageService& storage = StorageService::instance();
    storage.initialize();
    SettingsManager& settings = SettingsManager::instance();
    PanelsStore::Collaborators collaborators;
    collaborators.storage = &storage;
    collaborators.settings = [&settings] {
        return settings.state();
    };
    PanelsStore panels(collaborators);
    await(panels.loading());
    InteractiveFindingsNotifier findings;
    // The program's own services beside the benchmark's stores, as the running window has them.
    MainScreen screen({.panels = panels,
                       .settings = settings,
                       .findings = findings,
                       .quickActions = QuickActionsStore::instance(),
                       .images = PanelImageService::instance(),
                       .backups = BackupManager::instance(),
                       .output = OutputService::instance(),
                       .imageCache = ImageCache::instance(),
                       .windowModes = WindowModeManager::instance()});
    screen.resize(389, 796);
    screen.show();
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
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(self, self, scenario.toLocal8Bit().constData(), dir.toLocal8Bit().constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    QByteArray said;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<int>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The figures are the last line: Qt may have written before them.
    const QList<QByteArray> lines = said.trimmed().split('\n');
    const QList<QByteArray> fields = lines.last().split(' ');
    Figures f;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fields.size() == 3;
    if (f.ok) {
        f.cpuMs = fields[0].toDouble();
        f.peakMb = fields[1].toDouble() / 1024;
        f.wallMs = fields[2].toDouble();
    }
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

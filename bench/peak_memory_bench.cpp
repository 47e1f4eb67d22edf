// Peak memory and time for the largest inputs the program is known to meet, each measured in a
// process of its own (the figure is that process's peak resident set, VmHWM, read by the process
// itself at its end: wait4's figure would count the parent's pages from before exec), so that a
// later change that grows one of them shows here:
//   - starting on a panel file of 10,000 panels with 20 buttons each (read and decoded);
//   - importing a file of 3,000 panels that all carry one title;
//   - 20 buttons showing one 5000 x 5000 PNG (a small file that decodes to 100 MB);
//   - a panel file that is a link to /dev/zero (refused before anything is read).
// A "baseline" run (the same process doing nothing) gives the floor to read them against.
// Usage: peak_memory_bench            runs every scenario and prints a table
//        peak_memory_bench SCENARIO DIR   runs one (the bench calls itself this way)

#include "bench_support.h"
#include "process_status.h"
#include "services/backup_manager.h"
#include "services/image_cache.h"
#include "services/launch_file_service.h"
#include "services/output_service.h"
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/widgets/button_widget.h"
#include "utils/file_io.h"
#include "utils/json.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace qb;

namespace {

using qb::bench::await;
using qb::bench::peakResidentKb;

constexpr int kPanels = 10000;
constexpr int kButtonsPerPanel = 20;
constexpr int kSameTitleImports = 3000;
constexpr int kImageButtons = 20;

PanelDefinition benchPanel(int p)
{
    QList<PanelButton> buttons;
    for (int b = 0; b < kButtonsPerPanel; ++b) {
        buttons.append(PanelButton(std::nullopt, QStringLiteral("Button %1").arg(b),
                                   QStringLiteral("Output of button %1 on panel %2").arg(b).arg(p),
                                   20 + (b % 4) * 80, 20 + (b / 4) * 40, 70, 30, std::nullopt,
                                   QStringLiteral("#3b82f6")));
    }
    return PanelDefinition(std::nullopt, QStringLiteral("Panel %1").arg(p), std::nullopt, buttons);
}

// The inputs, made once by the parent process in the folder every scenario reads.
void makeInputs(const QString& dir)
{
    QList<PanelDefinition> panels;
    for (int p = 0; p < kPanels; ++p) {
        panels.append(benchPanel(p));
    }
    QDir().mkpath(dir + "/large/Quillbeam");
    fileio::writeFile(dir + "/large/Quillbeam/panels.json", PanelsFile::encode(panels));

    QByteArray same = "[";
    for (int i = 0; i < kSameTitleImports; ++i) {
        same += (i ? "," : "") + json::dump(PanelDefinition(std::nullopt, QStringLiteral("Neuro")).toJson());
    }
    fileio::writeFile(dir + "/same_title.json", same + "]");

    QImage image(5000, 5000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(dir + "/large.png");

    QDir().mkpath(dir + "/zero/Quillbeam");
    QFile::link(QStringLiteral("/dev/zero"), dir + "/zero/Quillbeam/panels.json");
}

// Runs in the child; gives what it saw, printed after the figures.
QString runScenario(const QString& name, const QString& dir)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillbeam"));
    if (name == QLatin1String("baseline")) {
        return {};
    }
    if (name == QLatin1String("load") || name == QLatin1String("zero")) {
        qputenv("XDG_DATA_HOME", (dir + (name == QLatin1String("load") ? "/large" : "/zero")).toUtf8());
        StorageService storage;
        storage.initialize();
        const QFuture<PanelsLoadResult> load = storage.loadPanels(dir + "/emergency");
        await(load);
        return QStringLiteral("%1 panels, outcome %2")
            .arg(load.result().panels.size())
            .arg(static_cast<int>(load.result().outcome));
    }
    if (name == QLatin1String("import")) {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        StorageService storage;
        storage.initialize();
        BackupManager backups(storage.defaultBackupsDirectoryPath());
        LaunchFileService launch;
        PanelsStore::Collaborators c;
        c.storage = &storage;
        c.backups = &backups;
        c.launchFile = &launch;
        c.settings = [] {
            return SettingsState();
        };
        PanelsStore store(c);
        await(store.loading());
        const int imported = store.importPanelFromPath(dir + "/same_title.json");
        return QStringLiteral("%1 imported, last \"%2\"")
            .arg(imported)
            .arg(store.state().panels.last().title());
    }
    if (name == QLatin1String("images")) {
        SettingsManager settings(nullptr);
        std::vector<std::unique_ptr<ButtonWidget>> buttons;
        for (int i = 0; i < kImageButtons; ++i) {
            buttons.push_back(std::make_unique<ButtonWidget>(
                ButtonWidget::Inputs{.button =
                                         PanelButton(QStringLiteral("b%1").arg(i), QStringLiteral("L"),
                                                     QStringLiteral("x"), 0, 0, 80, 60, dir + "/large.png")},
                settings,
                ButtonServices{.output = OutputService::instance(), .images = ImageCache::instance()}));
            buttons.back()->grab();
        }
        // The pictures are decoded on workers: the peak counts once every one has arrived.
        auto pending = [&] {
            return std::any_of(buttons.begin(), buttons.end(),
                               [](const auto& b) { return b->isImagePending(); });
        };
        while (pending()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        for (const auto& button : buttons) {
            button->grab();
        }
        return QStringLiteral("%1 buttons painted").arg(buttons.size());
    }
    return QStringLiteral("unknown scenario");
}

struct Figures
{
    long peakKb = 0;
    double ms = 0;
    QString said;
    bool ok = false;
};

Figures measure(const char* self, const char* scenario, const QString& dir)
{
    QElapsedTimer timer;
    timer.start();
    const qb::bench::ChildRun run = qb::bench::runChild(self, {scenario, dir.toLocal8Bit()});
    Figures figures;
    figures.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QString text = QString::fromLocal8Bit(run.printed).trimmed();
    figures.peakKb = text.section(QLatin1Char(' '), 0, 0).toLong();
    figures.said = text.section(QLatin1Char(' '), 1);
    figures.ok = run.ok;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3) {
        QApplication app(argc, argv);
        const QString said = runScenario(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        std::printf("%ld %s\n", peakResidentKb(), qPrintable(said));
        return 0;
    }
    QTemporaryDir dir;
    {
        QCoreApplication app(argc, argv);
        makeInputs(dir.path());
    }
    const qint64 fileBytes = QFileInfo(dir.path() + "/large/Quillbeam/panels.json").size();
    std::printf("panel file of %d panels x %d buttons: %.1f MB\n\n", kPanels, kButtonsPerPanel,
                static_cast<double>(fileBytes) / (1024 * 1024));
    std::printf("%-52s %12s %10s  %s\n", "scenario", "peak RSS", "time", "result");
    const struct
    {
        const char* scenario;
        const char* what;
    } runs[] = {
        {"baseline", "baseline (the process alone)"},   {"load", "load 10,000 panels x 20 buttons"},
        {"import", "import 3,000 panels of one title"}, {"images", "20 buttons showing one 5000 x 5000 PNG"},
        {"zero", "a panel file linked to /dev/zero"},
    };
    bool allOk = true;
    for (const auto& run : runs) {
        const Figures f = measure(argv[0], run.scenario, dir.path());
        allOk = allOk && f.ok;
        std::printf("%-52s %9.1f MB %7.0f ms  %s%s\n", run.what, static_cast<double>(f.peakKb) / 1024, f.ms,
                    qPrintable(f.said), f.ok ? "" : " (FAILED)");
    }
    return allOk ? 0 : 1;
}

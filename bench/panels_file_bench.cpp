// Load and save times of large panel files through the storage service, each beside its floor:
// writing the same bytes as a save does, and reading them with the bare parser.
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "utils/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qb;

namespace {

// Builds PANELS button panels of BUTTONSEACH buttons each, set in rows of five: button b sits at x
// = (b % 5) * 70 and y = (b / 5) * 40, so button 7 lands at (140, 40); each output text holds a
// newline, so saves and loads carry multi-line strings.
QList<PanelDefinition> buttonPanels(int panels, int buttonsEach)
{
    QList<PanelDefinition> out;
    for (int p = 0; p < panels; ++p) {
        QList<PanelButton> buttons;
        for (int b = 0; b < buttonsEach; ++b) {
            buttons.append(
                PanelButton(std::nullopt, QStringLiteral("Button %1").arg(b),
                            QStringLiteral("Patient reports {{date}} – line %1\nsecond line").arg(b),
                            (b % 5) * 70.0, static_cast<double>(b / 5) * 40.0, 60, 30, std::nullopt,
                            QStringLiteral("#3B82F6"), std::nullopt, 14.0, 8.0));
        }
        out.append(PanelDefinition(std::nullopt, QStringLiteral("Panel %1").arg(p), QStringLiteral("#ff9800"),
                                   buttons));
    }
    return out;
}

// Each finding id joins its panel and place ("finding-3-7"), so ids differ across panels; even
// places take a numeric input with three graded responses and odd places a graded-by-side input,
// so an even count splits the kinds evenly.
QList<PanelDefinition> interactivePanels(int panels, int findingsEach)
{
    QList<PanelDefinition> out;
    for (int p = 0; p < panels; ++p) {
        InteractivePanelSpec spec;
        for (int f = 0; f < findingsEach; ++f) {
            InteractiveFinding finding;
            finding.id = QStringLiteral("finding-%1-%2").arg(p).arg(f);
            finding.testName = QStringLiteral("Test %1").arg(f);
            finding.findingDescription = QStringLiteral("What the examiner looks for in test %1").arg(f);
            finding.implications = {{QStringLiteral("Motor"), InteractiveSideRule::sameSide, 1},
                                    {QStringLiteral("Sensory"), InteractiveSideRule::oppositeSide, 2}};
            if (f % 2 == 0) {
                finding.input = NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
                finding.gradedResponses = QList<std::pair<QString, GradedResponseInfo>>{
                    {QStringLiteral("0"), {QString(), QStringLiteral("Normal"), std::nullopt}},
                    {QStringLiteral("1"), {QString(), QStringLiteral("Mild"), std::nullopt}},
                    {QStringLiteral("2"), {QString(), QStringLiteral("Severe"), std::nullopt}}};
            } else {
                finding.input = GradedBySideInput{3, {{QStringLiteral("t"), QStringLiteral("Miss"), 1}}};
            }
            finding.clinicalRationale = QStringLiteral("Rationale for finding %1").arg(f);
            spec.items.append(FindingItem{finding});
        }
        spec.totalThresholds = {NumericThreshold(NumericOperator::greaterThan, 10, std::nullopt, "High")};
        out.append(PanelDefinition(std::nullopt, QStringLiteral("Assessment %1").arg(p), std::nullopt, {},
                                   PanelDefinition::interactiveKind, spec));
    }
    return out;
}

// Sorts its own copy; with an even count it returns the upper of the two middle values (four times
// give index 2), and an empty vector would index out of range, so each caller passes at least one
// time.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Wall time of one call in milliseconds, from the timer's nanoseconds, so sub-millisecond steps
// still show.
double elapsedMs(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

// Runs the steps in turn, one round after another, so that a disk or a processor that grows busy
// during the run weighs on each of them alike; gives each step's median.
std::vector<double> interleavedMedians(int runs, const std::vector<std::function<void()>>& steps)
{
    // One list per step, appended in step order each round, so after the loops times[s] holds
    // exactly RUNS values for step s.
    std::vector<std::vector<double>> times(steps.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            times[s].push_back(elapsedMs(steps[s]));
        }
    }
    std::vector<double> medians;
    medians.reserve(times.size());
    for (const std::vector<double>& t : times) {
        medians.push_back(median(t));
    }
    return medians;
}

// The first field of /proc/loadavg, the one-minute average; -1 where the file cannot be opened, so
// a machine without it still runs the bench.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

void run(const char* name, StorageService& storage, const QList<PanelDefinition>& panels,
         const QString& backups)
{
    // An odd count, so each median is the middle run itself rather than one of two.
    const int runs = 21;
    const double loadBefore = loadAverage();
    // The first save of a process pays for whatever memory it takes fresh.
    const double firstSaveMs = elapsedMs([&] { storage.savePanels(panels); });
    // Encoded once, outside the timed runs: these bytes are the floor write's input, the bare
    // parser's input and the size behind the MB and MB/s figures.
    const QByteArray bytes = PanelsFile::encode(panels);
    const double mb = bytes.size() / (1024.0 * 1024.0);
    // The two helper files sit in the panel file's own folder, so floor writes and saves go to the
    // same file system; both are removed once the runs end.
    const QString folder = QFileInfo(storage.panelsFilePath()).dir().path();
    const QString wholePath = QDir(folder).filePath(QStringLiteral("whole.json"));
    const QString floorPath = QDir(folder).filePath(QStringLiteral("floor.json"));

    // The save; the whole file encoded into memory first and then written, as saves were before;
    // and the floor, the same bytes written as a save writes them (atomically, synced).
    const std::vector<double> save =
        interleavedMedians(runs, {
                                     [&] { storage.savePanels(panels); },
                                     [&] { fileio::writeFile(wholePath, PanelsFile::encode(panels)); },
                                     [&] { fileio::writeFile(floorPath, bytes); },
                                 });
    // Set by the timed load step, so after the runs it holds the panel count of the last load,
    // printed in the heading.
    qsizetype loaded = 0;
    QByteArray encoded;
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The load, and its floors: the bytes read back, and parsed by the bare parser the reader
    // uses without building anything (the parser and its padded input made once, as the reader
    // keeps its own, so that neither pays for fresh pages in the timed runs).
    const std::vector<double> load =
        interleavedMedians(runs, {
                                     [&] {
                                         // Waits for the future, so the timing covers the whole
                                         // load rather than only its start.
                                         QFuture<PanelsLoadResult> f = storage.loadPanels(backups);
                                         f.waitForFinished();
                                         loaded = f.result().panels.size();
                                     },
                                     [&] { (void)fileio::readFile(floorPath); },
                                     [&] {
                                         simdjson::dom::element root;
                                         // A failed parse aborts the process, so no bare-parse
                                         // time is ever printed for input the parser rejected.
                                         if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
                                             std::abort();
                                         }
                                     },
                                     [&] { encoded = PanelsFile::encode(panels); },
                                     [&] { (void)PanelsFile::decode(bytes); },
                                 });
    QFile::remove(wholePath);
    QFile::remove(floorPath);
    const double saveMs = save[0], wholeMs = save[1], writeFloorMs = save[2];
    const double loadMs = load[0], readMs = load[1], bareParseMs = load[2], encodeMs = load[3],
                 decodeMs = load[4];
    // The load reads the file and parses it, so its floor is the read and the bare parse added
    // together.
    const double readFloorMs = readMs + bareParseMs;

    // The load average before and after the runs shows whether the machine grew busy while they
    // were timed.
    std::printf("%-32s file %.2f MB, %lld panels, median of %d interleaved runs, load average %.1f to %.1f\n",
                name, mb, static_cast<long long>(loaded), runs, loadBefore, loadAverage());
    // MB/s is the file size over the median save in seconds: 2 MB saved in 40 ms gives 50 MB/s; a
    // ratio above 1 is what the save costs beyond writing the same bytes.
    std::printf("  save: %8.1f ms  %7.1f MB/s   floor (write the same bytes) %6.1f ms   ratio %.2f\n", saveMs,
                mb / (saveMs / 1000), writeFloorMs, saveMs / writeFloorMs);
    std::printf(
        "        whole file encoded first, then written: %.1f ms   ratio %.2f;   first save %.1f ms\n",
        wholeMs, wholeMs / writeFloorMs, firstSaveMs);
    std::printf("  load: %8.1f ms  %7.1f MB/s   floor (read them, bare parse) %5.1f ms   ratio %.2f\n",
                loadMs, mb / (loadMs / 1000), readFloorMs, loadMs / readFloorMs);
    std::printf("  in memory: encode %.1f ms, decode %.1f ms (bare parse %.1f ms, ratio %.2f)\n", encodeMs,
                decodeMs, bareParseMs, decodeMs / bareParseMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillbeam"));
    // Removed with everything written under it when main returns.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Made and initialized only after XDG_DATA_HOME points at the temporary folder.
    StorageService storage;
    storage.initialize();
    const QString backups = home.filePath(QStringLiteral("Backups"));

    // The three shapes run in turn on one storage service, each saving over the panel file the one
    // before left.
    run("1000 panels x 20 buttons", storage, buttonPanels(1000, 20), backups);
    run("100 interactive x 50 findings", storage, interactivePanels(100, 50), backups);
    run("1 interactive x 10000 findings", storage, interactivePanels(1, 10000), backups);
    return 0;
}

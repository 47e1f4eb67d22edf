// Export and import of an interactive panel file (.ipnx) of 10,000 findings, each beside its floor
// measured in the same run: for the export, writing the same bytes as the export writes them
// (atomically, synced); for the import, reading them back plus the bare parse (and, shown beside
// it, the same parse without the copy of the bytes the bare parser makes, as the import parses).
// The general road (the tree of json::Json, dumped or read by fromJson) runs in the same rounds as
// a peer.
// `interactive_file_bench import N` reads the file of 10,000 findings N times and nothing else, for
// a profiler.
#include "services/panel_image_service.h"
#include "services/panel_transfer_service.h"
#include "services/panels_file.h"
#include "utils/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace qb;

namespace {

InteractiveFinding finding(int f)
{
    InteractiveFinding finding;
    finding.id = QStringLiteral("finding-%1").arg(f);
    finding.testName = QStringLiteral("Test %1").arg(f);
    finding.findingDescription = QStringLiteral("What the examiner looks for in test %1").arg(f);
    finding.implications = {{QStringLiteral("Motor"), InteractiveSideRule::sameSide, 1},
                            {QStringLiteral("Sensory"), InteractiveSideRule::oppositeSide, 2}};
    switch (f % 4) {
    case 0:
        finding.input = NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
        finding.gradedResponses = QList<std::pair<QString, GradedResponseInfo>>{
            {QStringLiteral("0"), {QString(), QStringLiteral("Normal"), std::nullopt}},
            {QStringLiteral("1"), {QString(), QStringLiteral("Mild"), std::nullopt}},
            {QStringLiteral("2"), {QString(), QStringLiteral("Severe"), std::nullopt}}};
        break;
    case 1:
        finding.input = GradedBySideInput{3, {{QStringLiteral("t"), QStringLiteral("Miss"), 1}}};
        break;
    case 2:
        finding.input = YesNoInput{true};
        break;
    default:
        break;
    }
    finding.clinicalRationale = QStringLiteral("Rationale for finding %1 – ü €").arg(f);
    finding.category = QStringLiteral("Category %1").arg(f % 6);
    return finding;
}

PanelDefinition assessment(int findings)
{
    InteractivePanelSpec spec;
    for (int f = 0; f < findings; ++f) {
        if (f % 100 == 0) {
            spec.items.append(
                SectionHeadingItem{QStringLiteral("h%1").arg(f), QStringLiteral("Section %1").arg(f)});
        }
        spec.items.append(FindingItem{finding(f)});
    }
    spec.totalThresholds = {NumericThreshold(NumericOperator::greaterThan, 10, std::nullopt, "High")};
    spec.categoryOrder = QList<QString>{QStringLiteral("Category 0"), QStringLiteral("Category 1")};
    return PanelDefinition(std::nullopt, QStringLiteral("Assessment"), std::nullopt, {},
                           PanelDefinition::interactiveKind, spec);
}

double elapsedMs(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The steps in turn, one round after another, so that a machine that grows busy during the run
// weighs on each alike; each step's median. After each round, untimed, the cleanup lets go of what
// the steps kept, as an import keeps the panels it read.
std::vector<double> interleavedMedians(
    int runs, const std::vector<std::function<void()>>& steps, const std::function<void()>& cleanup = [] {})
{
    std::vector<std::vector<double>> times(steps.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            times[s].push_back(elapsedMs(steps[s]));
        }
        cleanup();
    }
    std::vector<double> medians;
    for (std::vector<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

void run(int findings, const QString& folder)
{
    const int runs = 21;
    const double loadBefore = loadAverage();
    PanelImageService images(QDir(folder).filePath(QStringLiteral("PanelImages")));
    const PanelTransferService transfer(&images);
    const PanelDefinition panel = assessment(findings);
    const QString path = QDir(folder).filePath(QStringLiteral("assessment.ipnx"));
    const QString floorPath = QDir(folder).filePath(QStringLiteral("floor.ipnx"));
    const QString generalPath = QDir(folder).filePath(QStringLiteral("general.ipnx"));
    transfer.exportPanel(panel, path);
    const QByteArray bytes = fileio::readFile(path);
    const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);

    // The export; the floor, the same bytes written as the export writes them; and the general
    // road, the panel's tree (its images embedded) dumped and written.
    const std::vector<double> save =
        interleavedMedians(runs, {
                                     [&] { transfer.exportPanel(panel, path); },
                                     [&] { fileio::writeFile(floorPath, bytes); },
                                     [&] {
                                         json::Json tree = panel.toJson();
                                         tree["interactiveSpec"] =
                                             images.embedImages(*panel.interactiveSpec()).toJson();
                                         fileio::writeFile(generalPath, json::dump(tree));
                                     },
                                 });
    if (fileio::readFile(generalPath) != bytes) {
        std::fprintf(stderr, "the export's bytes differ from the general writer's\n");
        std::exit(1);
    }

    simdjson::dom::parser parser;
    qsizetype read = 0;
    QList<PanelDefinition> imported;
    QList<PanelDefinition> importedGenerally;
    // The import's reading, fresh ids and all; its floors, the bytes read back and parsed by the
    // bare parser the reader uses (made once, as the reader keeps its own); and the general road.
    const std::vector<double> load = interleavedMedians(
        runs,
        {
            [&] { imported = PanelTransferService::readPanels(path, true); },
            [&] { (void)fileio::readFile(floorPath); },
            [&] {
                const QByteArray again = fileio::readFile(floorPath);
                simdjson::dom::element root;
                if (parser.parse(again.constData(), static_cast<std::size_t>(again.size()), true).get(root) !=
                    simdjson::SUCCESS) {
                    std::abort();
                }
            },
            // The same parse in place, as the import parses: the file's reader leaves the padding
            // the parser reads past the end, so the parser's own copy of the bytes is not needed.
            // Shown beside the floor, which keeps that copy.
            [&] {
                const QByteArray again = fileio::readFile(floorPath);
                const bool padded =
                    static_cast<std::size_t>(again.capacity() - again.size()) >= simdjson::SIMDJSON_PADDING;
                simdjson::dom::element root;
                if (parser.parse(again.constData(), static_cast<std::size_t>(again.size()), !padded)
                        .get(root) != simdjson::SUCCESS) {
                    std::abort();
                }
            },
            [&] {
                for (const json::Json& object : PanelTransferService::readPanelObjects(generalPath)) {
                    importedGenerally.append(PanelDefinition::fromJson(object));
                }
            },
        },
        [&] {
            read += imported.size() + importedGenerally.size();
            imported.clear();
            importedGenerally.clear();
        });
    QFile::remove(floorPath);
    QFile::remove(generalPath);
    const double exportMs = save[0], writeFloorMs = save[1], generalSaveMs = save[2];
    const double importMs = load[0], readMs = load[1], readParseMs = load[2], inPlaceMs = load[3],
                 generalLoadMs = load[4];
    const double loadFloorMs = readParseMs;

    std::printf(
        "interactive file, %d findings: %.2f MB, median of %d interleaved runs, load average %.1f to %.1f\n",
        findings, mb, runs, loadBefore, loadAverage());
    std::printf("  save (export): %7.1f ms   floor (write the same bytes) %6.1f ms   ratio %.2f   "
                "general writer %.1f ms (%.2f)\n",
                exportMs, writeFloorMs, exportMs / writeFloorMs, generalSaveMs, generalSaveMs / writeFloorMs);
    std::printf("  load (import): %7.1f ms   floor (read them, bare parse) %5.1f ms (the read alone %.1f)   "
                "ratio %.2f   general reader %.1f ms (%.2f)\n",
                importMs, loadFloorMs, readMs, importMs / loadFloorMs, generalLoadMs,
                generalLoadMs / loadFloorMs);
    std::printf("                 read and parsed in place, without the parser's copy, %.1f ms: ratio %.2f\n",
                inPlaceMs, importMs / inPlaceMs);
    if (read <= 0) {
        std::abort();
    }
}

// The import of 10,000 findings alone, that many times, for a profiler.
int profileImport(int times, const QString& folder)
{
    PanelImageService images(QDir(folder).filePath(QStringLiteral("PanelImages")));
    const QString path = QDir(folder).filePath(QStringLiteral("assessment.ipnx"));
    PanelTransferService(&images).exportPanel(assessment(10000), path);
    qsizetype read = 0;
    for (int i = 0; i < times; ++i) {
        read += PanelTransferService::readPanels(path, true).size();
    }
    return read == times ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (argc == 3 && QByteArray(argv[1]) == "import") {
        return profileImport(std::atoi(argv[2]), home.path());
    }
    run(1000, home.path());
    run(10000, home.path());
    return 0;
}

// Times of the findings view of large interactive panels, on the offscreen platform: from selecting
// a tab to the first frame of the findings view, and from one answer to the rebuilt frame (median
// of 50 answers). The panels have 300, 1,000 and 10,000 findings of every kind in 6 categories and
// 10 balance bars; the larger ones are printed as ratios over the smaller, measured in the same
// run, so that a cost growing faster than the list shows whatever the machine. Each frame is
// painted synchronously (repaint), so the times include layout and painting.

#include "bench_support.h"
#include "large_findings.h"
#include "main_screen_session.h"
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/main_screen.h"
#include "ui/widgets/finding_rows.h"
#include "ui/widgets/findings_list_view.h"
#include "ui/widgets/interactive_panel_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace qb;

namespace {

using qb::bench::median;

// The large panel's mix, with a critical finding in ten and graded answers on one stepper in two.
InteractivePanelSpec largeSpec(int count)
{
    return qb::bench::largeFindingsSpec(count, [](InteractiveFinding& finding, int f) {
        finding.isCritical = f % 10 == 0;
        if (f % 5 == 3) {
            finding.gradedResponses =
                QList<std::pair<QString, GradedResponseInfo>>{{"0", {"", QStringLiteral("Normal"), {}}},
                                                              {"1", {"", QStringLiteral("Mild"), {}}},
                                                              {"2", {"", QStringLiteral("Moderate"), {}}},
                                                              {"3", {"", QStringLiteral("Severe"), {}}}};
        }
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StorageService& storage = qb::bench::startServices(app);
    const int sizes[] = {300, 1000, 10000};
    QList<PanelDefinition> definitions = {
        PanelDefinition(QStringLiteral("buttons"), QStringLiteral("Buttons"))};
    for (const int size : sizes) {
        definitions.append(PanelDefinition(QStringLiteral("exam%1").arg(size),
                                           QStringLiteral("Exam %1").arg(size), QStringLiteral("#7c3aed"), {},
                                           PanelDefinition::interactiveKind, largeSpec(size)));
    }
    QFile file(storage.panelsFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(PanelsFile::encode(definitions)) < 0) {
        std::fprintf(stderr, "cannot write the panel file\n");
        return 1;
    }
    file.close();

    qb::bench::MainScreenSession session(storage);
    PanelsStore& panels = session.panels;
    InteractiveFindingsNotifier& findings = session.findings;
    MainScreen& screen = session.screen;
    InteractivePanelView* view = screen.interactivePanelView();

    struct Figures
    {
        double firstFrame;
        double answer;
        // The store and the views brought up to date, before the frame is painted.
        double update;
    };
    // Selecting the panel from a button panel, to its first frame; then 50 answers.
    const auto measure = [&](int size) -> std::optional<Figures> {
        panels.selectPanel(QStringLiteral("buttons"));
        QCoreApplication::processEvents();
        screen.repaint();
        QElapsedTimer timer;
        timer.start();
        panels.selectPanel(QStringLiteral("exam%1").arg(size));
        while (!view->showsPanel()) {
            QCoreApplication::processEvents();
        }
        screen.repaint();
        const double firstFrame = timer.nsecsElapsed() / 1e6;
        std::vector<double> answers;
        std::vector<double> updates;
        for (int i = 0; i < 50; ++i) {
            // Side, yes/no, stepper and graded findings in turn, each tapped once, scattered over
            // the list: each is scrolled to first, outside the time.
            const int f = ((i * 7919) % (size / 5)) * 5 + i % 4;
            const QString id = QStringLiteral("f%1").arg(f);
            view->findingsList()->reveal(view->findingsList()->model()->rowOf(id));
            screen.repaint();
            FindingRow* row = view->rowFor(id);
            if (!row) {
                std::fprintf(stderr, "no row f%d\n", f);
                return std::nullopt;
            }
            const char* names[] = {"sideLeft", "answerYes", "stepper2", "graded:2"};
            auto* control = row->findChild<QAbstractButton*>(names[f % 5]);
            if (!control) {
                std::fprintf(stderr, "no control %s on f%d\n", names[f % 5], f);
                return std::nullopt;
            }
            timer.restart();
            control->click();
            QCoreApplication::processEvents();
            updates.push_back(timer.nsecsElapsed() / 1e6);
            screen.repaint();
            answers.push_back(timer.nsecsElapsed() / 1e6);
        }
        const auto& state = findings.state();
        if (state.selections.size() + state.yesNoAnswers.size() + state.numericAnswers.size() == 0) {
            std::fprintf(stderr, "the answers did not arrive\n");
            return std::nullopt;
        }
        return Figures{firstFrame, median(answers), median(updates)};
    };

    // The sizes in turn, round after round, so that a machine that grows busy during the run weighs
    // on each alike; each figure is the median of its rounds.
    constexpr int kRounds = 5;
    QMap<int, std::vector<double>> firstFrames;
    QMap<int, std::vector<double>> answerTimes;
    QMap<int, std::vector<double>> updateTimes;
    for (int round = 0; round < kRounds; ++round) {
        for (const int size : sizes) {
            findings.reset();
            const std::optional<Figures> measured = measure(size);
            if (!measured) {
                return 1;
            }
            firstFrames[size].push_back(measured->firstFrame);
            answerTimes[size].push_back(measured->answer);
            updateTimes[size].push_back(measured->update);
        }
    }
    QMap<int, Figures> figures;
    for (const int size : sizes) {
        figures.insert(
            size, Figures{median(firstFrames[size]), median(answerTimes[size]), median(updateTimes[size])});
    }
    std::printf("findings view, 6 categories, 10 balance bars\n");
    for (const int size : sizes) {
        std::printf(
            "  %5d findings: tab selected to first frame %.1f ms, answer to rebuilt frame %.2f ms, of "
            "which the store and views %.2f ms (medians of %d rounds of 50 answers)\n",
            size, figures[size].firstFrame, figures[size].answer, figures[size].update, kRounds);
    }
    // A list ten times longer should cost about ten times as much to open at most, and no more to answer.
    std::printf(
        "  10,000 / 1,000 findings: first frame %.1fx (linear: 10x), answer %.2fx, store and views %.2fx "
        "(expected about 1x)\n",
        figures[10000].firstFrame / figures[1000].firstFrame, figures[10000].answer / figures[1000].answer,
        figures[10000].update / figures[1000].update);
    std::printf("  1,000 / 300 findings: answer %.2fx (expected about 1x)\n",
                figures[1000].answer / figures[300].answer);
    std::printf("  1,000 / 300 findings: first frame %.1fx (linear: 3.3x)\n",
                figures[1000].firstFrame / figures[300].firstFrame);
    return 0;
}

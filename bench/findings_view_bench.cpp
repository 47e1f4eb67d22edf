// Times of the findings view of a large interactive panel, on the offscreen platform: from selecting
// its tab to the first frame of the findings view, and from one answer to the rebuilt frame
// (median of 50 answers). The panel has 300 findings of every kind in 6 categories and 10 balance
// bars. Each frame is painted synchronously (repaint), so the times include layout and painting.

#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "services/panels_file.h"
#include "services/storage_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/main_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/finding_rows.h"
#include "ui/widgets/interactive_panel_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qb;

namespace {

template <typename T> void await(const QFuture<T>& future)
{
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

InteractivePanelSpec largeSpec()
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
    for (int f = 0; f < 300; ++f) {
        InteractiveFinding finding;
        finding.id = QStringLiteral("f%1").arg(f);
        finding.testName = QStringLiteral("Test %1").arg(f);
        finding.findingDescription = QStringLiteral("What the examiner looks for in test %1").arg(f);
        finding.implications = {{categories[f % 6], InteractiveSideRule::sameSide, 1},
                                {categories[(f + 2) % 6], InteractiveSideRule::oppositeSide, 2}};
        finding.category = categories[f % 6];
        finding.isCritical = f % 10 == 0;
        switch (f % 5) {
        case 0:
            finding.input = SideSelectInput{};
            break;
        case 1:
            finding.input = YesNoInput{true};
            break;
        case 2:
            finding.input = NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
            break;
        case 3:
            finding.input = NumericInput{{NumericThreshold(NumericOperator::greaterThanOrEqual, 2)}};
            finding.gradedResponses =
                QList<std::pair<QString, GradedResponseInfo>>{{"0", {"", QStringLiteral("Normal"), {}}},
                                                              {"1", {"", QStringLiteral("Mild"), {}}},
                                                              {"2", {"", QStringLiteral("Moderate"), {}}},
                                                              {"3", {"", QStringLiteral("Severe"), {}}}};
            break;
        default:
            finding.input = GradedBySideInput{3, {{"miss", "Miss", 1}, {"slow", "Slow", 2}}};
            break;
        }
        spec.items.append(FindingItem{finding});
    }
    return spec;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbeam"));
    RecordingInjectionBackend::install();
    RecordingWindowBackend::install();
    buildAppTheme().apply(app);

    StorageService& storage = StorageService::instance();
    storage.initialize();
    const PanelDefinition buttons(QStringLiteral("buttons"), QStringLiteral("Buttons"));
    const PanelDefinition assessment(QStringLiteral("exam"), QStringLiteral("Exam"),
                                     QStringLiteral("#7c3aed"), {}, PanelDefinition::interactiveKind,
                                     largeSpec());
    QFile file(storage.panelsFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(PanelsFile::encode({buttons, assessment})) < 0) {
        std::fprintf(stderr, "cannot write the panel file\n");
        return 1;
    }
    file.close();

    SettingsManager& settings = SettingsManager::instance();
    PanelsStore::Collaborators collaborators;
    collaborators.storage = &storage;
    collaborators.settings = [&settings] {
        return settings.state();
    };
    PanelsStore panels(collaborators);
    await(panels.loading());
    InteractiveFindingsNotifier findings;

    MainScreen::Collaborators c;
    c.panels = &panels;
    c.settings = &settings;
    c.findings = &findings;
    MainScreen screen(c);
    screen.resize(389, 796);
    screen.show();
    panels.selectPanel(QStringLiteral("buttons"));
    QCoreApplication::processEvents();
    screen.repaint();

    InteractivePanelView* view = screen.interactivePanelView();
    QElapsedTimer timer;
    timer.start();
    panels.selectPanel(QStringLiteral("exam"));
    while (!view->showsPanel()) {
        QCoreApplication::processEvents();
    }
    screen.repaint();
    const double firstFrame = timer.nsecsElapsed() / 1e6;

    // The rows below the first screen are built in the turns after it.
    timer.restart();
    while (view->rows().size() < 300) {
        QCoreApplication::processEvents();
    }
    const double allRows = timer.nsecsElapsed() / 1e6;

    std::vector<double> answers;
    for (int i = 0; i < 50; ++i) {
        // Side, yes/no, stepper and graded findings in turn, each tapped once.
        const int f = (i / 4) * 5 + i % 4;
        FindingRow* row = view->rowFor(QStringLiteral("f%1").arg(f));
        if (!row) {
            std::fprintf(stderr, "no row f%d\n", f);
            return 1;
        }
        const char* names[] = {"sideLeft", "answerYes", "stepper2", "graded:2"};
        auto* control = row->findChild<QAbstractButton*>(names[i % 4]);
        if (!control) {
            std::fprintf(stderr, "no control %s on f%d\n", names[i % 4], f);
            return 1;
        }
        timer.restart();
        control->click();
        QCoreApplication::processEvents();
        screen.repaint();
        answers.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (findings.state().selections.size() + findings.state().yesNoAnswers.size() +
            findings.state().numericAnswers.size() !=
        50) {
        std::fprintf(stderr, "the answers did not all arrive\n");
        return 1;
    }
    std::printf("findings view, 300 findings, 6 categories, 10 balance bars\n");
    std::printf("  tab selected to first frame: %.1f ms (expected under 150 ms)\n", firstFrame);
    std::printf("  the other rows built in the turns after it: %.1f ms\n", allRows);
    std::printf("  answer to rebuilt frame, median of 50: %.2f ms (expected under 8 ms)\n", median(answers));
    return 0;
}

/*
 * Tests for the interactive panel view. The fixture installs recording window and injection
 * backends, registers a fixed window as the app's own, and resets shared singletons. It then
 * builds a panels store and a view over panel definitions parsed from JSON. Each test drives the
 * view by clicking named child widgets, then checks three things: the answers held by the findings
 * notifier, the texts and geometry on screen, and the calls the fake backends recorded. The view
 * builds widgets only for rows on screen, so rows are reached through shownRow, which scrolls to
 * them first. settle pumps the event loop because answers load a turn after a panel is seen.
 */
#include "ui/widgets/interactive_panel_view.h"

#include "l10n/localization_scope.h"
#include "platform/fake/recording_injection_backend.h"
#include "platform/fake/recording_window_backend.h"
#include "platform/native_text_injector.h"
#include "platform/window_helper.h"
#include "platform/window_mode_manager.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/panel_image_service.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/main_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/finding_rows.h"
#include "ui/widgets/findings_list_view.h"
#include "ui/widgets/review_overlay.h"

#include "unit/panels_store_fixture.h"
#include "widgets/widget_events.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// kNotes is the starting review target and kOwn is registered as the app's own window; the insert
// tests put kOwn in front to make the focus hand-over fail.
constexpr NativeWindow kNotes = 0x2002;
constexpr NativeWindow kOwn = 0x1001;

// Every test builds its specification from JSON text through this helper, so malformed test JSON
// surfaces in the spec parser, not here.
InteractivePanelSpec specFrom(const QByteArray& text)
{
    return InteractivePanelSpec::fromJson(json::parse(text));
}

// Wraps a spec as an interactive-kind panel with a fixed colour and an empty fourth argument, so
// tests only choose id, title and spec.
PanelDefinition assessment(const QString& id, const QString& title, const InteractivePanelSpec& spec)
{
    return PanelDefinition(id, title, QStringLiteral("#10b981"), {}, PanelDefinition::interactiveKind, spec);
}

// One finding per control kind. "side" has no input and a description of only spaces. "graded" has
// keys "1" and "1.0", which read as the same number. "bySide" allows 2 attempts of one failure
// type. "none" allows 0 attempts, so every one of its buttons is disabled.
const char* const kControls = R"({"displayVisualSummary":false,"items":[
  {"finding":{"id":"side","testName":"Drift","findingDescription":"   "}},
  {"finding":{"id":"yn","testName":"Reflex","isCritical":true,"findingDescription":"Tap the tendon","input":{"yesNo":{}}}},
  {"finding":{"id":"step","testName":"Count","input":{"numeric":{}}}},
  {"finding":{"id":"graded","testName":"Grip","input":{"numeric":{}},
     "gradedResponses":{"10":{"imagePath":"","description":"ten"},"2":{"imagePath":"","description":"two"},
                        "1":{"imagePath":"","description":"one"},"1.0":{"imagePath":"","description":"one again"}}}},
  {"finding":{"id":"bySide","testName":"Taps","input":{"gradedBySide":{"maxAttempts":2,
     "failureTypes":[{"id":"miss","label":"Miss","weight":1}]}}}},
  {"finding":{"id":"none","testName":"Never","input":{"gradedBySide":{"maxAttempts":0,
     "failureTypes":[{"id":"t","label":"T","weight":1}]}}}}
]})";

// Fixture over the panels store test base; it owns the view or main screen and the fakes each test
// inspects.
class InteractivePanelViewTest : public PanelsStoreTest
{
protected:
    // install() hands back shared records that the recording backends write into, so tests read
    // window and injection calls after the fact.
    InteractivePanelViewTest()
        : manager(nullptr), window(RecordingWindowBackend::install()),
          injected(RecordingInjectionBackend::install())
    {
        WindowModeManager::reset();
        // With kOwn registered as the app's own window, a foreground still equal to kOwn after
        // insert counts as a failed hand-over.
        WindowHelper::setOwnWindow(kOwn);
        NativeTextInjector::reset();
        // English is fixed so label texts such as "Graded: 0 / 2" and the notice strings compare
        // against English words.
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    }
    ~InteractivePanelViewTest() override
    {
        // The view and screen are released first, before the locale, own window and window modes
        // they were built under are undone.
        view.reset();
        screen.reset();
        NativeTextInjector::reset();
        LocalizationScope::instance().setLocale(std::nullopt);
        WindowHelper::setOwnWindow(0);
        WindowModeManager::reset();
        setWindowBackendFactory({});
    }

    // Writes the panels file and opens a store on it. An ASSERT inside a void helper only leaves
    // the helper, so a failed load still lets the calling test run on.
    void openStore(const QList<PanelDefinition>& panels)
    {
        writePanelsFile(panels);
        PanelsStore::Collaborators c = collaborators();
        // The callback captures this, so the store reads manager's state at each call rather than
        // a copy taken here.
        c.settings = [this] {
            return manager.state();
        };
        store = std::make_unique<TestPanelsStore>(c);
        ASSERT_TRUE(waitFor(store->loading()));
    }

    // Builds the store, then a view wired to the fixture's manager, notifier and singletons. It
    // shows the view at a fixed 376 by 600 so the layout-dependent checks see the same geometry
    // every run.
    InteractivePanelView& makeView(const QList<PanelDefinition>& panels)
    {
        openStore(panels);
        InteractivePanelView::Collaborators c{.panels = *store,
                                              .settings = manager,
                                              .findings = findings,
                                              .output = OutputService::instance(),
                                              .imageCache = ImageCache::instance()};
        // Notices are appended in order, so the fault test can index them by count.
        c.showNotice = [this](const Notice& n) {
            notices.append(n);
        };
        // The target is read when the view asks, not captured here, so a test may change target
        // after the view exists.
        c.reviewTarget = [this] {
            return target;
        };
        view = std::make_unique<InteractivePanelView>(c);
        view->resize(376, 600);
        view->show();
        settle();
        return *view;
    }

    // The view loads the answers one turn after it first sees a panel.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // A control of a finding's row, scrolled on screen first: only rows on screen have widgets.
    FindingRow* shownRow(const QString& findingId) const
    {
        FindingsListView* list = view->findingsList();
        list->reveal(list->model()->rowOf(findingId));
        return view->rowFor(findingId);
    }
    // findChild matches both name and type, so asking with the wrong T gives nullptr just like a
    // missing name.
    template <typename T = QAbstractButton> T* in(const QString& findingId, const char* name) const
    {
        FindingRow* row = shownRow(findingId);
        return row ? row->findChild<T*>(name) : nullptr;
    }
    // False both when the button is unselected and when no ChoiceButton of that name exists.
    bool selected(const QString& findingId, const char* name) const
    {
        auto* b = in<ChoiceButton>(findingId, name);
        return b && b->isSelected();
    }
    // Searches the whole view by name without scrolling, so it only suits widgets outside the
    // virtual list.
    template <typename T = QWidget> T* find(const char* name) const { return view->findChild<T*>(name); }

    SettingsManager manager;
    std::shared_ptr<WindowRecord> window;
    std::shared_ptr<InjectionRecord> injected;
    // Holds every answer; the tests set answers here directly and also read back what the clicks
    // wrote.
    InteractiveFindingsNotifier findings;
    std::unique_ptr<InteractivePanelView> view;
    std::unique_ptr<MainScreen> screen;
    // Starts as kNotes; the insert tests set it to another window or to 0 for "no target known".
    NativeWindow target = kNotes;
    // Every notice the view raised, in order.
    QList<Notice> notices;
};

} // namespace

TEST_F(InteractivePanelViewTest, ChoiceControlsSetAndClearTheirAnswers)
{
    makeView({assessment("p", "Exam", specFrom(kControls))});
    ASSERT_TRUE(view->showsPanel());

    // Side select: L, L again clears, R, then the clear button.
    EXPECT_FALSE(in("side", "sideClear")->isEnabled());
    in("side", "sideClear")->click();
    EXPECT_FALSE(findings.state().hasAnySelection());
    in("side", "sideLeft")->click();
    EXPECT_EQ(findings.selectionFor("side"), InteractiveSide::left);
    EXPECT_TRUE(selected("side", "sideLeft"));
    EXPECT_TRUE(in("side", "sideClear")->isEnabled());
    // Tapping the side already chosen clears it rather than keeping it.
    in("side", "sideLeft")->click();
    EXPECT_FALSE(findings.selectionFor("side").has_value());
    in("side", "sideLeft")->click();
    // Choosing R while L is chosen replaces L; the two sides never stay selected together.
    in("side", "sideRight")->click();
    EXPECT_EQ(findings.selectionFor("side"), InteractiveSide::right);
    EXPECT_FALSE(selected("side", "sideLeft"));
    in("side", "sideClear")->click();
    EXPECT_FALSE(findings.selectionFor("side").has_value());

    // Yes/no.
    in("yn", "answerNo")->click();
    EXPECT_EQ(findings.yesNoFor("yn"), false);
    in("yn", "answerYes")->click();
    EXPECT_EQ(findings.yesNoFor("yn"), true);
    // The same toggle rule as the side select: tapping the current answer removes it.
    in("yn", "answerYes")->click();
    EXPECT_FALSE(findings.yesNoFor("yn").has_value());

    // Stepper: an answer of 2.5 shows as 2; tapping 2 then clears it.
    findings.setNumeric("step", 2.5);
    EXPECT_TRUE(selected("step", "stepper2"));
    // 2.5 shows as 2, so tapping 2 counts as tapping the current answer and clears it, instead of
    // setting 2.
    in("step", "stepper2")->click();
    EXPECT_FALSE(findings.numericFor("step").has_value());
    in("step", "stepper3")->click();
    EXPECT_EQ(findings.numericFor("step"), 3.0);

    // Graded text rows: ordered 1, 1.0 (a key that is no whole number sorts as 0), 2, 10.
    FindingRow* graded = shownRow("graded");
    QStringList order;
    // findChildren returns children in creation order, so this list is the order the rows were
    // built in.
    for (auto* b : graded->findChildren<QAbstractButton*>()) {
        order.append(b->objectName());
    }
    EXPECT_EQ(order, (QStringList{"graded:1.0", "graded:1", "graded:2", "graded:10"}));
    in("graded", "graded:1")->click();
    EXPECT_EQ(findings.numericFor("graded"), 1.0);
    // "1.0" reads as 1, the value already chosen through "1", so this click clears the answer
    // instead of choosing again.
    in("graded", "graded:1.0")->click();
    EXPECT_FALSE(findings.numericFor("graded").has_value());
    in("graded", "graded:10")->click();
    EXPECT_EQ(findings.numericFor("graded"), 10.0);

    // Graded by side: plus to the maximum, minus back to 0 removes the entry.
    QWidget* left = in<QWidget>("bySide", "stepperCell:L:miss");
    auto* plus = left->findChild<QAbstractButton*>("plus");
    auto* minus = left->findChild<QAbstractButton*>("minus");
    // Minus is disabled at 0, so no count can go below zero.
    EXPECT_FALSE(minus->isEnabled());
    plus->click();
    plus->click();
    EXPECT_EQ(findings.gradedCount("bySide", InteractiveSide::left, "miss"), 2);
    // maxAttempts is 2, so after two taps plus is disabled.
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_EQ(left->findChild<QLabel*>("count")->text(), "2");
    minus->click();
    minus->click();
    // A count brought back to 0 removes its "finding|side|type" entry instead of storing 0.
    EXPECT_FALSE(findings.state().gradedCounts.contains("bySide|L|miss"));
    // maxAttempts 0 leaves no count to reach, so every button in the row is disabled.
    for (auto* b : shownRow("none")->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }

    // Name with the critical sign; a description of spaces shows no line.
    EXPECT_EQ(in<QLabel>("yn", "findingName")->text(), QStringLiteral("Reflex ⚠️"));
    EXPECT_NE(in<QLabel>("yn", "findingDescription"), nullptr);
    // A description of only spaces builds no label at all, so findChild finds nothing.
    EXPECT_EQ(in<QLabel>("side", "findingDescription"), nullptr);
}

TEST_F(InteractivePanelViewTest, GradedKeysReadingAsOneNumberAreSelectedTogether)
{
    makeView({assessment("p", "Exam", specFrom(kControls))});
    // The answer 1 matches both "1" and "1.0", so both rows should be drawn as selected.
    findings.setNumeric("graded", 1);
    const auto* one = static_cast<QAbstractButton*>(in("graded", "graded:1"));
    const auto* oneAgain = static_cast<QAbstractButton*>(in("graded", "graded:1.0"));
    // The rows are tinted when selected; they say so through their paint, so look at it.
    const auto tint = [](const QAbstractButton* b) {
        // grab() paints the button into a pixmap. The colour two pixels below its top centre
        // stands for the tint; const_cast is needed because grab() is non-const.
        return const_cast<QAbstractButton*>(b)->grab().toImage().pixelColor(b->width() / 2, 2);
    };
    EXPECT_EQ(tint(one), tint(oneAgain));
    // An unselected row must look different, or the first check would pass even with no tint at
    // all.
    EXPECT_NE(tint(one), tint(static_cast<QAbstractButton*>(in("graded", "graded:2"))));
}

TEST_F(InteractivePanelViewTest, GradedImagesShowTilesOnlyWhenSomeFileExists)
{
    // A real 20 by 20 file is written to the support folder; the "missing" path beside it is never
    // created.
    const QString existing = support.supportFolder() + QStringLiteral("/grip.png");
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(existing));
    const QString missing = support.supportFolder() + QStringLiteral("/missing.png");
    // Here the graded responses are plain path strings, the short form of the object form used in
    // kControls.
    const QByteArray spec = QStringLiteral(R"({"displayVisualSummary":false,"items":[
      {"finding":{"id":"mixed","testName":"Mixed","input":{"numeric":{}},
         "gradedResponses":{"1":"%1","2":"%2"}}},
      {"finding":{"id":"allMissing","testName":"Missing","input":{"numeric":{}},
         "gradedResponses":{"1":"%2","2":"%2"}}}]})")
                                .arg(existing, missing)
                                .toUtf8();
    makeView({assessment("p", "Exam", specFrom(spec))});

    QElapsedTimer timer;
    timer.start();
    // Tiles appear only after the images are loaded, so the loop polls for up to five seconds in 5
    // ms slices of event processing.
    while (!in<QWidget>("mixed", "tile:1") && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    auto* tile1 = in<GradedTile>("mixed", "tile:1");
    auto* tile2 = in<GradedTile>("mixed", "tile:2");
    ASSERT_NE(tile1, nullptr);
    ASSERT_NE(tile2, nullptr);
    EXPECT_TRUE(tile1->hasImage());
    // The missing file leaves an empty area of the same size, with its score key.
    EXPECT_FALSE(tile2->hasImage());
    EXPECT_EQ(tile1->size(), tile2->size());
    EXPECT_TRUE(tile2->showsScore());
    // Clicking a tile sets the numeric answer to that tile's key, 2, just as a text row would.
    tile2->click();
    EXPECT_EQ(findings.numericFor("mixed"), 2.0);
    EXPECT_TRUE(tile2->isSelected());

    // Every file missing: the text rows.
    QCoreApplication::processEvents();
    EXPECT_EQ(in<QWidget>("allMissing", "tile:1"), nullptr);
    EXPECT_TRUE(in<QWidget>("allMissing", "graded:1")->isVisibleTo(view.get()));
}

TEST_F(InteractivePanelViewTest, ScoreLineRevealAndReset)
{
    // hideValues keeps the score hidden until revealed. "g" has keys 0 and 3; "s" is a plain
    // stepper.
    const char* spec = R"({"displayVisualSummary":false,"hideValues":true,"items":[
      {"finding":{"id":"g","testName":"Grip","input":{"numeric":{}},"gradedResponses":{"0":"","3":""}}},
      {"finding":{"id":"s","testName":"Count","input":{"numeric":{}}}}]})";
    makeView({assessment("p", "Exam", specFrom(spec))});
    auto* line = find<QLabel>("scoreLine");
    auto* reveal = find<QPushButton>("revealScore");
    auto* reset = find<QPushButton>("resetButton");
    auto* review = find<QPushButton>("reviewButton");
    // Two numeric findings, neither answered yet, and the score is hidden.
    EXPECT_EQ(line->text(), "Graded: 0 / 2");
    EXPECT_TRUE(reveal->isVisibleTo(view.get()));
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_FALSE(review->isEnabled());
    in("g", "graded:3")->click();
    in("s", "stepper2")->click();
    reveal->click();
    // The score 5 is 3 from the graded row plus 2 from the stepper. The shown maximum, 3, equals
    // the graded row's highest key alone.
    EXPECT_EQ(line->text(), "Grade Score: 5 / 3   •   Graded: 2 / 2");
    EXPECT_FALSE(reveal->isVisibleTo(view.get()));
    // Reset and review unlock once any answer exists.
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_TRUE(review->isEnabled());

    // Reset clears the answers and also hides the score again, bringing back the reveal button.
    reset->click();
    EXPECT_FALSE(findings.state().hasAnySelection());
    EXPECT_FALSE(findings.state().showScore);
    EXPECT_EQ(line->text(), "Graded: 0 / 2");
    EXPECT_TRUE(reveal->isVisibleTo(view.get()));
}

TEST_F(InteractivePanelViewTest, ListsAndPanelSwitching)
{
    // categoryOrder lists B before A, and "b" also names Z, which the order does not list.
    const InteractivePanelSpec grouped =
        specFrom(R"({"displayVisualSummary":true,"categoryOrder":["B","A"],"items":[
      {"finding":{"id":"a","testName":"a","implications":[{"category":"A"}]}},
      {"finding":{"id":"b","testName":"b","implications":[{"category":"B"},{"category":"Z"}]}},
      {"finding":{"id":"loose","testName":"loose"}}]})");
    const InteractivePanelSpec sequential = specFrom(R"({"displayVisualSummary":false,"items":[
      {"sectionHeading":{"id":"h","title":"Upper"}},
      {"finding":{"id":"x","testName":"x","implications":[{"category":"A"}]}},
      {"sectionBreak":{"id":"br"}},
      {"image":{"id":"i","imagePath":"/nonexistent.png"}},
      {"finding":{"id":"y","testName":"y"}}]})");
    // A plain button panel, not interactive, used to test switching away and back.
    const PanelDefinition buttons(QStringLiteral("buttons"), QStringLiteral("Buttons"));
    // An interactive panel whose only finding lacks a testName; this one ends up showing the
    // no-panel text.
    PanelDefinition unreadable = PanelDefinition::fromJson(json::parse(
        R"({"id":"bad","title":"Bad","kind":"interactive","buttons":[],"interactiveSpec":{"items":[{"finding":{"id":"f"}}]}})"));
    makeView({assessment("g", "Grouped", grouped), assessment("s", "Seq", sequential), buttons, unreadable});

    QStringList headings;
    for (auto* label : find<QWidget>("findingsContent")->findChildren<QLabel*>("categoryHeading")) {
        headings.append(label->text());
    }
    // Headings follow categoryOrder, not the order the items are written in.
    EXPECT_EQ(headings, (QStringList{"B", "A"}));
    EXPECT_EQ(view->rows().size(), 3);
    // Rows follow the grouping: "b" under B comes first, and "loose", with no category, comes
    // last.
    EXPECT_EQ(view->rows()[0]->finding().id, "b");
    EXPECT_EQ(view->rows()[2]->finding().id, "loose");
    // Bars: one per active category.
    EXPECT_EQ(find<QWidget>("findingsHeader")->findChildren<QWidget*>("balanceBar").size(), 2);

    findings.setSelection("a", InteractiveSide::left);
    // Another interactive panel: an empty frame, then that panel without answers.
    store->selectPanel("s");
    EXPECT_FALSE(view->showsPanel());
    settle();
    ASSERT_TRUE(view->showsPanel());
    // The notifier follows the shown panel and starts with no answers for it.
    EXPECT_EQ(findings.state().id, QStringLiteral("s"));
    EXPECT_FALSE(findings.state().hasAnySelection());
    EXPECT_EQ(find<QWidget>("findingsContent")->findChildren<QLabel*>("categoryHeading").size(), 0);
    EXPECT_EQ(find<QWidget>("findingsContent")->findChildren<QLabel*>("sectionHeading").size(), 1);
    EXPECT_EQ(find<QWidget>("findingsContent")->findChildren<QWidget*>("sectionBreak").size(), 1);
    // The section heading, break and image are not finding rows; only x and y count.
    EXPECT_EQ(view->rows().size(), 2);

    // A button panel in between keeps the answers; the unreadable one shows the text.
    findings.setSelection("x", InteractiveSide::right);
    store->selectPanel("buttons");
    settle();
    store->selectPanel("s");
    settle();
    EXPECT_EQ(findings.selectionFor("x"), InteractiveSide::right);
    store->selectPanel("bad");
    settle();
    EXPECT_TRUE(view->showsNoPanelText());
    // The unreadable panel falls back to the same text shown when no interactive panel is
    // selected.
    EXPECT_EQ(find<QLabel>("noInteractivePanelText")->text(), "No interactive panel selected.");
}

// A long list has widgets only for the rows on screen, and knows the height of every other row
// before it has one: scrolled from top to bottom, the list's height never changes, and every row
// lies 8 pixels below the one before.
TEST_F(InteractivePanelViewTest, ALongListBuildsOnlyTheScreenAndKnowsEveryHeight)
{
    // Five input kinds, chosen by i % 5, so every kind is spread along the list.
    const QStringList inputs = {
        R"("input":{"sideSelect":{}})",
        R"("input":{"yesNo":{}},"isCritical":true)",
        R"("input":{"numeric":{}})",
        R"("input":{"numeric":{}},"gradedResponses":{"0":{"imagePath":"","description":"Normal"},
           "1":{"imagePath":"","description":"%6"}})",
        R"("input":{"gradedBySide":{"maxAttempts":3,"failureTypes":[{"id":"m","label":"Miss","weight":1},
           {"id":"s","label":"A slow and hesitant answer","weight":2}]}})",
    };
    QString items;
    for (int i = 0; i < 2000; ++i) {
        // Every third finding has no description; the rest repeat the phrase 1 to 7 times, giving
        // rows of many heights.
        const QString description =
            i % 3 == 0 ? QString() : QStringLiteral("What to look for ").repeated(1 + i % 7);
        // Chained arg() fills %1 to %5 in turn. The %6 inside the graded input survives because a
        // higher number is never the lowest left, and replace() fills it with 1 to 40 words.
        items +=
            QStringLiteral(R"({"finding":{"id":"f%1","testName":"Finding %1 %2","findingDescription":"%3",%4,
                   "implications":[{"category":"C%5"}]}},)")
                .arg(i)
                .arg(i % 4 == 0 ? QStringLiteral("with a name long enough to wrap onto a second line")
                                : QString())
                .arg(description, inputs[i % inputs.size()])
                .arg(i % 3)
                // Wordings of every length: some wrap differently beside a score badge.
                .replace(QStringLiteral("%6"), QStringLiteral("word ").repeated(1 + (i / 5) % 40));
    }
    // Drops the trailing comma so the items form a valid JSON array.
    items.chop(1);
    makeView({assessment(
        "p", "Long", specFrom(QStringLiteral(R"({"hideValues":true,"items":[%1]})").arg(items).toUtf8()))});
    ASSERT_TRUE(view->showsPanel());
    FindingsListView* list = view->findingsList();
    // 2,000 findings and three category headings.
    ASSERT_EQ(list->model()->rowCount(), 2003);
    // Only rows near the top get widgets, far fewer than the 2,003 in the model.
    EXPECT_LT(view->rows().size(), 20);
    EXPECT_EQ(view->rows().first()->finding().id, "f0");

    QScrollBar* bar = list->verticalScrollBar();
    // Scrolled through by half screens: the rows on screen have the heights told before.
    const auto scrollThrough = [&] {
        const int height = list->contentHeight();
        EXPECT_EQ(bar->maximum(), height - list->viewport()->height());
        int seen = 0;
        for (int value = 0; value <= bar->maximum(); value += list->viewport()->height() / 2) {
            bar->setValue(value);
            QList<QWidget*> live = list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            std::sort(live.begin(), live.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
            for (int i = 1; i < live.size(); ++i) {
                // geometry().bottom() is y plus height minus 1, so the + 1 makes this the pixel
                // just below the previous widget.
                EXPECT_EQ(live[i]->y(), live[i - 1]->geometry().bottom() + 1 + FindingsListView::kSpacing)
                    << "at " << value;
            }
            for (QWidget* widget : live) {
                EXPECT_EQ(widget->height(), widget->hasHeightForWidth()
                                                ? widget->heightForWidth(widget->width())
                                                : widget->sizeHint().height());
            }
            EXPECT_EQ(list->contentHeight(), height) << "at " << value;
            if (list->contentHeight() != height) {
                // Stops at the first change of height, so one wrong estimate does not bury the log
                // in repeated failures.
                return height;
            }
            seen += static_cast<int>(live.size());
        }
        // Steps of half a screen see most rows twice, so the sum should exceed the 2,003 rows if
        // the whole list was walked.
        EXPECT_GT(seen, 2003);
        return height;
    };
    const int hidden = scrollThrough();

    // A row at the end answers like the first; revealing the scores makes the graded rows taller,
    // those off screen too.
    in("f1995", "sideLeft")->click();
    EXPECT_EQ(findings.selectionFor("f1995"), InteractiveSide::left);
    findings.revealScore();
    // Graded rows off screen must also be measured taller once scores show, so the total height
    // grows.
    EXPECT_GT(scrollThrough(), hidden);
}

TEST_F(InteractivePanelViewTest, AutoScrollGoesToTheNextUnansweredRow)
{
    QString items;
    // Thirty findings with no input, enough to need a scroll bar.
    for (int i = 0; i < 30; ++i) {
        items += QStringLiteral(R"({"finding":{"id":"f%1","testName":"Finding %1"}},)").arg(i);
    }
    items.chop(1);
    makeView({assessment("p", "Long", specFrom(QStringLiteral(R"({"items":[%1]})").arg(items).toUtf8()))});
    QScrollBar* bar = view->findingsList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Answering f0 makes f1, the next unanswered row, the scroll target.
    in("f0", "sideLeft")->click();
    settle();
    EXPECT_EQ(view->lastScrollTarget(), QStringLiteral("f1"));
    // The scroll is started after kScrollDelayMs through the test scheduler and runs for
    // kScrollDurationMs.
    EXPECT_TRUE(time.scheduler.waits.contains(InteractivePanelView::kScrollDelayMs));
    EXPECT_EQ(view->scrollAnimation()->duration(), InteractivePanelView::kScrollDurationMs);
    // The row's bottom edge ends at the bottom of the visible area (clamped at the top).
    bar->setValue(0);
    FindingRow* row = view->rowFor("f1");
    ASSERT_TRUE(row);
    const int bottom = row->mapTo(view->findingsList()->viewport(), QPoint(0, row->height())).y();
    EXPECT_EQ(view->scrollAnimation()->endValue().toInt(),
              std::max(0, bottom - view->findingsList()->viewport()->height()));

    // f21 lies below the first screen, so its end value must be positive rather than clamped to 0.
    in("f20", "sideRight")->click();
    settle();
    EXPECT_EQ(view->lastScrollTarget(), QStringLiteral("f21"));
    const int end = view->scrollAnimation()->endValue().toInt();
    EXPECT_GT(end, 0);

    // Off: no scroll.
    find<QPushButton>("autoScrollButton")->click();
    EXPECT_FALSE(view->autoScroll());
    in("f25", "sideRight")->click();
    settle();
    EXPECT_EQ(view->lastScrollTarget(), QStringLiteral("f21"));
}

TEST_F(InteractivePanelViewTest, ReviewSwitchesAndCount)
{
    // includeDescription and reviewPrefix are given, reviewSuffix is not, which fixes which
    // switches show and start checked.
    const char* spec = R"({"displayVisualSummary":false,"attributionText":"Screen","includeDescription":true,
      "reviewPrefix":"Pre","items":[
      {"finding":{"id":"y","testName":"Reflex","input":{"yesNo":{}},"clinicalRationale":"Because."}}]})";
    makeView({assessment("p", "Exam", specFrom(spec))});
    findings.setYesNo("y", true);
    find<QPushButton>("reviewButton")->click();
    ASSERT_TRUE(view->isReviewOpen());
    ReviewOverlay* overlay = view->reviewOverlay();
    // The overlay records the target window read when it opened.
    EXPECT_EQ(overlay->window(), kNotes);
    // The overlay covers the whole view.
    EXPECT_EQ(overlay->geometry(), view->rect());

    auto* description = overlay->findChild<QCheckBox*>("includeDescription");
    auto* rationale = overlay->findChild<QCheckBox*>("includeRationale");
    auto* prefix = overlay->findChild<QCheckBox*>("includePrefix");
    auto* suffix = overlay->findChild<QCheckBox*>("includeSuffix");
    EXPECT_TRUE(description->isVisibleTo(overlay));
    EXPECT_TRUE(description->isChecked());
    EXPECT_FALSE(rationale->isChecked());
    EXPECT_TRUE(prefix->isChecked());
    EXPECT_FALSE(suffix->isVisibleTo(overlay));

    // Blocks are joined by blank lines: the prefix, the title with " Assessment", the attribution,
    // then the criteria count.
    const QString base = "Pre\n\nExam Assessment\n\nScreen\n\nCriteria Absent: 1 / 1";
    EXPECT_EQ(overlay->summary(), base);
    EXPECT_EQ(overlay->findChild<QTextEdit*>("reviewText")->toPlainText(), base);
    // The count label reports the summary's QString length.
    EXPECT_EQ(overlay->findChild<QLabel*>("reviewCount")->text(),
              QStringLiteral("%1 characters").arg(base.size()));

    // A click anywhere on the row flips the switch.
    clickAt(rationale, QPointF(rationale->width() - 4, rationale->height() / 2.0));
    EXPECT_TRUE(*overlay->includeRationale());
    const QString withRationale = base + "\n\nClinical Rationale:\n  • Reflex: Because.";
    EXPECT_EQ(overlay->summary(), withRationale);
    rationale->click();
    EXPECT_EQ(overlay->summary(), base);
    EXPECT_EQ(overlay->findChild<QLabel*>("reviewCount")->text(),
              QStringLiteral("%1 characters").arg(base.size()));
    // With prefix and description off, both "Pre" and the attribution line "Screen" leave the
    // summary.
    prefix->click();
    description->click();
    EXPECT_EQ(overlay->summary(), "Exam Assessment\n\nCriteria Absent: 1 / 1");

    // Cancel closes and the next opening starts afresh.
    overlay->findChild<QPushButton*>("reviewCancel")->click();
    EXPECT_FALSE(view->isReviewOpen());
    find<QPushButton>("reviewButton")->click();
    EXPECT_TRUE(view->reviewOverlay()->findChild<QCheckBox*>("includePrefix")->isChecked());
    view->reviewOverlay()->findChild<QAbstractButton*>("reviewClose")->click();
    EXPECT_FALSE(view->isReviewOpen());
    // Neither Cancel nor Close sends any text to the injector.
    EXPECT_TRUE(injected->calls.isEmpty());
}

TEST_F(InteractivePanelViewTest, CountIsInUtf16Units)
{
    const char* spec = R"({"displayVisualSummary":false,"reviewSuffix":"😀","items":[
      {"finding":{"id":"y","testName":"Ω","input":{"yesNo":{}}}}]})";
    makeView({assessment("p", "T", specFrom(spec))});
    findings.setYesNo("y", true);
    view->openReview();
    const QString text = "T Assessment\n\nCriteria Absent: 1 / 1\n\n😀";
    EXPECT_EQ(view->reviewOverlay()->summary(), text);
    // 39 characters; the emoji takes two code units.
    EXPECT_EQ(text.toStdU32String().size(), 39u);
    // The count is QString length, so the emoji's surrogate pair makes it 40 rather than 39.
    EXPECT_EQ(view->reviewOverlay()->countText(), QStringLiteral("40 characters"));
}

TEST_F(InteractivePanelViewTest, InsertSendsThroughTheQueueIntoTheRecordedWindow)
{
    const char* spec = R"({"displayVisualSummary":false,"items":[
      {"finding":{"id":"y","testName":"Reflex","input":{"yesNo":{}}}}]})";
    makeView({assessment("p", "Exam", specFrom(spec))});
    findings.setYesNo("y", true);
    // Changed after the view is built; the target is read through reviewTarget when the review
    // opens.
    target = 0x3003;
    view->openReview();
    // Clears what the setup recorded, so only the insert's window calls and waits are counted.
    window->clear();
    time.scheduler.waits.clear();
    view->reviewOverlay()->findChild<QPushButton*>("reviewInsert")->click();
    // The overlay goes at once.
    EXPECT_FALSE(view->isReviewOpen());
    QElapsedTimer timer;
    timer.start();
    // Sending goes through a queue, so the loop polls up to five seconds for the injection call.
    while (injected->calls.isEmpty() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    settle();
    ASSERT_FALSE(injected->calls.isEmpty());
    const InjectionRecord::Call& call = injected->calls.last();
    // Either way of sending is accepted; the test pins down the text, not the method.
    EXPECT_TRUE(call.name == "TypeText" || call.name == "PasteText") << call.name.toStdString();
    EXPECT_EQ(call.text, "Exam Assessment\n\nCriteria Absent: 1 / 1");
    // The target window is brought forward exactly once per insert.
    EXPECT_EQ(window->count("SetForeground"), 1);
    // A 50 ms wait is scheduled during the insert.
    EXPECT_TRUE(time.scheduler.waits.contains(50));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(InteractivePanelViewTest, InsertFaultsReachTheUser)
{
    const char* spec = R"({"displayVisualSummary":false,"items":[
      {"finding":{"id":"y","testName":"Reflex","input":{"yesNo":{}}}}]})";
    makeView({assessment("p", "Exam", specFrom(spec))});
    findings.setYesNo("y", true);

    // No window of another program known: a notice, nothing typed, no window brought forward.
    target = 0;
    view->openReview();
    window->clear();
    view->reviewOverlay()->insert();
    settle();
    EXPECT_TRUE(injected->calls.isEmpty());
    EXPECT_EQ(window->count("SetForeground"), 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, NoticeKind::failure);
    EXPECT_EQ(notices[0].text, InteractivePanelView::kNoTargetNotice);

    // Our own window still in front after the hand-over: nothing typed, the red bar.
    target = kNotes;
    // The backend refuses the hand-over and kOwn stays in front, so the view raises the failure
    // notice instead of typing.
    window->foreground = kOwn;
    window->foregroundRefused = true;
    view->openReview();
    view->reviewOverlay()->insert();
    QElapsedTimer timer;
    timer.start();
    while (notices.size() < 2 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1].text, InteractivePanelView::kInsertFailedNotice);
    EXPECT_TRUE(injected->calls.isEmpty());

    // A failing injection library: the red bar as well.
    window->foregroundRefused = false;
    window->foreground = kNotes;
    // The window hand-over succeeds this time, but the injector reports failure, which also
    // becomes a failure notice.
    injected->succeed = false;
    view->openReview();
    view->reviewOverlay()->insert();
    timer.restart();
    while (notices.size() < 3 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[2].kind, NoticeKind::failure);
    EXPECT_EQ(notices[2].text, InteractivePanelView::kInsertFailedNotice);
}

TEST_F(InteractivePanelViewTest, MainScreenShowsTheFindingsViewForInteractivePanels)
{
    // The button panel is listed first and the interactive panel second.
    openStore({PanelDefinition(QStringLiteral("buttons"), QStringLiteral("Buttons")),
               assessment("p", "Exam", specFrom(kControls))});
    QuickActionsStore quickActions(nullptr);
    PanelImageService images(support.supportFolder() + QStringLiteral("/PanelImages"));
    screen =
        std::make_unique<MainScreen>(MainScreen::Collaborators{.panels = *store,
                                                               .settings = manager,
                                                               .findings = findings,
                                                               .quickActions = quickActions,
                                                               .images = images,
                                                               .backups = *backups,
                                                               .output = OutputService::instance(),
                                                               .imageCache = ImageCache::instance(),
                                                               .windowModes = WindowModeManager::instance()});
    screen->resize(389, 760);
    screen->show();
    settle();
    auto* slot = screen->findChild<QWidget*>("interactivePanelSlot");
    // The interactive slot stays hidden until an interactive panel is selected.
    EXPECT_FALSE(slot->isVisibleTo(screen.get()));
    store->selectPanel("p");
    settle();
    EXPECT_TRUE(slot->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->interactivePanelView()->showsPanel());
    // For an interactive panel the canvas scroll area is hidden in favour of the findings view.
    EXPECT_FALSE(screen->findChild<QWidget*>("canvasScroll")->isVisibleTo(screen.get()));
    EXPECT_EQ(findings.state().id, QStringLiteral("p"));
    // Before the stores it was given.
    screen.reset();
}

TEST_F(InteractivePanelViewTest, BadSpecificationsShowWhatTheyCan)
{
    // Two findings sharing an id, a graded-by-side count under a failure type the finding does not
    // have, missing image files everywhere.
    const char* spec = R"({"displayVisualSummary":true,"items":[
      {"image":{"id":"img","imagePath":"/nonexistent/figure.png"}},
      {"finding":{"id":"twin","testName":"First","implications":[{"category":"A"}]}},
      {"finding":{"id":"twin","testName":"Second","input":{"yesNo":{}},"implications":[{"category":"A"}]}},
      {"finding":{"id":"g","testName":"Taps","implications":[{"category":"A"}],
         "input":{"gradedBySide":{"maxAttempts":2,"failureTypes":[{"id":"miss","label":"Miss","weight":1}]}}}},
      {"finding":{"id":"pics","testName":"Pics","input":{"numeric":{}},
         "gradedResponses":{"1":"/nonexistent/1.png","2":{"imagePath":"/nonexistent/2.png"}}}}]})";
    makeView({assessment("p", "Bad", specFrom(spec))});
    ASSERT_TRUE(view->showsPanel());
    // Four rows: both twins, "g" and "pics"; the image item is not a row.
    EXPECT_EQ(view->rows().size(), 4);
    EXPECT_FALSE(find<PanelImageItemView>("panelImageItem")->hasImage());

    in("twin", "sideLeft")->click();
    // The count is stored under a failure type that "g" does not define.
    findings.setGradedCount("g", InteractiveSide::right, "unknown", 2);
    // The second twin shares the first twin's id, so its Yes answer is stored under "twin" beside
    // the side answer.
    view->rows()[1]->findChild<QAbstractButton*>("answerYes")->click();
    settle();
    // Both answers kept; the unknown failure type counts for nothing.
    EXPECT_EQ(findings.selectionFor("twin"), InteractiveSide::left);
    EXPECT_EQ(findings.yesNoFor("twin"), true);
    EXPECT_EQ(findings.gradedCount("g", InteractiveSide::right, "unknown"), 2);
    // The four false flags build the summary with every optional part left out.
    EXPECT_EQ(findings.buildSummaryText({false, false, false, false}).toStdString(),
              "Bad Assessment\n\nA: Balanced (1/2)\n\nFindings:\nFirst (L) → A: L\nSecond (R) → A: R");
    // Every file missing: the graded text rows stand in for the tiles.
    QCoreApplication::processEvents();
    // With both graded files missing, the text row for key 2 is shown.
    EXPECT_NE(in<QWidget>("pics", "graded:2"), nullptr);
    view->openReview();
    // The review still opens over a specification with these faults.
    EXPECT_TRUE(view->isReviewOpen());
}

TEST_F(InteractivePanelViewTest, RationaleDialogListsEveryFinding)
{
    const char* spec = R"({"displayVisualSummary":false,"attributionText":"After Smith.","items":[
      {"finding":{"id":"a","testName":"Reflex","clinicalRationale":"  Brisk means upper.  "}},
      {"finding":{"id":"b","testName":"Gait","includeInOutput":false,"clinicalRationale":"   "}}]})";
    makeView({assessment("p", "Exam", specFrom(spec))});
    find<QPushButton>("rationaleButton")->click();
    auto* dialog = view->findChild<QDialog*>("rationaleDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("rationaleAttribution")->text(), "After Smith.");
    QStringList names;
    for (auto* label : dialog->findChildren<QLabel*>("rationaleName")) {
        names.append(label->text());
    }
    // Every finding is named, including one left out of output.
    EXPECT_EQ(names, (QStringList{"Reflex", "Gait"}));
    const auto texts = dialog->findChildren<QLabel*>("rationaleText");
    // A rationale of spaces gets no text label, and the other is shown trimmed.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->text(), "Brisk means upper.");
    dialog->findChild<QPushButton*>("rationaleClose")->click();
    // Closing hides the dialog.
    EXPECT_FALSE(dialog->isVisible());
}

// Every text a panel file gives is shown as the text it is: markup in a name, a heading, a
// category or the attribution is never drawn as markup.
TEST_F(InteractivePanelViewTest, TextFromThePanelIsShownPlain)
{
    const InteractivePanelSpec grouped = specFrom(R"({"displayVisualSummary":true,
      "attributionText":"<i>After</i> someone","items":[
      {"finding":{"id":"a","testName":"<b>Knee</b>","findingDescription":"<u>under</u>",
                  "clinicalRationale":"<s>why</s>","implications":[{"category":"<i>Hip</i>"}]}}]})");
    const InteractivePanelSpec sequential = specFrom(R"({"displayVisualSummary":false,"items":[
      {"sectionHeading":{"id":"h","title":"<font color=red size=7>URGENT</font>"}},
      {"finding":{"id":"x","testName":"<b>Hip</b>"}}]})");
    makeView({assessment("g", "Grouped", grouped), assessment("s", "Seq", sequential)});
    // Checks that every label in the view is set to plain text, and collects the texts so a test
    // can look for the raw markup.
    const auto shownTexts = [this] {
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << label->objectName().toStdString() << ": " << label->text().toStdString();
            texts.append(label->text());
        }
        return texts;
    };
    // Selected explicitly and settled, so the labels belong to this panel.
    store->selectPanel("g");
    settle();
    const QStringList grouping = shownTexts();
    EXPECT_TRUE(grouping.contains("<b>Knee</b>")) << grouping.join(" | ").toStdString();
    store->selectPanel("s");
    settle();
    const QStringList sequence = shownTexts();
    EXPECT_TRUE(sequence.contains("<font color=red size=7>URGENT</font>"))
        << sequence.join(" | ").toStdString();
    EXPECT_TRUE(sequence.contains("<b>Hip</b>")) << sequence.join(" | ").toStdString();
}

// Headings are the panel's own words: a category's case is kept as written.
TEST_F(InteractivePanelViewTest, CategoryHeadingsKeepTheCaseTheCategoryIsWrittenIn)
{
    const InteractivePanelSpec spec = specFrom(R"({"displayVisualSummary":false,
      "categoryOrder":["Upper limb","mRS","ÄSIA grade","lower"],"items":[
      {"finding":{"id":"a","testName":"a","implications":[{"category":"Upper limb"}]}},
      {"finding":{"id":"b","testName":"b","implications":[{"category":"mRS"}]}},
      {"finding":{"id":"c","testName":"c","implications":[{"category":"ÄSIA grade"}]}},
      {"finding":{"id":"d","testName":"d","implications":[{"category":"lower"}]}}]})");
    makeView({assessment("g", "Grouped", spec)});
    QStringList headings;
    for (auto* label : find<QWidget>("findingsContent")->findChildren<QLabel*>("categoryHeading")) {
        headings.append(label->text());
    }
    // Headings match categoryOrder exactly, mixed case and the accented letter included.
    EXPECT_EQ(headings, (QStringList{"Upper limb", "mRS", "ÄSIA grade", "lower"}));
}

// A score badge is as wide as its key needs (a square for one or two digits), up to a third of the
// row, and the wording starts after it.
TEST_F(InteractivePanelViewTest, ScoreBadgesFitTheirKeys)
{
    const QString longKey = QStringLiteral("123456789012345678901234567890");
    const InteractivePanelSpec spec = specFrom(QStringLiteral(R"({"displayVisualSummary":false,"items":[
      {"finding":{"id":"g","testName":"Grip","input":{"numeric":{}},"gradedResponses":{
        "1":{"imagePath":"","description":"one"},"10":{"imagePath":"","description":"ten"},"1e999":{"imagePath":"","description":"huge"},
        "-12.5":{"imagePath":"","description":"below"},"%1":{"imagePath":"","description":"long"}}}}]})")
                                                   .arg(longKey)
                                                   .toUtf8());
    makeView({assessment("p", "Exam", spec)});
    // The badge font, used to work out the least width a key's text needs.
    const QFontMetrics metrics(pixelFont(11, QFont::DemiBold));
    // Badge pixels are found by exact match with this theme colour.
    const QColor badge = themeColor(ColorRole::findingsBadge);
    // Each key's expected shape: a square of about 20 pixels, a cap at a third of the row, or wide
    // enough for its text.
    const struct
    {
        QString key;
        bool square;
        bool capped;
    } cases[] = {
        {"1", true, false},      {"10", true, false},    {"1e999", false, false},
        {"-12.5", false, false}, {longKey, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        auto* row = in<QAbstractButton>("g", qPrintable("graded:" + c.key));
        ASSERT_TRUE(row);
        const QImage image = row->grab().toImage();
        // Along a line just inside the badge's top edge, above its text.
        const int y = (row->height() - 20) / 2 + 2;
        int first = -1;
        int last = -1;
        // The first and last badge-coloured pixels on that line bound the badge's width.
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == badge) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        ASSERT_GE(first, 0);
        const int width = last - first + 1;
        if (c.square) {
            EXPECT_NEAR(width, 20, 2);
        } else if (c.capped) {
            // The long key is cut to about a third of the row, allowing a pixel of rounding over
            // and four under.
            EXPECT_LE(width, row->width() / 3 + 1);
            EXPECT_GT(width, row->width() / 3 - 4);
        } else {
            // Uncapped keys, "1e999" and "-12.5" as written, are at least their text's advance
            // plus 4 pixels wide.
            EXPECT_GE(width, metrics.horizontalAdvance(c.key) + 4);
        }
    }
}

// The summary is set in 12-pixel monospace at one and a half times that height per line.
TEST_F(InteractivePanelViewTest, TheReviewTextRunsAtALineHeightOfOneAndAHalf)
{
    // includeRationaleInReview starts the rationale switch on, so the summary has enough lines to
    // measure.
    const char* spec = R"({"displayVisualSummary":false,"includeRationaleInReview":true,"items":[
      {"finding":{"id":"y","testName":"Reflex","input":{"yesNo":{}},"clinicalRationale":"Because."}},
      {"finding":{"id":"z","testName":"Gait","input":{"yesNo":{}},"clinicalRationale":"So."}}]})";
    makeView({assessment("p", "Exam", specFrom(spec))});
    findings.setYesNo("y", true);
    findings.setYesNo("z", false);
    find<QPushButton>("reviewButton")->click();
    ReviewOverlay* overlay = view->reviewOverlay();
    ASSERT_TRUE(overlay);
    auto* text = overlay->findChild<QTextEdit*>("reviewText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), overlay->summary());
    // The review text is set at a 12-pixel font size.
    EXPECT_EQ(text->font().pixelSize(), 12);
    QTextDocument* document = text->document();
    ASSERT_GE(document->blockCount(), 4);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Only blocks of one line are measured: the gap to the next block's top then equals one line,
    // 12 × 1.5 = 18 pixels.
    for (QTextBlock block = document->begin(); block.next().isValid(); block = block.next()) {
        if (block.layout()->lineCount() != 1) {
            continue;
        }
        EXPECT_DOUBLE_EQ(
            layout->blockBoundingRect(block.next()).top() - layout->blockBoundingRect(block).top(), 18.0)
            << block.text().toStdString();
    }

    // The switches rebuild the text; it keeps its line height.
    overlay->findChild<QCheckBox*>("includeRationale")->click();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
        EXPECT_DOUBLE_EQ(block.blockFormat().lineHeight(), 18.0);
    }
}

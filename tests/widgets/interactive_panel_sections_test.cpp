/*
 * Drives the inspector's interactive-panel sections through their real widgets and checks every
 * edit end to end. The fixture writes panels to the panel file, builds a store that loads it,
 * selects the first panel, begins editing, loads that panel's answers into the findings store and
 * shows the inspector. Tests then press buttons, type into fields and trigger menu entries, all
 * found by object name among widgets visible to the inspector, and run settle after each step so
 * queued work lands. expectSaved is the shared check: the store's spec, the panel file read back
 * and the answers' copy must all serialize to the same text.
 */
#include "ui/screens/interactive_panel_sections.h"

#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/panels_file.h"
#include "stores/interactive_findings_store.h"
#include "ui/dialogs/finding_editor.h"
#include "ui/screens/inspector_window.h"
#include "ui/screens/interactive_items_list.h"
#include "ui/widgets/finding_rows.h"
#include "ui/widgets/interactive_panel_view.h"
#include "ui/widgets/isolated_text_field.h"

#include "support/inspector_harness.h"
#include "unit/panels_store_fixture.h"
#include "utils/uuid.h"
#include "widgets/widget_events.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace qb;
using namespace qb::test;

namespace {

// Fixed panel ids: kPanel is the panel edit() opens by default, and kOther is a second panel for
// tests that switch panels or load other answers.
const QString kPanel = QStringLiteral("0b6f7c1e-3d2a-4c55-9e61-2f8a4b7d9c10");
const QString kOther = QStringLiteral("5a1d2e3f-4b5c-4d6e-8f70-8192a3b4c5d6");

// A small picture in the PNG form.
QByteArray png(const QColor& colour)
{
    // A 4 by 3 image of one colour, so two colours give PNGs of the same size but different bytes,
    // which the image test compares after copying.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

InteractivePanelSpec specFrom(const char* text)
{
    // Parses the text as JSON and reads it through the spec's own fromJson, the same path the
    // image and threshold tests use for their spliced texts.
    return InteractivePanelSpec::fromJson(json::parse(QByteArray(text)));
}

PanelDefinition assessment(const QString& id, const QString& title, const InteractivePanelSpec& spec)
{
    // An interactive-kind panel carrying the given spec; the constructor's other arguments are
    // left empty.
    return PanelDefinition(id, title, std::nullopt, {}, PanelDefinition::interactiveKind, spec);
}

// One critical yes/no finding in category Motor, one heading and one break, so a new item lands at
// index 3. The single critical threshold of 2.5 is shown as "2". categoryOrder and
// categoryThresholds have no editor here; they are checked to survive every write unchanged.
const char* const kSpec = R"({"items":[
    {"finding":{"id":"f1","testName":"Babinski","findingDescription":"Toe","isCritical":true,
                "clinicalRationale":"Why","category":"Motor","input":{"yesNo":{"failingAnswer":true}}}},
    {"sectionHeading":{"id":"h1","title":"Reflexes"}},
    {"sectionBreak":{"id":"b1"}}],
  "categoryOrder":["Motor"],"categoryThresholds":[{"category":"Motor","op":">","value":1.0}],
  "criticalThresholds":[{"op":">=","value":2.5,"label":"Refer"}],
  "attributionText":"Source","displayVisualSummary":false,"hideValues":false,"reviewPrefix":"Before"})";

// The inspector over a store in edit mode on an interactive panel, with the answers of that panel
// loaded, a file dialog the test answers and an images folder of its own. After every write, the
// panel file must hold exactly what the store holds, and read back unchanged.
class InteractiveSectionsTest : public PanelsStoreTest, protected InspectorHarness
{
protected:
    // Images copied during a test go under this test's own scratch folder, so copies from one test
    // never meet another's.
    InteractiveSectionsTest() : InspectorHarness(support.scratch() + QStringLiteral("/PanelImages")) {}

    // Order matters: the file is written before the store exists so that its load reads it.
    // Selection waits until loading has finished. The answers are loaded for the same panel so
    // that their copy of the spec starts equal to the store's, which expectSaved compares.
    void edit(const QList<PanelDefinition>& panels)
    {
        writePanelsFile(panels);
        store = std::make_unique<TestPanelsStore>(collaborators());
        ASSERT_TRUE(waitFor(store->loading()));
        store->selectPanel(panels.first().id());
        store->beginEditing();
        findings.loadPanel(panels.first().id(), panels.first().title(), *panels.first().interactiveSpec());
        showInspector(*store, 1400);
        settle();
    }
    void edit() { edit({assessment(kPanel, "Reflexes", specFrom(kSpec))}); }
    // Two turns, so that events posted while the first turn delivers the queued ones are delivered
    // too before the test checks anything.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Dereferences the selected panel and its interactive spec without checking, so it is only
    // called while an interactive panel is selected.
    InteractivePanelSpec spec() const { return *store->state().selectedPanel()->interactiveSpec(); }
    // The selected panel's interactive part as the panel file holds it now.
    json::Json onDisk() const
    {
        // Matches the file's panels by the store's selected id. When the panel is missing or its
        // interactive part is unreadable, the helper records a failure and returns an empty Json,
        // so the caller's comparison fails as well.
        for (const PanelDefinition& panel : panelsOnDisk()) {
            if (panel.id() == *store->state().selectedPanelId) {
                EXPECT_TRUE(panel.interactiveSpec()) << "the panel file's interactive part is unreadable";
                return panel.interactiveSpec() ? panel.interactiveSpec()->toJson() : json::Json();
            }
        }
        ADD_FAILURE() << "the panel is not in the file";
        return {};
    }
    // An interactive part as the panel file writes it: the text of json::dump(toJson()), streamed,
    // so that comparing long lists costs no tree of them.
    static std::string written(const InteractivePanelSpec& spec)
    {
        // The writer gets 2 and a size estimate of 1024 plus 200 per item; for kSpec's three items
        // that is 1624.
        json::Writer writer(2, 1024 + 200 * spec.items.size());
        spec.write(writer);
        return writer.take().toStdString();
    }
    // The store, the panel file read back as a start reads it, and the answers hold the same text.
    void expectSaved()
    {
        // Runs before the file is read, so that the comparison sees what the store has written.
        store->flushOnClose();
        const std::string text = written(spec());
        // Stays empty when no panel in the file has the selected id, which the ASSERT below
        // reports; if several matched, the last one would win.
        std::optional<std::string> onDiskText;
        for (const PanelDefinition& panel : panelsOnDisk()) {
            if (panel.id() == *store->state().selectedPanelId) {
                ASSERT_TRUE(panel.interactiveSpec()) << "the panel file's interactive part is unreadable";
                onDiskText = written(*panel.interactiveSpec());
            }
        }
        ASSERT_TRUE(onDiskText) << "the panel is not in the file";
        EXPECT_EQ(*onDiskText, text);
        // The answers' copy must also carry every edit, since the findings view reads the panel
        // from it.
        EXPECT_EQ(written(*findings.state().spec), text);
    }

    template <typename T = QWidget> QList<T*> all(const char* name) const
    {
        // The result follows findChildren's order, which the index arguments of one, click and
        // menu count in. Hidden sections and unbuilt rows are skipped by the visibility filter.
        QList<T*> found;
        for (T* w : inspector->findChildren<T*>(QLatin1String(name))) {
            if (w->isVisibleTo(inspector)) {
                found.append(w);
            }
        }
        return found;
    }
    template <typename T = QWidget> T* one(const char* name, int index = 0) const
    {
        // When fewer than index + 1 widgets match, this records a failure naming the widget and
        // returns nullptr.
        const QList<T*> found = all<T>(name);
        EXPECT_GT(found.size(), index) << name;
        return found.size() > index ? found[index] : nullptr;
    }
    void click(const char* name, int index = 0)
    {
        // Goes through the button's click() rather than pointer events; press is used where the
        // pointer's focus change matters.
        one<QAbstractButton>(name, index)->click();
        settle();
    }
    // A press and release on the widget's middle, as the pointer makes them.
    void press(QWidget* widget)
    {
        // The middle point in the widget's own coordinates; an 18 by 12 arrow is pressed at (9,
        // 6).
        clickAt(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
        settle();
    }
    void menu(const char* name, int entry)
    {
        // The entry is triggered directly, without opening the menu. In the tests below,
        // addItemMenu entry 0 adds a finding, 1 a heading and 3 an image; addThresholdMenu entry 0
        // adds a critical-items threshold and 1 a total-score one.
        auto* m = inspector->findChild<QMenu*>(QLatin1String(name));
        ASSERT_TRUE(m);
        m->actions().at(entry)->trigger();
        settle();
    }
    // Types into a field and leaves it the way a press elsewhere does.
    void typeInto(IsolatedTextField* field, const QString& text)
    {
        // Focus comes first so that the later loss of focus is what stores the text. This helper
        // does not leave the field, so nothing is stored until leave or a press elsewhere.
        focus(field->editor());
        if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
            line->setText(text);
        } else {
            qobject_cast<QPlainTextEdit*>(field->editor())->setPlainText(text);
        }
    }
    void leave(IsolatedTextField* field)
    {
        // Ends editing the way focus moving away does; settle then lets the resulting write land.
        field->editor()->clearFocus();
        settle();
    }
    QStringList itemIds() const
    {
        // Ids in spec order, duplicates included, so a reorder or a removal shows as a different
        // list.
        QStringList ids;
        for (const PanelItem& item : spec().items) {
            ids.append(item.id());
        }
        return ids;
    }
    // A control in the row of that item.
    template <typename T = QWidget> T* inRow(const QString& itemId, const char* name) const
    {
        // Only rows whose widgets are built and visible can be found, so in a long list a row must
        // be revealed first. With a duplicate id, the first row found is used.
        for (QWidget* row : all("itemRow")) {
            if (row->property("itemId").toString() == itemId) {
                return row->findChild<T*>(QLatin1String(name));
            }
        }
        ADD_FAILURE() << "no row for " << itemId.toStdString();
        return nullptr;
    }
    // The finding editor the sections currently hold; callers check it with ASSERT_TRUE before
    // using it.
    FindingEditorDialog* dialog() const { return inspector->interactiveSections()->findingDialog(); }
};

TEST_F(InteractiveSectionsTest, SectionsShowOnlyForAnInteractivePanel)
{
    // The interactive panel comes first, so edit selects it and loads its answers; the second is a
    // buttons panel.
    edit({assessment(kPanel, "Reflexes", specFrom(kSpec)), PanelDefinition(std::nullopt, "Buttons")});
    EXPECT_TRUE(inspector->interactiveSections()->isVisibleTo(inspector));
    EXPECT_FALSE(inspector->findChild<QWidget*>("buttonsSection")->isVisibleTo(inspector));
    // Selected by the id the store holds for it, since its definition was built without one.
    store->selectPanel(store->state().panels[1].id());
    settle();
    EXPECT_FALSE(inspector->interactiveSections()->isVisibleTo(inspector));
    EXPECT_TRUE(inspector->findChild<QWidget*>("buttonsSection")->isVisibleTo(inspector));
}

TEST_F(InteractiveSectionsTest, ANewFindingIsWrittenExactly)
{
    edit();
    // Appends a new finding after kSpec's three items.
    menu("addItemMenu", 0);
    ASSERT_EQ(spec().items.size(), 4);
    const QString id = spec().items.last().id();
    // A new finding gets a canonical UUID as its id, not a counter.
    EXPECT_TRUE(isCanonicalUuid(id));
    expectSaved();
    // The new item is written with every default field spelled out, so a field dropped or renamed
    // in the writer fails here.
    EXPECT_EQ(onDisk()["items"][3],
              json::parse(QStringLiteral(R"({"finding":{"id":"%1","testName":"New Finding",
        "findingDescription":"","implications":[],"input":{"sideSelect":true},"isCritical":false,
        "includeInOutput":true,"reverseScore":false}})")
                              .arg(id)
                              .toUtf8()));
    // What no editor touches survives every write.
    EXPECT_EQ(onDisk()["categoryOrder"], json::parse(R"(["Motor"])"));
    EXPECT_EQ(onDisk()["categoryThresholds"], json::parse(R"([{"category":"Motor","op":">","value":1.0}])"));
    // Index 1 because f1's name label comes first.
    EXPECT_EQ(one<QLabel>("findingName", 1)->property("fullText").toString(), "New Finding");
}

TEST_F(InteractiveSectionsTest, ThresholdsStepByWholeNumbersWithTheirArrows)
{
    edit();
    // The stored 2.5 shows only its whole part.
    EXPECT_EQ(one<QLabel>("thresholdValue")->text(), "2");
    // Each arrow steps by 1 and keeps the fraction: 2.5 goes up to 3.5, and after two steps down
    // it is 1.5. The label is untouched.
    click("thresholdUp");
    EXPECT_EQ(spec().criticalThresholds[0].value, 3.5);
    click("thresholdDown");
    click("thresholdDown");
    EXPECT_EQ(spec().criticalThresholds[0].value, 1.5);
    EXPECT_EQ(spec().criticalThresholds[0].label, "Refer");
    expectSaved();

    // Two critical-items thresholds and one total-score threshold make four rows: kSpec's one, the
    // two new critical ones, and the total row last.
    menu("addThresholdMenu", 0);
    menu("addThresholdMenu", 0);
    menu("addThresholdMenu", 1);
    ASSERT_EQ(all("thresholdRow").size(), 4);
    ASSERT_EQ(spec().criticalThresholds.size(), 3);
    ASSERT_EQ(spec().totalThresholds.size(), 1);
    EXPECT_EQ(one<QLabel>("thresholdTitle", 3)->text(), "Total score");
    for (int row : {1, 2}) {
        EXPECT_EQ(one<QLabel>("thresholdTitle", row)->text(), "Critical items");
        EXPECT_EQ(one<QComboBox>("thresholdOperator", row)->currentText(), "at least (≥)");
        EXPECT_EQ(one<QLabel>("thresholdValue", row)->text(), "0");
        // A new threshold starts at 0, where its down arrow is not marked active.
        EXPECT_FALSE(one("thresholdDown", row)->property("active").toBool());
    }
    // Down at 0 does nothing; up on the third row changes only that one.
    click("thresholdDown", 2);
    EXPECT_EQ(spec().criticalThresholds[2].value, 0);
    click("thresholdUp", 2);
    EXPECT_EQ(spec().criticalThresholds[1].value, 0);
    EXPECT_EQ(spec().criticalThresholds[2].value, 1);
    EXPECT_TRUE(one("thresholdDown", 2)->property("active").toBool());

    // Index 1 of the operator box stores notEqualTo, which the file writes as "!=".
    auto* op = one<QComboBox>("thresholdOperator", 3);
    op->setCurrentIndex(1);
    // Emitted by hand, since setCurrentIndex alone does not emit activated, and the row acts on
    // activated.
    Q_EMIT op->activated(1);
    settle();
    EXPECT_EQ(spec().totalThresholds[0].op, NumericOperator::notEqualTo);
    expectSaved();
    EXPECT_EQ(onDisk()["totalThresholds"], json::parse(R"([{"op":"!=","value":0.0}])"));
}

// A value from a file shows as a number that means it, never as a run of its digits.
TEST_F(InteractiveSectionsTest, AThresholdOfAnySizeShowsAsTheNumberItIs)
{
    struct Case
    {
        const char* value;
        const char* shown;
    };
    // Values below 1e9 show their whole part, cut toward zero: -7.9 shows "-7" and 0.4 shows "0".
    // At 1e9 and above they show in exponent form: "999999999.9" shows "999999999" while "1e9"
    // shows "1e+09".
    const Case cases[] = {{"1e300", "1e+300"},   {"-1e300", "-1e+300"},
                          {"2.5e15", "2.5e+15"}, {"999999999.9", "999999999"},
                          {"1e9", "1e+09"},      {"-7.9", "-7"},
                          {"0.4", "0"},          {"1.7976931348623157e308", "1.8e+308"}};
    QStringList thresholds;
    for (const Case& c : cases) {
        // Each value text is spliced in raw, so the JSON reader sees the exact literal, and the
        // rows follow the order of the cases.
        thresholds.append(QStringLiteral(R"({"op":">=","value":%1})").arg(QString::fromLatin1(c.value)));
    }
    const QString text =
        QStringLiteral(R"({"items":[],"criticalThresholds":[%1]})").arg(thresholds.join(','));
    edit({assessment(kPanel, "Reflexes", InteractivePanelSpec::fromJson(json::parse(text.toUtf8())))});
    ASSERT_EQ(all("thresholdRow").size(), std::size(cases));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        EXPECT_EQ(one<QLabel>("thresholdValue", row)->text(), cases[row].shown) << cases[row].value;
    }
}

// Names from the panel file are listed as the text they are, markup included.
TEST_F(InteractiveSectionsTest, ItemNamesAreShownPlain)
{
    edit({assessment(kPanel, "Reflexes", specFrom(R"({"items":[
        {"finding":{"id":"f1","testName":"<b>Knee</b>","input":{"sideSelect":true}}},
        {"sectionHeading":{"id":"h1","title":"<font color=red size=7>URGENT</font>"}}]})"))});
    // The name is shown as typed, tags and all.
    EXPECT_EQ(one<QLabel>("findingName")->property("fullText").toString(), "<b>Knee</b>");
    EXPECT_EQ(one<QLabel>("headingTitle")->property("fullText").toString(),
              "<font color=red size=7>URGENT</font>");
    // Labels that show text; an icon's label has none.
    for (const QLabel* label : inspector->findChildren<QLabel*>()) {
        // Every other label with text in the inspector must be plain text, so that Qt's automatic
        // rich-text detection never renders markup from the panel file.
        if (label->text().isEmpty()) {
            continue;
        }
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

TEST_F(InteractiveSectionsTest, RemovingAThresholdLeavesTheNextOneItsOwnLabel)
{
    edit();
    menu("addThresholdMenu", 0);
    typeInto(one<IsolatedTextField>("thresholdLabelField", 1), "Second");
    leave(one<IsolatedTextField>("thresholdLabelField", 1));
    EXPECT_EQ(spec().criticalThresholds[1].label, "Second");
    click("removeThreshold", 0);
    ASSERT_EQ(all("thresholdRow").size(), 1);
    EXPECT_EQ(one<IsolatedTextField>("thresholdLabelField")->text(), "Second");
    ASSERT_EQ(spec().criticalThresholds.size(), 1);
    EXPECT_EQ(spec().criticalThresholds[0].label, "Second");
    expectSaved();
}

// A field left by a press on another control: the text is stored first, and the press still acts,
// on top of the stored text.
TEST_F(InteractiveSectionsTest, AFieldLeftByAClickKeepsBothChanges)
{
    // Each case types into a field and then presses a control without leaving the field first. The
    // first deleteItem belongs to f1's row, so that case drops one item.
    edit();
    struct Case
    {
        const char* field;
        const char* control;
    };
    for (const Case& c : {Case{"prefixField", "thresholdUp"}, Case{"thresholdLabelField", "includeFinding"},
                          Case{"attributionField", "hideValues"}, Case{"suffixField", "deleteItem"}}) {
        SCOPED_TRACE(c.field);
        // The snapshot lets the check tell what the press itself changed, apart from the typed
        // text.
        const InteractivePanelSpec before = spec();
        typeInto(one<IsolatedTextField>(c.field), QStringLiteral("typed"));
        QWidget* control = one(c.control);
        press(control);
        const InteractivePanelSpec after = spec();
        // Picks the spec field that the typed-into field writes; thresholdLabelField writes the
        // first critical threshold's label.
        const QString stored = QString(c.field) == "prefixField"        ? after.reviewPrefix.value_or("")
                               : QString(c.field) == "attributionField" ? after.attributionText.value_or("")
                               : QString(c.field) == "suffixField"      ? after.reviewSuffix.value_or("")
                                                                        : after.criticalThresholds[0].label;
        EXPECT_EQ(stored, "typed");
        const QString control_ = c.control;
        // thresholdUp must add 1 to the stored value; includeFinding and hideValues must flip
        // their flags; deleteItem must drop one item.
        if (control_ == "thresholdUp") {
            EXPECT_EQ(after.criticalThresholds[0].value, before.criticalThresholds[0].value + 1);
        } else if (control_ == "includeFinding") {
            EXPECT_NE(after.findings()[0].includeInOutput, before.findings()[0].includeInOutput);
        } else if (control_ == "hideValues") {
            EXPECT_NE(after.hideValues, before.hideValues);
        } else {
            EXPECT_EQ(after.items.size(), before.items.size() - 1);
        }
        expectSaved();
    }
}

TEST_F(InteractiveSectionsTest, PrefixAndSuffixAreStoredAsTypedOrCleared)
{
    // The second panel has a suffix of its own and no attribution or prefix, so switching to it
    // must refill each field, including emptying them.
    edit({assessment(kPanel, "Reflexes", specFrom(kSpec)),
          assessment(kOther, "Other", specFrom(R"({"items":[],"reviewSuffix":"After other"})"))});
    EXPECT_EQ(one<IsolatedTextField>("attributionField")->text(), "Source");
    EXPECT_EQ(one<IsolatedTextField>("prefixField")->text(), "Before");
    struct Case
    {
        QString typed;
        std::optional<QString> stored;
    };
    // Text of blanks only and empty text both clear the value; any other text is stored as typed,
    // with its spaces.
    for (const Case& c :
         {Case{"   ", std::nullopt}, Case{" both sides ", " both sides "}, Case{"", std::nullopt}}) {
        typeInto(one<IsolatedTextField>("prefixField"), c.typed);
        leave(one<IsolatedTextField>("prefixField"));
        typeInto(one<IsolatedTextField>("suffixField"), c.typed);
        leave(one<IsolatedTextField>("suffixField"));
        EXPECT_EQ(spec().reviewPrefix, c.stored) << c.typed.toStdString();
        EXPECT_EQ(spec().reviewSuffix, c.stored) << c.typed.toStdString();
        expectSaved();
        // A cleared value is left out of the file entirely rather than written as an empty string.
        EXPECT_EQ(onDisk().contains("reviewPrefix"), c.stored.has_value());
    }
    // Another panel refills the fields with its own texts.
    store->selectPanel(kOther);
    settle();
    EXPECT_EQ(one<IsolatedTextField>("attributionField")->text(), "");
    EXPECT_EQ(one<IsolatedTextField>("prefixField")->text(), "");
    EXPECT_EQ(one<IsolatedTextField>("suffixField")->text(), "After other");
}

TEST_F(InteractiveSectionsTest, CheckBoxesWriteTheOppositeOfWhatTheyShow)
{
    // Each click must flip the spec's flag, and the box's checked state must agree with the new
    // value.
    edit();
    struct Case
    {
        const char* name;
        // A pointer to member lets one loop read and check each flag of the spec.
        bool InteractivePanelSpec::*field;
    };
    for (const Case& c :
         {Case{"displayVisualSummary", &InteractivePanelSpec::displayVisualSummary},
          Case{"hideValues", &InteractivePanelSpec::hideValues},
          Case{"includeDescription", &InteractivePanelSpec::includeDescription},
          Case{"includeRationaleInReview", &InteractivePanelSpec::includeRationaleInReview}}) {
        const bool before = spec().*c.field;
        click(c.name);
        EXPECT_EQ(spec().*c.field, !before) << c.name;
        EXPECT_EQ(one<QCheckBox>(c.name)->isChecked(), !before) << c.name;
    }
    expectSaved();
}

TEST_F(InteractiveSectionsTest, ItemsAreReorderedByTheirHandlesAndDeletedAtOnce)
{
    edit();
    const QStringList start = itemIds();
    ASSERT_EQ(start, (QStringList{"f1", "h1", "b1"}));
    // The first row dragged below the third.
    QWidget* handle = one("dragHandle", 0);
    QWidget* list = inspector->findChild<QWidget*>("itemList");
    QWidget* third = one("itemRow", 2);
    // A few pixels above the third row's bottom edge, so the drop falls in that row's lower part
    // and f1 ends after b1.
    const QPointF target = list->mapToGlobal(QPointF(10, third->geometry().bottom() - 2));
    // All three events go to the handle, so that move and release still reach it while the pointer
    // is over another row.
    sendMouse(handle, QEvent::MouseButtonPress, handle->mapToGlobal(QPointF(8, 10)));
    sendMouse(handle, QEvent::MouseMove, target);
    sendMouse(handle, QEvent::MouseButtonRelease, target);
    settle();
    EXPECT_EQ(itemIds(), (QStringList{"h1", "b1", "f1"}));
    expectSaved();

    // Answers stay in the answer store when their finding goes.
    findings.setYesNo("f1", true);
    inRow<QToolButton>("f1", "deleteItem")->click();
    settle();
    EXPECT_EQ(itemIds(), (QStringList{"h1", "b1"}));
    EXPECT_EQ(findings.yesNoFor("f1"), true);
    expectSaved();
}

TEST_F(InteractiveSectionsTest, UntickingAFindingChangesOnlyItsIncludeFlag)
{
    edit();
    // The whole item is compared as JSON, so a change to any field other than includeInOutput
    // fails the test.
    const json::Json before = spec().items[0].toJson();
    click("includeFinding");
    json::Json expected = before;
    expected["finding"]["includeInOutput"] = false;
    EXPECT_EQ(spec().items[0].toJson(), expected);
    expectSaved();
}

TEST_F(InteractiveSectionsTest, ANewHeadingOpensItsFieldAndEnterKeepsWhatWasTyped)
{
    edit();
    // Entry 1 adds a heading whose field opens empty and focused.
    menu("addItemMenu", 1);
    auto* editor = one<QLineEdit>("headingEditor");
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->text().isEmpty());
    EXPECT_TRUE(editor->hasFocus());
    // Return with nothing typed stores an empty title, and the label then shows a prompt text in
    // its place.
    pressKey(editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(all("headingEditor").isEmpty());
    EXPECT_EQ(spec().items.last().as<SectionHeadingItem>()->title.toStdString(), "");
    EXPECT_EQ(one<QLabel>("headingTitle", 1)->property("fullText").toString(), "(click to set heading)");

    // A click on the title opens it again; a click elsewhere stores what the field holds.
    press(one("headingTitle", 0));
    editor = one<QLineEdit>("headingEditor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "Reflexes");
    // The title is stored as typed, leading and trailing spaces included.
    editor->setText(" Tone ");
    // Emitted by hand, since setText does not emit textEdited.
    Q_EMIT editor->textEdited(editor->text());
    // The press on another control both stores the open field's text and toggles hideValues.
    press(one("hideValues"));
    EXPECT_EQ(spec().items[1].as<SectionHeadingItem>()->title.toStdString(), " Tone ");
    EXPECT_TRUE(spec().hideValues);
    expectSaved();
}

TEST_F(InteractiveSectionsTest, ChosenImagesAreCopiedIntoThePanelsFolder)
{
    edit();
    // Entry 3 adds an image item with no image set yet.
    menu("addItemMenu", 3);
    EXPECT_EQ(one<QLabel>("imageName")->property("fullText").toString(), "No image set");
    EXPECT_EQ(one<QPushButton>("pickImage")->text(), "Add Image…");

    // Cancelled: nothing changes.
    const json::Json before = spec().toJson();
    // No path has been given to the test's dialog yet, so this pick is a cancellation and must
    // leave the spec as it was.
    click("pickImage");
    EXPECT_EQ(spec().toJson(), before);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].title, "Choose Image");

    // Two files with the same name and different pictures, in different folders, to test how
    // copies are named.
    const QString outside = support.scratch() + QStringLiteral("/elsewhere");
    QDir().mkpath(outside + QStringLiteral("/a"));
    QDir().mkpath(outside + QStringLiteral("/b"));
    const QByteArray first = png(Qt::black);
    const QByteArray second = png(Qt::white);
    writeBytes(outside + QStringLiteral("/a/knee.png"), first);
    writeBytes(outside + QStringLiteral("/b/knee.png"), second);
    // Copies go into a folder named by the panel's id inside the images folder.
    const QString folder = images.imagesFolder() + QStringLiteral("/") + kPanel;

    struct Case
    {
        QString chosen;
        QString stored;
    };
    // The same source again reuses knee.png; a different picture with the same name becomes "knee
    // 2.png"; a file already in the folder is used in place, with no copy.
    for (const Case& c : {Case{outside + "/a/knee.png", folder + "/knee.png"},
                          // The same picture again shares its copy; another of that name is kept apart.
                          Case{outside + "/a/knee.png", folder + "/knee.png"},
                          Case{outside + "/b/knee.png", folder + "/knee 2.png"},
                          // A file already in the folder is taken as it is.
                          Case{folder + "/knee 2.png", folder + "/knee 2.png"}}) {
        dialogs.nextPath = c.chosen;
        click("pickImage");
        const InteractivePanelSpec now = spec();
        const auto* image = now.items.last().as<ImageItem>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->imagePath, c.stored) << c.chosen.toStdString();
    }
    // Byte checks prove the second picture did not overwrite the first copy.
    EXPECT_EQ(readBytes(folder + "/knee.png"), first);
    EXPECT_EQ(readBytes(folder + "/knee 2.png"), second);
    EXPECT_EQ(one<QPushButton>("pickImage")->text(), "Change");
    EXPECT_EQ(one<QLabel>("imageName")->property("fullText").toString(), "knee 2.png");
    expectSaved();

    // A folder where a file was expected, and a link named like a picture that leads to text, are
    // refused: the user is told why, and nothing is copied.
    writeBytes(outside + QStringLiteral("/notes.txt"), "PT-SECRET clinical text");
    // A symbolic link with a picture's extension that leads to a text file.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/notes.txt"), outside + QStringLiteral("/x.png")));
    // Each refusal must leave the image path at its last value and post exactly one failure notice
    // with text.
    for (const QString& chosen : QStringList{outside, outside + QStringLiteral("/x.png")}) {
        notices.clear();
        dialogs.nextPath = chosen;
        click("pickImage");
        EXPECT_EQ(spec().items.last().as<ImageItem>()->imagePath.value_or(""), folder + "/knee 2.png");
        ASSERT_EQ(notices.size(), 1) << chosen.toStdString();
        EXPECT_EQ(notices.last().kind, NoticeKind::failure);
        EXPECT_FALSE(notices.last().text.isEmpty());
    }
    EXPECT_EQ(notices.last().text, "The file is not a picture (PNG, JPEG, GIF, BMP or WebP)");
    // Only the two earlier copies remain, so neither refusal copied anything; "knee 2.png" sorts
    // first because a space sorts before a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"knee 2.png", "knee.png"}));
}

TEST_F(InteractiveSectionsTest, TheEditDialogStoresItsFindingOnlyOnSave)
{
    edit();
    const json::Json before = spec().toJson();
    // Pressing the finding's name opens the editor, just as editFinding does.
    press(one("findingName"));
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(dialog()->isModal());
    auto* name = dialog()->form()->findChild<QLineEdit*>("testNameField");
    name->setText("Changed");
    // Cancel after an edit must leave the spec exactly as it was.
    dialog()->findChild<QPushButton*>("cancelFindingButton")->click();
    settle();
    EXPECT_EQ(spec().toJson(), before);

    // Escape gives no result either.
    click("editFinding");
    ASSERT_TRUE(dialog());
    dialog()->form()->findChild<QLineEdit*>("testNameField")->setText("Changed");
    // reject is what Escape calls on a dialog.
    dialog()->reject();
    settle();
    EXPECT_EQ(spec().toJson(), before);

    click("editFinding");
    ASSERT_TRUE(dialog());
    FindingEditorForm* form = dialog()->form();
    form->findChild<QLineEdit*>("testNameField")->setText("Plantar response");
    auto* kind = form->findChild<QComboBox*>("inputTypeBox");
    // Index 3 of the input type box chooses a numeric input, as the NumericInput check below
    // shows; activated is emitted by hand because setCurrentIndex does not emit it.
    kind->setCurrentIndex(3);
    Q_EMIT kind->activated(3);
    settle();
    // The numeric input gets one threshold, counted after the save.
    form->findChild<QPushButton*>("addThreshold")->click();
    settle();
    dialog()->findChild<QPushButton*>("saveFindingButton")->click();
    settle();
    const InteractiveFinding saved = spec().findings()[0];
    // Save keeps the id and every field the form did not touch, here the rationale and the
    // category.
    EXPECT_EQ(saved.id, "f1");
    EXPECT_EQ(saved.testName, "Plantar response");
    ASSERT_TRUE(saved.input.as<NumericInput>());
    EXPECT_EQ(saved.input.as<NumericInput>()->thresholds.size(), 1);
    EXPECT_EQ(saved.clinicalRationale, "Why");
    EXPECT_EQ(saved.category, "Motor");
    EXPECT_EQ(one<QLabel>("findingName")->property("fullText").toString(), "Plantar response");
    expectSaved();

    // Save after no change writes the finding unchanged.
    const json::Json now = spec().toJson();
    // A save with no change must write the finding back unchanged.
    click("editFinding");
    dialog()->findChild<QPushButton*>("saveFindingButton")->click();
    settle();
    EXPECT_EQ(spec().toJson(), now);
}

// The findings view beside the inspector shows every write at once and keeps the answers.
TEST_F(InteractiveSectionsTest, TheFindingsViewShowsEachWriteAtOnce)
{
    // Findings alone: the view lists them by category, from the answers' copy of the panel.
    edit({assessment(
        kPanel, "Reflexes",
        specFrom(R"({"items":[{"finding":{"id":"f1","testName":"Babinski","input":{"yesNo":{}}}}]})"))});
    // A findings view over the same store and answers as the inspector, so each edit must reach it
    // without any further step.
    InteractivePanelView view({.panels = *store,
                               .settings = manager,
                               .findings = findings,
                               .output = OutputService::instance(),
                               .imageCache = ImageCache::instance()});
    view.resize(376, 600);
    view.show();
    settle();
    ASSERT_TRUE(view.rowFor("f1"));
    // The answer is set before the edits, and must outlive both the new finding and the deletion
    // of another.
    findings.setYesNo("f1", true);
    menu("addItemMenu", 0);
    const QString added = spec().items.last().id();
    EXPECT_TRUE(view.rowFor(added));
    EXPECT_TRUE(view.rowFor("f1"));
    EXPECT_EQ(findings.yesNoFor("f1"), true);
    inRow<QToolButton>("f1", "deleteItem")->click();
    settle();
    EXPECT_FALSE(view.rowFor("f1"));
    EXPECT_TRUE(view.rowFor(added));
}

// Ten thousand items, two of them sharing an id: only the rows on screen have widgets, they follow
// every write, and a row keeps its widget through a write that leaves it in place.
TEST_F(InteractiveSectionsTest, ALongListFollowsEveryWrite)
{
    InteractivePanelSpec big;
    for (int i = 0; i < 10000; ++i) {
        InteractiveFinding f;
        // The last item takes the first item's id, so the two share an id with 9998 items between
        // them.
        f.id = i == 9999 ? QStringLiteral("f0") : QStringLiteral("f%1").arg(i);
        f.testName = QStringLiteral("Finding %1").arg(i);
        big.items.append(FindingItem{f});
    }
    edit({assessment(kPanel, "Long", big)});
    InteractiveItemsView* list = inspector->interactiveSections()->itemList();
    ASSERT_EQ(list->model()->rowCount(), 10000);
    const auto rowsBuilt = [&] {
        return all("itemRow").size();
    };
    // Only rows near the screen have widgets, here more than 10 and fewer than 200 of the 10000.
    EXPECT_GT(rowsBuilt(), 10);
    EXPECT_LT(rowsBuilt(), 200);
    // The list is as tall as all its rows; the inspector scrolls.
    EXPECT_EQ(list->height(), list->rowRect(9999).bottom() + 1);
    // Every row the inspector shows has its widget, also when the sections above the list shrink
    // and bring more of it on screen.
    auto* scroll = inspector->findChild<QScrollArea*>(QStringLiteral("inspectorScroll"));
    const auto shownRowsBuilt = [&] {
        // The part of the list that the scroll area's viewport shows, in the list's own
        // coordinates; each row that meets it must have its widget.
        const QRect shown =
            QRect(list->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size()) & list->rect();
        int built = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->rowRect(row).intersects(shown)) {
                EXPECT_TRUE(list->rowWidget(row)) << "row " << row;
                ++built;
            }
        }
        return built;
    };
    // Two more thresholds take room above the list; removing them moves the list up and brings
    // more rows on screen.
    menu("addThresholdMenu", 0);
    menu("addThresholdMenu", 1);
    const int shownBefore = shownRowsBuilt();
    // The list's top within the scrolled content, compared after the removals to show that it
    // moved up.
    const int topBefore = list->mapTo(scroll->widget(), QPoint(0, 0)).y();
    click("removeThreshold", 0);
    click("removeThreshold", 0);
    // The sections' layouts take a turn of the event loop per level to shrink.
    for (int turn = 0; turn < 10; ++turn) {
        settle();
    }
    EXPECT_LT(list->mapTo(scroll->widget(), QPoint(0, 0)).y(), topBefore);
    EXPECT_GT(shownRowsBuilt(), shownBefore);

    // Revealing row 5000 builds its widget while the count of built rows stays under 200.
    list->reveal(5000);
    settle();
    EXPECT_LT(rowsBuilt(), 200);
    QWidget* row = list->rowWidget(5000);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("itemId").toString(), "f5000");
    EXPECT_EQ(row->geometry(), list->rowRect(5000));
    // Unticking rewrites the spec; the row stays in place, so it must keep the same widget, now
    // showing the new state.
    inRow<QCheckBox>("f5000", "includeFinding")->click();
    settle();
    EXPECT_FALSE(spec().findings()[5000].includeInOutput);
    EXPECT_EQ(list->rowWidget(5000), row);
    EXPECT_FALSE(inRow<QCheckBox>("f5000", "includeFinding")->isChecked());

    // Duplicate ids are one item to every operation; the rows between them keep their widgets.
    list->reveal(0);
    settle();
    QWidget* second = list->rowWidget(1);
    ASSERT_TRUE(second);
    // Deleting by id removes both items named f0, rows 0 and 9999, so 9998 remain and the widget
    // that was row 1 becomes row 0.
    inRow<QToolButton>("f0", "deleteItem")->click();
    settle();
    EXPECT_EQ(list->rowWidget(0), second);
    EXPECT_EQ(spec().items.size(), 9998);
    EXPECT_EQ(list->model()->rowCount(), 9998);
    // The list's height shrinks to the new last row, index 9997.
    EXPECT_EQ(list->height(), list->rowRect(9997).bottom() + 1);
    EXPECT_EQ(inRow<QLabel>("f1", "findingName")->property("fullText").toString(), "Finding 1");
    EXPECT_LT(rowsBuilt(), 200);
    expectSaved();
}

// An interactive panel whose answers are not loaded (the findings view has not shown it yet) takes
// the change; the answers of another panel are left alone.
TEST_F(InteractiveSectionsTest, AnswersOfAnotherPanelAreNotGivenThisPanel)
{
    edit();
    // Answers for another panel are loaded over the edited panel's, as happens when the findings
    // view shows another panel.
    const InteractivePanelSpec other = specFrom(R"({"items":[]})");
    findings.loadPanel(kOther, QStringLiteral("Other"), other);
    // The edit must still reach the store while the answers, loaded for kOther, keep their own
    // spec.
    click("hideValues");
    EXPECT_TRUE(spec().hideValues);
    EXPECT_EQ(findings.state().id, kOther);
    EXPECT_EQ(findings.state().spec->toJson(), other.toJson());
}

} // namespace

TEST_F(InteractiveSectionsTest, TheInspectorNeverScrollsSideways)
{
    edit();
    // Short enough that the new rows bring the vertical scroll bar, which takes width from the column.
    window->resize(380, 500);
    settle();
    auto* scroll = inspector->findChild<QScrollArea*>(QStringLiteral("inspectorScroll"));
    ASSERT_TRUE(scroll);
    const QWidget* content = scroll->widget();
    // No horizontal scroll range or offset, content exactly as wide as the viewport, and no
    // visible descendant reaching past the content's right edge.
    const auto expectFlush = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(content->mapTo(scroll->viewport(), QPoint(0, 0)).x(), 0);
        EXPECT_EQ(content->width(), scroll->viewport()->width());
        // Nothing in the column is cut at its right.
        for (const QWidget* w : content->findChildren<QWidget*>()) {
            if (w->isVisibleTo(content)) {
                EXPECT_LE(w->mapTo(content, QPoint(w->width(), 0)).x(), content->width())
                    << w->objectName().toStdString() << " " << w->metaObject()->className();
            }
        }
    };
    expectFlush("at first");
    // Each new heading is checked twice: while its field is open and focused, and after Return
    // stores it.
    for (int i = 0; i < 3; ++i) {
        menu("addItemMenu", 1);
        auto* editor = one<QLineEdit>("headingEditor");
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->hasFocus());
        expectFlush("with the new heading's field open");
        pressKey(editor, Qt::Key_Return);
        settle();
        expectFlush("after the heading is stored");
    }
    // The vertical bar must have appeared, or the test never checked the narrower column it
    // brings.
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
}

namespace {

// The colour of the most opaque pixels of a widget drawn on nothing: the core of a glyph in one colour.
QRgb inkOf(QWidget* widget)
{
    // Keeps the pixel with the highest alpha, the first one found when several tie. Starting from
    // 0, which has alpha 0, a widget with no opaque pixel gives back 0, which fails the alpha
    // check in the test.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink)) {
                ink = image.pixel(x, y);
            }
        }
    }
    return ink;
}

} // namespace

TEST_F(InteractiveSectionsTest, TheStepperDrawsArrowsBlackWhileTheyStepAndGreyWhenNot)
{
    // The first row's value of 0 cannot step down, while the second row's value of 2 can step
    // either way.
    edit({assessment(
        kPanel, "Reflexes",
        specFrom(R"({"items":[],"criticalThresholds":[{"op":">=","value":0},{"op":">=","value":2}]})"))});
    struct Case
    {
        int row;
        const char* arrow;
        QRgb ink;
    };
    // Only the down arrow of the row at 0 is expected in the grey value; every other arrow is
    // expected in black.
    const Case cases[] = {
        {0, "thresholdUp", 0xff000000},
        {0, "thresholdDown", 0xffbdbdbd},
        {1, "thresholdUp", 0xff000000},
        {1, "thresholdDown", 0xff000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arrow << " of row " << c.row);
        QWidget* arrow = one(c.arrow, c.row);
        ASSERT_TRUE(arrow);
        // Each arrow has a fixed size of 18 by 12, whatever the row's width.
        EXPECT_EQ(arrow->size(), QSize(18, 12));
        const QRgb ink = inkOf(arrow);
        EXPECT_GT(qAlpha(ink), 200) << "the arrow is not drawn";
        // Each colour channel may differ by 2 from the expected value, for smoothing at the
        // glyph's edges.
        EXPECT_NEAR(qRed(ink), qRed(c.ink), 2);
        EXPECT_NEAR(qGreen(ink), qGreen(c.ink), 2);
        EXPECT_NEAR(qBlue(ink), qBlue(c.ink), 2);
    }
}

// A threshold's controls never overlap, and its drop-down is wide enough for its longest operator,
// at the narrowest width of the side panel and at its usual one.
TEST_F(InteractiveSectionsTest, AThresholdRowGivesEachControlItsRoom)
{
    edit();
    // A total-score row is added, so kSpec's critical row and the new total row are both checked.
    menu("addThresholdMenu", 1);
    // With no window margins, the side panel's content gets the whole window width.
    window->layout()->setContentsMargins(0, 0, 0, 0);
    for (const int width : {320, 380}) {
        SCOPED_TRACE(testing::Message() << width << " px");
        window->resize(width, 1400);
        settle();
        const QList<QWidget*> rows = all("thresholdRow");
        ASSERT_EQ(rows.size(), 2);
        for (QWidget* row : rows) {
            auto* op = row->findChild<QComboBox*>(QStringLiteral("thresholdOperator"));
            ASSERT_TRUE(op);
            int longest = 0;
            for (int i = 0; i < op->count(); ++i) {
                // The widest operator text in the box's own font; the size hint must exceed it,
                // and the box must get at least its size hint.
                longest = std::max(longest, op->fontMetrics().horizontalAdvance(op->itemText(i)));
            }
            EXPECT_GT(op->sizeHint().width(), longest);
            EXPECT_GE(op->width(), op->sizeHint().width());
            QList<QWidget*> controls;
            // Direct children only, so parts inside a control are not counted as separate
            // controls.
            for (QWidget* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisibleTo(row)) {
                    controls.append(w);
                }
            }
            // Each visible control must lie inside the row and overlap no other control.
            EXPECT_GE(controls.size(), 7);
            for (int i = 0; i < controls.size(); ++i) {
                const QRect a = controls[i]->geometry();
                EXPECT_TRUE(row->rect().contains(a)) << controls[i]->objectName().toStdString();
                for (int j = i + 1; j < controls.size(); ++j) {
                    EXPECT_FALSE(a.intersects(controls[j]->geometry()))
                        << controls[i]->objectName().toStdString() << " and "
                        << controls[j]->objectName().toStdString();
                }
            }
        }
    }
}

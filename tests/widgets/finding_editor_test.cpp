/*
 * Tests FindingEditorForm, the form that edits one interactive finding, and the dialog that wraps
 * it. The fixture fixes an English locale and opens the form with two callbacks. The report
 * callback records each finding and checks that it reads back from its JSON file form as written.
 * The image callback records the title it was asked with and returns the fixture's chosenImage.
 * Helper methods find visible children by object name and drive them like a user: choosing combo
 * entries, clicking buttons and setting line edit text. Each test then inspects the last reported
 * finding.
 */
#include "ui/dialogs/finding_editor.h"

#include "l10n/localization_scope.h"

#include "utils/json.h"
#include "widgets/widget_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

using namespace qb;
using namespace qb::test;

namespace {

// Parses a JSON literal into a finding, so tests can state their inputs as text.
InteractiveFinding findingFrom(const char* text)
{
    return InteractiveFinding::fromJson(json::parse(QByteArray(text)));
}

// The finding as a file holds it, inside an interactive panel.
json::Json written(const InteractiveFinding& finding)
{
    // Wraps the finding in an interactive panel, so comparisons use the same JSON a saved file
    // holds.
    InteractivePanelSpec spec;
    spec.items = {FindingItem{finding}};
    return spec.toJson();
}

// A form in a window of its own, recording every finding it reports. Each report must read back from
// its file form as it was written.
class FindingEditorTest : public ::testing::Test
{
protected:
    // The locale is fixed so labels such as "Either" and "Edit Finding" match English text; the
    // destructor resets it to nullopt after deleting the form.
    FindingEditorTest() { LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}}); }
    ~FindingEditorTest() override
    {
        delete form;
        LocalizationScope::instance().setLocale(std::nullopt);
    }

    // Each report is appended, then dumped, parsed and rewritten; a finding whose rewritten JSON
    // differs fails the test at that report. The events are processed so the form is laid out
    // before the test looks at it.
    FindingEditorForm& open(const InteractiveFinding& finding)
    {
        form = new FindingEditorForm(
            finding,
            [this](const InteractiveFinding& f) {
                reports.append(f);
                const json::Json file = written(f);
                EXPECT_EQ(InteractivePanelSpec::fromJson(json::parse(json::dump(file))).toJson(), file)
                    << json::dump(file).toStdString();
            },
            [this](const QString& title) {
                askedTitles.append(title);
                // A nullopt chosenImage acts as a cancelled choice.
                return chosenImage;
            });
        form->resize(580, 1200);
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // Only children visible relative to the form count, so rows hidden for another input kind are
    // not matched.
    template <typename T = QWidget> QList<T*> all(const char* name) const
    {
        QList<T*> found;
        for (T* w : form->findChildren<T*>(QLatin1String(name))) {
            if (w->isVisibleTo(form)) {
                found.append(w);
            }
        }
        return found;
    }
    // Fails the expectation and returns null when fewer than index + 1 visible children match.
    template <typename T = QWidget> T* one(const char* name, int index = 0) const
    {
        const QList<T*> found = all<T>(name);
        EXPECT_GT(found.size(), index) << name;
        return found.size() > index ? found[index] : nullptr;
    }
    void choose(const char* boxName, int index)
    {
        auto* box = one<QComboBox>(boxName);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, the signal for a user's choice, so it is
        // emitted by hand.
        Q_EMIT box->activated(index);
        QApplication::processEvents();
    }
    void click(const char* name, int index = 0)
    {
        auto* button = one<QAbstractButton>(name, index);
        button->click();
        // Removed rows go at the next turn.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void type(const char* name, const QString& text, int index = 0)
    {
        auto* field = one<QLineEdit>(name, index);
        // Sets the text programmatically; these tests rely on the form reporting such changes.
        field->setText(text);
    }
    // Needs at least one report.
    const InteractiveFinding& last() const { return reports.last(); }
    json::Json lastInput() const { return last().input.toJson(); }

    FindingEditorForm* form = nullptr;
    QList<InteractiveFinding> reports;
    std::optional<QString> chosenImage;
    QStringList askedTitles;
};

const char* const kSideSelect = R"({"id":"f1","testName":"Reflex","includeInOutput":false})";

// Opening alone reports nothing; the first edit reports a finding with the typed name untrimmed
// and the id unchanged.
TEST_F(FindingEditorTest, NothingIsReportedUntilAChange)
{
    open(findingFrom(kSideSelect));
    EXPECT_TRUE(reports.isEmpty());
    type("testNameField", " Reflex ");
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(last().testName, " Reflex ");
    EXPECT_EQ(last().id, "f1");
    // Not editable here, and kept through every edit.
    EXPECT_FALSE(last().includeInOutput);
}

TEST_F(FindingEditorTest, SwitchingTheInputKindKeepsEachKindsData)
{
    open(findingFrom(R"({"id":"f","testName":"T","input":{"numeric":{"thresholds":[
        {"op":">=","value":2.0,"label":"high"},{"op":"<","value":-1.5}]}}})"));
    const json::Json numeric = findingFrom(R"({"id":"f","testName":"T","input":{"numeric":{"thresholds":[
        {"op":">=","value":2.0,"label":"high"},{"op":"<","value":-1.5}]}}})")
                                   .input.toJson();

    // Each kind shown for the first time gets its default data; numeric brings back the thresholds
    // the finding was opened with.
    choose("inputTypeBox", 0);
    EXPECT_EQ(lastInput(), json::parse(R"({"sideSelect":true})"));
    choose("inputTypeBox", 1);
    EXPECT_EQ(lastInput(), json::parse(R"({"gradedBySide":{"maxAttempts":3,"failureTypes":[]}})"));
    choose("inputTypeBox", 2);
    EXPECT_EQ(lastInput(), json::parse(R"({"yesNo":{"failingAnswer":null}})"));
    EXPECT_EQ(one<QComboBox>("flagsWhenBox")->currentText(), "Either");
    choose("inputTypeBox", 3);
    EXPECT_EQ(lastInput(), numeric);
    EXPECT_EQ(all<QLineEdit>("thresholdValue").size(), 2);
    EXPECT_EQ(one<QLineEdit>("thresholdValue", 0)->text(), "2.0");
    EXPECT_EQ(one<QLineEdit>("thresholdValue", 1)->text(), "-1.5");

    // Failure types added under "Graded By Side" come back with it; the answer under Yes/No too.
    choose("inputTypeBox", 1);
    click("addFailureType");
    type("failureTypeLabel", "Miss");
    choose("inputTypeBox", 2);
    choose("flagsWhenBox", 1);
    // Returning to "Graded By Side" restores the "Miss" failure type, and returning to Yes/No
    // restores the answer chosen at index 1, which reads as false.
    choose("inputTypeBox", 1);
    ASSERT_NE(last().input.as<GradedBySideInput>(), nullptr);
    EXPECT_EQ(last().input.as<GradedBySideInput>()->failureTypes.size(), 1);
    EXPECT_EQ(last().input.as<GradedBySideInput>()->failureTypes[0].label, "Miss");
    choose("inputTypeBox", 2);
    EXPECT_EQ(lastInput(), json::parse(R"({"yesNo":{"failingAnswer":false}})"));
}

TEST_F(FindingEditorTest, NumbersAreReadOnlyWhenTheyAreFinite)
{
    open(findingFrom(R"({"id":"f","testName":"T","input":{"gradedBySide":{"maxAttempts":4,
        "failureTypes":[{"id":"a","label":"A","weight":2}]}}})"));
    EXPECT_EQ(one<QLineEdit>("maxAttemptsField")->text(), "4");

    struct Case
    {
        QString text;
        qint64 maxAttempts;
    };
    // Whole numbers of 64 bits are kept as typed; beyond them the field reads as empty.
    for (const Case& c : {Case{"", 1}, Case{"abc", 1}, Case{" 7 ", 7}, Case{"0", 0}, Case{"2.5", 1},
                          Case{"99999999999", 99999999999LL}, Case{"99999999999999999999", 1}}) {
        type("maxAttemptsField", c.text);
        EXPECT_EQ(last().input.as<GradedBySideInput>()->maxAttempts, c.maxAttempts) << c.text.toStdString();
    }

    struct WeightCase
    {
        QString text;
        qint64 weight;
    };
    // A weight that does not parse keeps the previous value ("x" leaves -3), while "1.5" gives 2.
    for (const WeightCase& c : {WeightCase{"1.5", 2}, WeightCase{" -3 ", -3}, WeightCase{"x", -3},
                                WeightCase{"0", 0}, WeightCase{"3000000000", 3000000000LL}}) {
        type("failureTypeWeight", c.text);
        EXPECT_EQ(last().input.as<GradedBySideInput>()->failureTypes[0].weight, c.weight)
            << c.text.toStdString();
    }

    // A numeric kind with one added threshold, whose value starts at 0 and is kept when "abc" does
    // not parse.
    choose("inputTypeBox", 3);
    click("addThreshold");
    struct ValueCase
    {
        QString text;
        double value;
    };
    // Values without a JSON form would make the whole panel unreadable at the next start.
    for (const ValueCase& c :
         {ValueCase{"abc", 0}, ValueCase{" -2.25 ", -2.25}, ValueCase{"nan", -2.25}, ValueCase{"inf", -2.25},
          ValueCase{"-infinity", -2.25}, ValueCase{"1e999", -2.25}, ValueCase{"1e300", 1e300}}) {
        type("thresholdValue", c.text);
        EXPECT_EQ(last().input.as<NumericInput>()->thresholds[0].value, c.value) << c.text.toStdString();
    }
}

TEST_F(FindingEditorTest, ListRowsShowTheirOwnElementsAfterARemoval)
{
    open(findingFrom(R"({"id":"f","testName":"T","input":{"gradedBySide":{"maxAttempts":3,
        "failureTypes":[{"id":"a","label":"First","weight":1},{"id":"b","label":"Second","weight":5}]}},
        "implications":[{"category":"Motor"},{"category":"Sensory","rule":"oppositeSide","weight":2}]})"));
    // After the first row is removed, the remaining row must show the second element, and edits
    // must land on id "b".
    click("removeFailureType", 0);
    ASSERT_EQ(all<QLineEdit>("failureTypeLabel").size(), 1);
    EXPECT_EQ(one<QLineEdit>("failureTypeLabel")->text(), "Second");
    EXPECT_EQ(one<QLineEdit>("failureTypeWeight")->text(), "5");
    type("failureTypeLabel", "Second edited");
    const auto& types = last().input.as<GradedBySideInput>()->failureTypes;
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0].id, "b");
    EXPECT_EQ(types[0].label, "Second edited");

    click("removeImplication", 0);
    ASSERT_EQ(all<QLineEdit>("implicationCategory").size(), 1);
    EXPECT_EQ(one<QLineEdit>("implicationCategory")->text(), "Sensory");
    EXPECT_EQ(one<QComboBox>("implicationRule")->currentIndex(), 1);
    // Removing the last implication shows the hint; the added category is written with an empty
    // name and the "sameSide" rule only.
    click("removeImplication", 0);
    EXPECT_EQ(all("noCategoriesHint").size(), 1);
    click("addCategory");
    EXPECT_EQ(written(last())["items"][0]["finding"]["implications"],
              json::parse(R"([{"category":"","rule":"sameSide"}])"));
}

TEST_F(FindingEditorTest, GradedResponsesKeepEmbeddedImagesOnlyWhileTheKeyAloneChanges)
{
    open(findingFrom(R"({"id":"f","testName":"T","input":{"numeric":{}},
        "gradedResponses":{"0":{"imagePath":"zero.png","description":"None","imageData":"AAAA"}}})"));
    // Changing only the key keeps the embedded image data. Editing the description trims it to
    // "Slight" and drops the data, while the path stays.
    type("gradeKey", "1");
    ASSERT_TRUE(last().gradedResponses);
    EXPECT_EQ(last().gradedResponses->at(0).first, "1");
    EXPECT_EQ(last().gradedResponses->at(0).second.imageData, "AAAA");

    type("gradeDescription", "  Slight  ");
    EXPECT_EQ(last().gradedResponses->at(0).second.description, "Slight");
    EXPECT_EQ(last().gradedResponses->at(0).second.imagePath, "zero.png");
    EXPECT_FALSE(last().gradedResponses->at(0).second.imageData);

    // A chosen image replaces the path and keeps the description; a cancelled choice changes nothing.
    const int before = static_cast<int>(reports.size());
    chosenImage.reset();
    click("gradeImage");
    EXPECT_EQ(reports.size(), before);
    EXPECT_EQ(askedTitles, QStringList{"Choose Grade Image"});
    chosenImage = QStringLiteral("/images/one.png");
    click("gradeImage");
    EXPECT_EQ(last().gradedResponses->at(0).second.imagePath, "/images/one.png");
    EXPECT_EQ(last().gradedResponses->at(0).second.description, "Slight");
    // After a chosen image, the button carries a hasImage property of true.
    EXPECT_TRUE(one<QToolButton>("gradeImage")->property("hasImage").toBool());
}

TEST_F(FindingEditorTest, RowsWithTheSameKeyGiveOneResponseAtTheFirstRowsPlace)
{
    open(findingFrom(kSideSelect));
    // Two new rows share the empty key and give one response.
    click("addGradeResponse");
    click("addGradeResponse");
    ASSERT_TRUE(last().gradedResponses);
    ASSERT_EQ(last().gradedResponses->size(), 1);
    EXPECT_EQ(last().gradedResponses->at(0).first, "");

    type("gradeKey", "2", 0);
    type("gradeKey", "1", 1);
    click("addGradeResponse");
    // Row 2 repeats row 0's key "2", so one response stands at row 0's place with row 2's
    // description "later", followed by key "1".
    type("gradeKey", "2", 2);
    type("gradeDescription", "later", 2);
    ASSERT_EQ(last().gradedResponses->size(), 2);
    EXPECT_EQ(last().gradedResponses->at(0).first, "2");
    EXPECT_EQ(last().gradedResponses->at(0).second.description, "later");
    EXPECT_EQ(last().gradedResponses->at(1).first, "1");

    // Removing all three rows leaves gradedResponses unset rather than empty.
    for (int i = 0; i < 3; ++i) {
        click("removeGradeResponse", 0);
    }
    EXPECT_FALSE(last().gradedResponses);
}

// Text that trims to nothing clears its optional value, and index 0 of the image size box clears
// the size, leaving the panel default; index 3 of the aspect box is landscape.
TEST_F(FindingEditorTest, TrimmedTextsAndPanelDefaultsAreLeftOut)
{
    open(findingFrom(R"({"id":"f","testName":"T","category":"Old","clinicalRationale":"Why",
        "imageSize":"large","imageAspectRatio":"portrait"})"));
    type("categoryField", "   ");
    EXPECT_FALSE(last().category);
    type("categoryField", " Motor ");
    EXPECT_EQ(last().category, "Motor");
    one<QPlainTextEdit>("rationaleField")->setPlainText(" \n ");
    EXPECT_FALSE(last().clinicalRationale);
    EXPECT_EQ(last().imageSize, InteractiveImageSize::large);
    choose("imageSizeBox", 0);
    EXPECT_FALSE(last().imageSize);
    EXPECT_EQ(last().imageAspectRatio, ImageAspectRatio::portrait);
    choose("imageAspectRatioBox", 3);
    EXPECT_EQ(last().imageAspectRatio, ImageAspectRatio::landscape);
    one<QCheckBox>("criticalSwitch")->click();
    one<QCheckBox>("reverseScoreSwitch")->click();
    EXPECT_TRUE(last().isCritical);
    EXPECT_TRUE(last().reverseScore);
}

TEST_F(FindingEditorTest, ValuesAreWrittenInTheirShortestFormThatReadsBack)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Whole numbers keep ".0", and exponents carry a sign and two digits, as in "2.5e-07"; each
    // text must parse back to the same double.
    for (const Case& c : {Case{3, "3.0"}, Case{-0.5, "-0.5"}, Case{0.1, "0.1"}, Case{1e21, "1e+21"},
                          Case{2.5e-7, "2.5e-07"}}) {
        EXPECT_EQ(FindingEditorForm::writeDecimal(c.value), c.text);
        EXPECT_EQ(FindingEditorForm::readDecimalNumber(FindingEditorForm::writeDecimal(c.value)), c.value);
    }
}

// The dialog gives a result only through Save: the latest finding, or the unchanged one.
TEST_F(FindingEditorTest, DialogKeepsTheLatestReportedFinding)
{
    const InteractiveFinding finding = findingFrom(kSideSelect);
    FindingEditorDialog dialog(finding, {});
    // Before any edit, the result equals the finding given; after the name field changes, it
    // reflects the latest report.
    EXPECT_EQ(written(dialog.result()), written(finding));
    dialog.form()->findChild<QLineEdit*>("testNameField")->setText("Renamed");
    EXPECT_EQ(dialog.result().testName, "Renamed");
    EXPECT_EQ(dialog.windowTitle(), "Edit Finding");
}

} // namespace

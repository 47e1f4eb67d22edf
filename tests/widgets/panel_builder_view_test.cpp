#include "ui/widgets/panel_builder_view.h"
#include "ui/widgets/shown_text.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/panel_canvas.h"
#include "utils/json.h"
#include "variables_system/variables_system.h"

#include "support/fake_time.h"
#include "support/manual_animation_driver.h"
#include "support/recording_desktop_opener.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "widgets/widget_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace qb;

namespace {

QByteArray templateFile(const QString& title, const QList<std::pair<QString, QString>>& buttons,
                        const char* color = nullptr, const char* textColor = nullptr)
{
    json::Json panel = json::Json::object();
    panel["title"] = json::toStd(title);
    panel["buttons"] = json::Json::array();
    for (const auto& [label, output] : buttons) {
        json::Json b = json::Json::object();
        b["label"] = json::toStd(label);
        b["output"] = json::toStd(output);
        b["width"] = 100.0;
        b["height"] = 40.0;
        b["colorHex"] = color ? json::Json(color) : json::Json(nullptr);
        b["textColorHex"] = textColor ? json::Json(textColor) : json::Json(nullptr);
        panel["buttons"].push_back(b);
    }
    return json::dump(panel);
}

class PanelBuilderViewTest : public ::testing::Test
{
protected:
    PanelBuilderViewTest() : time(QDateTime(QDate(2026, 4, 9), QTime(10, 15))) {}
    ~PanelBuilderViewTest() override { view.reset(); }

    QString templates() const { return support.supportFolder() + "/Templates"; }
    void addTemplate(const QString& file, const QByteArray& bytes)
    {
        test::writeFile(templates() + "/" + file, bytes);
    }

    PanelBuilderView& makeView(bool load = true)
    {
        PanelBuilderView::Collaborators c;
        c.onInsertTemplate = [this](const ButtonTemplate& t) {
            inserted.append(t);
        };
        c.showNotice = [this](const Notice& n) {
            notices.append(n);
        };
        view = std::make_unique<PanelBuilderView>(std::move(c));
        view->resize(500, 700);
        view->show();
        if (load) {
            QCoreApplication::processEvents();
        }
        return *view;
    }

    QStringList chipLabels() const
    {
        QStringList labels;
        for (TemplateChip* chip : view->chips()) {
            labels.append(chip->buttonTemplate().label());
        }
        return labels;
    }

    // Name and count of each entry of the category list.
    QStringList categoryEntries() const
    {
        QStringList entries;
        for (QAbstractButton* item : view->findChildren<QAbstractButton*>(QStringLiteral("categoryItem"))) {
            entries.append(item->text() + ":" + item->property("count").toString() +
                           (item->property("selected").toBool() ? "*" : ""));
        }
        return entries;
    }

    QStringList templateFiles() const { return QDir(templates()).entryList(QDir::Files, QDir::Name); }

    test::ScopedSupportFolder support;
    test::ScopedTime time;
    std::unique_ptr<PanelBuilderView> view;
    QList<ButtonTemplate> inserted;
    QList<Notice> notices;
};

TEST_F(PanelBuilderViewTest, StartsWithItsDefaultsAndAnEmptyStateWithoutTemplates)
{
    test::RecordingDesktopOpener opener;
    PanelBuilderView& v = makeView(false);
    EXPECT_TRUE(v.isLoading());
    auto* sidebar = v.findChild<QStackedWidget*>();
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "templatesSpinner");
    EXPECT_EQ(v.selectedCategory(), "All");
    EXPECT_TRUE(v.filter().sortAlphabetically);
    EXPECT_TRUE(v.filter().hideDuplicates);
    EXPECT_EQ(v.findChild<QComboBox*>("sizePresetChoice")->currentText(), "Standard");
    EXPECT_FALSE(v.variablesExpanded());

    QCoreApplication::processEvents();
    EXPECT_FALSE(v.isLoading());
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "emptyCategories");
    EXPECT_TRUE(v.chips().isEmpty());
    EXPECT_FALSE(v.findChild<QWidget*>("noTemplatesFound")->isVisible());
    v.findChild<QAbstractButton*>("openTemplatesFolderButton")->click();
    EXPECT_EQ(opener.folders, QStringList{QDir(templates()).absolutePath()});
}

TEST_F(PanelBuilderViewTest, CategoriesSortAndDuplicateFilter)
{
    addTemplate("a.pnx", templateFile("knee", {{"b", "b"}, {"Lachman", "L"}, {"a", "a"}}));
    addTemplate("b.pnx", templateFile("Hip", {{"Same", "x"}, {"Same", "x"}, {"Same", "x"}}));
    PanelBuilderView& v = makeView();
    EXPECT_EQ(categoryEntries(), (QStringList{"All:6*", "Hip:3", "knee:3"}));
    EXPECT_EQ(chipLabels(), (QStringList{"a", "b", "Lachman", "Same"}));

    struct Step
    {
        const char* action;
        QStringList chips;
    };
    const auto click = [&](const char* name) {
        if (QString(name) == "sortToggle" || QString(name) == "duplicatesToggle") {
            v.findChild<QToolButton*>(name)->click();
            return;
        }
        for (QAbstractButton* item : v.findChildren<QAbstractButton*>(QStringLiteral("categoryItem"))) {
            if (item->text() == name) {
                item->click();
                return;
            }
        }
        FAIL() << name;
    };
    const Step steps[] = {
        {"Hip", {"Same"}},
        {"duplicatesToggle", {"Same", "Same", "Same"}},
        {"knee", {"a", "b", "Lachman"}},
        // Sorting off shows the loaded order again.
        {"sortToggle", {"b", "Lachman", "a"}},
        {"All", {"b", "Lachman", "a", "Same", "Same", "Same"}},
    };
    for (const Step& s : steps) {
        click(s.action);
        EXPECT_EQ(chipLabels(), s.chips) << s.action;
    }
    // Counts are taken before any filtering.
    EXPECT_EQ(categoryEntries(), (QStringList{"All:6*", "Hip:3", "knee:3"}));
    EXPECT_FALSE(v.findChild<QToolButton*>("sortToggle")->property("on").toBool());

    // A category that is gone after a reload stays selected and shows that none are found.
    v.setSelectedCategory("knee");
    QFile::remove(templates() + "/a.pnx");
    v.findChild<QToolButton*>("refreshTemplatesButton")->click();
    EXPECT_EQ(v.selectedCategory(), "knee");
    EXPECT_TRUE(v.chips().isEmpty());
    EXPECT_TRUE(v.findChild<QWidget*>("noTemplatesFound")->isVisibleTo(&v));
}

TEST_F(PanelBuilderViewTest, ChipsTakeTheirColoursAndThePresetsSize)
{
    addTemplate("c.pnx", templateFile("Yellow", {{"y", "y"}}, "#FFEB3B"));
    addTemplate("d.pnx", templateFile("Navy", {{"n", "n"}}, "#0D1B6E"));
    addTemplate("e.pnx", templateFile("Odd", {{"o", "o out"}}, "not a colour"));
    addTemplate("f.pnx", templateFile("Text", {{"t", "t"}}, "#FFFFFF", "#FF0000"));
    PanelBuilderView& v = makeView();
    struct Case
    {
        const char* label;
        QRgb background;
        QRgb text;
    };
    const Case cases[] = {
        {"y", 0xffffeb3b, 0xff000000},
        {"n", 0xff0d1b6e, 0xffffffff},
        {"o", 0xff2196f3, 0xffffffff},
        {"t", 0xffffffff, 0xffff0000},
    };
    ASSERT_EQ(v.chips().size(), 4);
    for (const Case& c : cases) {
        TemplateChip* chip = nullptr;
        for (TemplateChip* candidate : v.chips()) {
            if (candidate->buttonTemplate().label() == c.label) {
                chip = candidate;
            }
        }
        ASSERT_TRUE(chip) << c.label;
        EXPECT_EQ(chip->backgroundColor().rgba(), c.background) << c.label;
        EXPECT_EQ(chip->textColor().rgba(), c.text) << c.label;
        EXPECT_EQ(chip->size(), QSize(60, 30));
    }
    EXPECT_EQ(v.chips()[0]->toolTip(), "n");

    v.setSizePreset(ButtonSizePreset::large);
    TemplateChip* large = v.chips().at(0);
    EXPECT_EQ(large->size(), QSize(80, 40));
    // The drag carries the preset's size, not the template's 100 x 40, and where it was grabbed.
    std::unique_ptr<QMimeData> data(large->dragData(QPointF(12, 7)));
    const auto dropped = ButtonTemplate::fromDragData(data->text());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->width, 80);
    EXPECT_EQ(dropped->height, 40);
    EXPECT_EQ(dropped->button.label(), "n");
    EXPECT_TRUE(data->text().endsWith("||80.0||40.0"));
    EXPECT_EQ(PanelCanvas::grabOffset(data.get()), QPointF(12, 7));
}

// A chip reads its colours by the builder's rule, not the panel's: "#" anywhere is dropped, white
// space is not.
TEST_F(PanelBuilderViewTest, ChipsReadTheirColoursByTheBuildersRule)
{
    addTemplate("g.pnx", templateFile("Green", {{"g", "g"}}, "##00FF00", "#FF##0000"));
    addTemplate("h.pnx", templateFile("Spaced", {{"s", "s"}}, " #00FF00", " #FF0000"));
    PanelBuilderView& v = makeView();
    struct Case
    {
        const char* label;
        QRgb background;
        QRgb text;
    };
    for (const Case& c : {Case{"g", 0xff00ff00, 0xffff0000}, Case{"s", 0xff2196f3, 0xffffffff}}) {
        TemplateChip* chip = nullptr;
        for (TemplateChip* candidate : v.chips()) {
            if (candidate->buttonTemplate().label() == c.label) {
                chip = candidate;
            }
        }
        ASSERT_TRUE(chip) << c.label;
        EXPECT_EQ(chip->backgroundColor().rgba(), c.background) << c.label;
        EXPECT_EQ(chip->textColor().rgba(), c.text) << c.label;
    }
}

// A chip's tooltip shows the start of its output, however long the output is.
TEST_F(PanelBuilderViewTest, AChipsTooltipIsCutFromALongOutput)
{
    const QString output = QStringLiteral("x").repeated(100'000);
    addTemplate("long.pnx", templateFile("Long", {{"l", output}}));
    PanelBuilderView& v = makeView();
    ASSERT_EQ(v.chips().size(), 1);
    // Its first 400 characters in lines of 80, so that the tooltip is no wider than a few hundred
    // pixels either, and the ellipsis.
    QStringList lines;
    for (qsizetype start = 0; start < kToolTipMaxChars; start += kToolTipLineChars) {
        lines.append(output.mid(start, kToolTipLineChars));
    }
    lines.append(QString(QChar(0x2026)));
    EXPECT_EQ(v.chips()[0]->toolTip(), lines.join(QLatin1Char('\n')));
    EXPECT_EQ(v.chips()[0]->buttonTemplate().output(), output);
}

TEST_F(PanelBuilderViewTest, DroppedFilesBecomeTemplatesOrAreRefused)
{
    PanelBuilderView& v = makeView();
    const QString drop = support.scratch() + "/drop";
    test::writeFile(drop + "/a.txt", "text");
    test::writeFile(drop + "/b.ipnx", templateFile("Interactive", {}));
    test::writeFile(drop + "/KNEE.PNX", templateFile("Knee", {{"1", "one"}, {"2", "two"}}));
    test::writeFile(drop + "/broken.pnx", "{\"title\": ");
    test::writeFile(drop + "/list.pnx", "[]");

    v.handleFileDrop({drop + "/a.txt", drop + "/b.ipnx", drop + "/missing.pnx", drop + "/broken.pnx",
                      drop + "/list.pnx", drop + "/KNEE.PNX"});
    ASSERT_EQ(notices.size(), 6);
    EXPECT_EQ(notices[0], (Notice{"Invalid file: a.txt. Use .pnx files.", NoticeKind::failure,
                                  std::chrono::milliseconds(3000)}));
    EXPECT_EQ(notices[1].text, "Invalid file: b.ipnx. Use .pnx files.");
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(notices[i].text.startsWith("Failed to import: ")) << notices[i].text.toStdString();
        EXPECT_GT(notices[i].text.size(), QString("Failed to import: ").size());
        EXPECT_EQ(notices[i].kind, NoticeKind::failure);
        EXPECT_EQ(notices[i].duration, std::chrono::milliseconds(3000));
    }
    EXPECT_EQ(notices[5], (Notice{"Successfully added 'Knee' as a template with 2 button(s).",
                                  NoticeKind::success, std::chrono::milliseconds(3000)}));
    // Only the panel file was written, and the builder shows it at once.
    EXPECT_EQ(templateFiles(), QStringList{"Knee.pnx"});
    EXPECT_EQ(v.categories(), QStringList{"Knee"});
    EXPECT_EQ(chipLabels(), (QStringList{"1", "2"}));
}

TEST_F(PanelBuilderViewTest, FilesDraggedOverShowTheOverlay)
{
    PanelBuilderView& v = makeView();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(support.scratch() + "/a.txt")});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &enter);
    EXPECT_TRUE(v.isDragging());
    EXPECT_TRUE(v.findChild<QWidget*>("builderDropOverlay")->isVisible());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&v, &leave);
    EXPECT_FALSE(v.isDragging());
    EXPECT_FALSE(v.findChild<QWidget*>("builderDropOverlay")->isVisible());
}

TEST_F(PanelBuilderViewTest, TheVariablesTableInsertsAVariableAsAButton)
{
    PanelBuilderView& v = makeView();
    v.findChild<QToolButton*>("variablesBar")->click();
    EXPECT_TRUE(v.variablesExpanded());
    EXPECT_LE(v.findChild<QScrollArea*>("variablesTable")->maximumHeight(), 260);
    int examples = 0;
    for (const VariableDocumentation& doc : VariablesSystem::availableVariables()) {
        examples += static_cast<int>(doc.examples.size());
    }
    const QList<QWidget*> rows = v.findChildren<QWidget*>(QStringLiteral("variableRow"));
    ASSERT_EQ(rows.size(), examples);
    QStringList variables;
    for (QWidget* row : rows) {
        variables.append(row->property("variable").toString());
    }
    // One row per example: the date variable alone and with a pattern are two rows.
    EXPECT_TRUE(variables.contains("{{date}}"));
    EXPECT_TRUE(variables.contains("{{date:MM/dd/yyyy}}"));

    v.setSizePreset(ButtonSizePreset::small);
    QWidget* dateRow = rows.at(variables.indexOf("{{date}}"));
    dateRow->findChild<QAbstractButton*>("insertVariableButton")->click();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0].label(), VariablesSystem::expand("{{date}}"));
    EXPECT_EQ(inserted[0].label(), "Apr 9, 2026");
    EXPECT_EQ(inserted[0].description(), inserted[0].label());
    EXPECT_EQ(inserted[0].output(), "{{date}}");
    EXPECT_EQ(inserted[0].category(), "Variables");
    EXPECT_EQ(inserted[0].width(), 40);
    EXPECT_EQ(inserted[0].height(), 20);
    EXPECT_FALSE(inserted[0].colorHex());
}

// The expansion each row shows, by its example.
QMap<QString, QString> shownOutputs(const PanelBuilderView& v)
{
    QMap<QString, QString> shown;
    for (QWidget* row : v.findChildren<QWidget*>(QStringLiteral("variableRow"))) {
        if (auto* output = row->findChild<ElidedLabel*>(QStringLiteral("variableOutput"))) {
            shown.insert(row->property("variable").toString(), output->fullText());
        }
    }
    return shown;
}

TEST_F(PanelBuilderViewTest, TheVariablesTableShowsCurrentValuesAtEveryRedraw)
{
    PanelBuilderView& v = makeView();
    v.setVariablesExpanded(true);
    EXPECT_EQ(shownOutputs(v).value("{{time:HH:mm}}"), "10:15");
    EXPECT_EQ(shownOutputs(v).value("{{date}}"), "Apr 9, 2026");

    // Past midnight, with the table open all along: each change of the view shows the new values.
    time.clock.set(QDateTime(QDate(2026, 4, 10), QTime(0, 5)));
    const std::function<void()> redraws[] = {
        [&] { v.setSortAlphabetically(false); },
        [&] { v.setHideDuplicates(false); },
        [&] { v.setSizePreset(ButtonSizePreset::large); },
        [&] { v.setSelectedCategory("Other"); },
        [&] { v.refreshTemplates(); },
    };
    int minute = 5;
    for (const auto& redraw : redraws) {
        time.clock.set(QDateTime(QDate(2026, 4, 10), QTime(0, ++minute)));
        redraw();
        EXPECT_EQ(shownOutputs(v).value("{{time:HH:mm}}"),
                  QStringLiteral("00:%1").arg(minute, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(shownOutputs(v).value("{{date}}"), "Apr 10, 2026");
    }
    EXPECT_EQ(shownOutputs(v).size(), v.findChildren<QWidget*>(QStringLiteral("variableRow")).size());
}

TEST_F(PanelBuilderViewTest, TheVariablesTableFadesInAndOut)
{
    test::ManualAnimationDriver animations;
    PanelBuilderView& v = makeView();
    auto* table = v.findChild<QScrollArea*>("variablesTable");
    auto* bar = v.findChild<QToolButton*>("variablesBar");
    ASSERT_TRUE(table && bar);
    const auto opacity = [&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(table->graphicsEffect());
        return effect && effect->isEnabled() ? effect->opacity() : 1.0;
    };
    EXPECT_FALSE(table->isVisible());

    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    EXPECT_TRUE(v.variablesExpanded());
    EXPECT_TRUE(table->isVisible());
    animations.advanceBy(0);
    EXPECT_LT(opacity(), 0.1);
    animations.advanceBy(100);
    EXPECT_NEAR(opacity(), 0.5, 0.1);
    animations.advanceBy(110);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);

    // Closing fades it out and only then takes it away; a click half-way turns back from there.
    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    EXPECT_FALSE(v.variablesExpanded());
    animations.advanceBy(100);
    EXPECT_TRUE(table->isVisible());
    EXPECT_NEAR(opacity(), 0.5, 0.1);
    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    animations.advanceBy(50);
    EXPECT_GT(opacity(), 0.6);
    animations.advanceBy(60);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    animations.advanceBy(210);
    EXPECT_FALSE(table->isVisible());
}

} // namespace

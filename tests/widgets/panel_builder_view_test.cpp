/*
 * Tests the panel builder view: how it loads templates, the category list and its filters, chip
 * colours, sizes and tooltips, dropped files, the drag overlay and the variables table. Each test
 * builds the view through makeView, whose collaborators record inserted templates and notices into
 * fixture lists instead of acting on them. Templates are written as files into a scoped support
 * folder and read back through the template loader, so a test changes what a load sees by adding
 * or removing files before the load runs. A held load keeps the view's completion callback in
 * heldLoads until release() calls it, which lets a test decide when, and in what order, loads
 * arrive.
 */
#include "ui/widgets/panel_builder_view.h"
#include "ui/widgets/shown_text.h"

#include "services/template_panel_loader.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/panel_builder_chips.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/panel_canvas.h"
#include "utils/json.h"
#include "variables_system/variables_system.h"

#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/manual_animation_driver.h"
#include "support/recording_desktop_opener.h"
#include "support/scoped_support_folder.h"
#include "support/test_files.h"
#include "widgets/widget_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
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

// Builds the bytes of a panel file with the given title and one button per label and output pair;
// every button is 100 x 40, so a chip or drop of any other size shows the preset winning over the
// file.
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
        // A null pointer writes an explicit JSON null rather than leaving the key out, so the
        // loader sees a button without a colour.
        b["colorHex"] = color ? json::Json(color) : json::Json(nullptr);
        b["textColorHex"] = textColor ? json::Json(textColor) : json::Json(nullptr);
        panel["buttons"].push_back(b);
    }
    return json::dump(panel);
}

// Holds the scoped folder and the fixed clock for one test, plus the view and the lists its
// collaborators fill.
class PanelBuilderViewTest : public ::testing::Test
{
protected:
    // The clock is fixed so that date and time variables expand to known text, which the variables
    // tests compare against.
    PanelBuilderViewTest() : time(QDateTime(QDate(2026, 4, 9), QTime(10, 15))) {}
    // The view goes first, while inserted, notices and heldLoads still exist; as members declared
    // after view they would otherwise be destroyed before it, leaving its collaborators writing
    // through this into freed lists.
    ~PanelBuilderViewTest() override { view.reset(); }

    QString templates() const { return support.supportFolder() + "/Templates"; }
    void addTemplate(const QString& file, const QByteArray& bytes)
    {
        test::writeFile(templates() + "/" + file, bytes);
    }

    // How the view under test reads its templates.
    enum class Loading
    {
        // At once, on this thread, inside the call.
        immediate,
        // Held back until release() hands them over.
        held,
        // The view's own worker thread.
        worker,
    };

    // Replaces any earlier view; with Loading::worker no loader is set, so the view falls back to
    // its own worker thread.
    PanelBuilderView& makeView(Loading loading = Loading::immediate)
    {
        PanelBuilderView::Collaborators c;
        c.onInsertTemplate = [this](const ButtonTemplate& t) {
            inserted.append(t);
        };
        c.showNotice = [this](const Notice& n) {
            notices.append(n);
        };
        if (loading == Loading::immediate) {
            // Calls done inside the request, so the chips are in place by the time makeView
            // returns.
            c.loadTemplates = [](const TemplateLoadWorker::Done& done) {
                done(std::make_shared<const TemplateCatalogue>(TemplatePanelLoader::loadAllTemplates()));
            };
        } else if (loading == Loading::held) {
            // Only stores the callback; the view stays in its loading state until release() runs
            // it.
            c.loadTemplates = [this](TemplateLoadWorker::Done done) {
                heldLoads.append(std::move(done));
            };
        }
        view = std::make_unique<PanelBuilderView>(std::move(c));
        view->resize(500, 700);
        view->show();
        // Lets the view run the work it posted while being shown before the test looks at it.
        QCoreApplication::processEvents();
        return *view;
    }

    // Hands the folder's templates to the held load of that number.
    void release(qsizetype load)
    {
        // The folder is read when release() runs, not when the load was asked for, so a file
        // removed in between is missing from that load's result; at() requires a load of that
        // number to have been held.
        heldLoads.at(load)(
            std::make_shared<const TemplateCatalogue>(TemplatePanelLoader::loadAllTemplates()));
        QCoreApplication::processEvents();
    }

    QStringList chipLabels() const
    {
        QStringList labels;
        // Rows come out in the order the chips are shown, after sorting and duplicate hiding.
        for (int row = 0; row < view->chips().rowCount(); ++row) {
            labels.append(view->chips().templateAt(row).label());
        }
        return labels;
    }

    // Gives -1 when no chip has that label, which the callers catch with ASSERT_GE.
    int chipRow(const QString& label) const { return static_cast<int>(chipLabels().indexOf(label)); }

    // Name and count of each entry of the category list, "*" after the selected ones.
    QStringList categoryEntries() const
    {
        QStringList entries;
        const QAbstractItemModel* model = view->categoriesView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row, 0);
            // Divider rows carry no category, so they are left out and the entries line up with
            // names alone.
            if (at.data(TemplateCategoriesModel::DividerRole).toBool()) {
                continue;
            }
            // An entry reads "Name:count", with "*" added when selected; for example "All:2*".
            entries.append(at.data().toString() + ":" +
                           at.data(TemplateCategoriesModel::CountRole).toString() +
                           (at.data(TemplateCategoriesModel::SelectedRole).toBool() ? "*" : ""));
        }
        return entries;
    }

    // A real click in the middle of a category's row.
    void clickCategory(const QString& name)
    {
        TemplateCategoriesView* list = view->categoriesView();
        const int row = list->categoriesModel()->rowOf(name);
        // The ASSERT returns only from this helper, so the calling test goes on after a failed
        // lookup with the failure recorded.
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // An empty rectangle means the row is not laid out, and a click there would land on
        // nothing.
        ASSERT_FALSE(rect.isEmpty()) << name.toStdString();
        test::clickAt(list->viewport(), QRectF(rect).center());
    }

    // Only files, sorted by name, so a drop that writes one file gives a one-entry list.
    QStringList templateFiles() const { return QDir(templates()).entryList(QDir::Files, QDir::Name); }

    test::ScopedSupportFolder support;
    test::ScopedTime time;
    std::unique_ptr<PanelBuilderView> view;
    QList<ButtonTemplate> inserted;
    QList<Notice> notices;
    QList<TemplateLoadWorker::Done> heldLoads;
};

TEST_F(PanelBuilderViewTest, StartsWithItsDefaultsAndAnEmptyStateWithoutTemplates)
{
    test::RecordingDesktopOpener opener;
    PanelBuilderView& v = makeView(Loading::held);
    EXPECT_TRUE(v.isLoading());
    auto* sidebar = v.findChild<QStackedWidget*>();
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "templatesSpinner");
    EXPECT_TRUE(sidebar->currentWidget()->isVisible());
    EXPECT_EQ(v.selectedCategory(), "All");
    EXPECT_TRUE(v.filter().sortAlphabetically);
    EXPECT_TRUE(v.filter().hideDuplicates);
    EXPECT_EQ(v.findChild<QComboBox*>("sizePresetChoice")->currentText(), "Standard");
    EXPECT_FALSE(v.variablesExpanded());

    // Building the view asks for exactly one load.
    ASSERT_EQ(heldLoads.size(), 1);
    release(0);
    EXPECT_FALSE(v.isLoading());
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "emptyCategories");
    EXPECT_EQ(v.chips().rowCount(), 0);
    EXPECT_FALSE(v.findChild<QWidget*>("noTemplatesFound")->isVisible());
    // The recording opener keeps the folder it was asked to open instead of opening it.
    v.findChild<QAbstractButton*>("openTemplatesFolderButton")->click();
    EXPECT_EQ(opener.folders, QStringList{QDir(templates()).absolutePath()});
}

// The spinner stays while the templates are read, and only the last load's templates are shown:
// a refresh while a load is under way drops the older load's result whenever it arrives.
TEST_F(PanelBuilderViewTest, TheSpinnerShowsUntilTheLastLoadArrives)
{
    addTemplate("a.pnx", templateFile("Knee", {{"Lachman", "L"}}));
    PanelBuilderView& v = makeView(Loading::held);
    auto* sidebar = v.findChild<QStackedWidget*>();
    ASSERT_EQ(heldLoads.size(), 1);
    EXPECT_EQ(chipLabels(), QStringList());

    addTemplate("b.pnx", templateFile("Hip", {{"Thomas", "T"}}));
    // The refresh asks for a second load while the first is still held.
    v.findChild<QToolButton*>("refreshTemplatesButton")->click();
    ASSERT_EQ(heldLoads.size(), 2);
    EXPECT_TRUE(v.isLoading());
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "templatesSpinner");

    // The newer load arrives first.
    release(1);
    EXPECT_FALSE(v.isLoading());
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "categoryList");
    EXPECT_EQ(chipLabels(), (QStringList{"Lachman", "Thomas"}));
    // The older one, arriving later without Hip, changes nothing.
    QFile::remove(templates() + "/b.pnx");
    release(0);
    EXPECT_FALSE(v.isLoading());
    EXPECT_EQ(chipLabels(), (QStringList{"Lachman", "Thomas"}));
    // The counts also come from load 1, with Hip still in it.
    EXPECT_EQ(categoryEntries(), (QStringList{"All:2*", "Hip:1", "Knee:1"}));

    // Shown while the next load is held back, the spinner leaves the chips of the last one.
    v.refreshTemplates();
    EXPECT_TRUE(v.isLoading());
    EXPECT_EQ(sidebar->currentWidget()->objectName(), "templatesSpinner");
    EXPECT_EQ(chipLabels(), (QStringList{"Lachman", "Thomas"}));
}

// Without a loader of its own the view reads the folder on a worker thread and shows the chips
// when they come back; a view closed while its worker reads is not reached by the result.
TEST_F(PanelBuilderViewTest, TheViewsOwnWorkerReadsTheFolder)
{
    for (int i = 0; i < 40; ++i) {
        // The numbers are padded to two digits so that name order matches number order and b00
        // comes first.
        addTemplate(QStringLiteral("t%1.pnx").arg(i, 2, 10, QLatin1Char('0')),
                    templateFile(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                                 {{QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')), "x"}}));
    }
    PanelBuilderView& v = makeView(Loading::worker);
    // Polls the event loop until the worker's result has been taken in.
    ASSERT_TRUE(test::waitUntil([&] { return !v.isLoading(); }));
    EXPECT_EQ(v.chips().rowCount(), 40);
    EXPECT_EQ(v.categories().size(), 40);
    EXPECT_EQ(chipLabels().first(), "b00");

    // Refreshed twice, then closed before either arrives: the worker is stopped and waited for,
    // and what it may have posted finds no view.
    v.refreshTemplates();
    v.refreshTemplates();
    // The view is destroyed with two refreshes under way; the events processed next deliver
    // whatever the worker posted.
    view.reset();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST_F(PanelBuilderViewTest, CategoriesSortAndDuplicateFilter)
{
    // Six buttons in all: three in knee and three identical ones in Hip.
    addTemplate("a.pnx", templateFile("knee", {{"b", "b"}, {"Lachman", "L"}, {"a", "a"}}));
    addTemplate("b.pnx", templateFile("Hip", {{"Same", "x"}, {"Same", "x"}, {"Same", "x"}}));
    PanelBuilderView& v = makeView();
    EXPECT_EQ(categoryEntries(), (QStringList{"All:6*", "Hip:3", "knee:3"}));
    // Duplicates are hidden and labels sorted, so the three "Same" become one; "Lachman" between
    // "b" and "Same" shows the sort ignores case.
    EXPECT_EQ(chipLabels(), (QStringList{"a", "b", "Lachman", "Same"}));

    struct Step
    {
        const char* action;
        QStringList chips;
    };
    // Names of the two toggles are clicked as buttons; any other name is taken as a category row.
    const auto click = [&](const char* name) {
        if (QString(name) == "sortToggle" || QString(name) == "duplicatesToggle") {
            v.findChild<QToolButton*>(name)->click();
            return;
        }
        clickCategory(name);
    };
    // Each step applies on top of the last: in Hip with duplicates shown there are three "Same";
    // in knee, after sorting is turned off, the file's order b, Lachman, a returns; All then lists
    // knee's buttons before Hip's.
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
        // The selected category must be the one entry marked with "*".
        EXPECT_EQ(v.selectedCategory(), categoryEntries().filter("*").value(0).section(':', 0, 0))
            << s.action;
    }
    // Counts are taken before any filtering.
    EXPECT_EQ(categoryEntries(), (QStringList{"All:6*", "Hip:3", "knee:3"}));
    // A click on the divider under "All" selects nothing.
    TemplateCategoriesView* list = v.categoriesView();
    // Row 1 is the divider just under "All".
    test::clickAt(list->viewport(), QRectF(list->visualRect(list->model()->index(1, 0))).center());
    EXPECT_EQ(v.selectedCategory(), "All");
    // Sorting was turned off by the sortToggle step and stays off.
    EXPECT_FALSE(v.findChild<QToolButton*>("sortToggle")->property("on").toBool());

    // A category that is gone after a reload stays selected and shows that none are found.
    v.setSelectedCategory("knee");
    QFile::remove(templates() + "/a.pnx");
    v.findChild<QToolButton*>("refreshTemplatesButton")->click();
    EXPECT_EQ(v.selectedCategory(), "knee");
    EXPECT_EQ(v.chips().rowCount(), 0);
    EXPECT_TRUE(v.findChild<QWidget*>("noTemplatesFound")->isVisibleTo(&v));
}

TEST_F(PanelBuilderViewTest, ChipsTakeTheirColoursAndThePresetsSize)
{
    // Covers a light colour, a dark one, an unreadable one and a file that sets the text colour
    // too.
    addTemplate("c.pnx", templateFile("Yellow", {{"y", "y"}}, "#FFEB3B"));
    addTemplate("d.pnx", templateFile("Navy", {{"n", "n"}}, "#0D1B6E"));
    // "not a colour" cannot be read, so its chip gets the fallback background with white text.
    addTemplate("e.pnx", templateFile("Odd", {{"o", "o out"}}, "not a colour"));
    addTemplate("f.pnx", templateFile("Text", {{"t", "t"}}, "#FFFFFF", "#FF0000"));
    PanelBuilderView& v = makeView();
    struct Case
    {
        const char* label;
        QRgb background;
        QRgb text;
    };
    // With no text colour in the file, the light yellow chip gets black text and the navy one
    // white; the last case keeps the red given in the file.
    const Case cases[] = {
        {"y", 0xffffeb3b, 0xff000000},
        {"n", 0xff0d1b6e, 0xffffffff},
        {"o", 0xff2196f3, 0xffffffff},
        {"t", 0xffffffff, 0xffff0000},
    };
    ASSERT_EQ(v.chips().rowCount(), 4);
    for (const Case& c : cases) {
        const int row = chipRow(c.label);
        ASSERT_GE(row, 0) << c.label;
        const QModelIndex at = v.chips().index(row);
        EXPECT_EQ(at.data(Qt::BackgroundRole).value<QColor>().rgba(), c.background) << c.label;
        EXPECT_EQ(at.data(Qt::ForegroundRole).value<QColor>().rgba(), c.text) << c.label;
        // Under the default Standard preset every chip is 60 x 30, whatever the file's 100 x 40.
        EXPECT_EQ(v.chipsView()->chipRect(row).size(), QSize(60, 30));
    }
    // Sorted, the labels run n, o, t, y, so row 0 is "n"; its tooltip is its output "n".
    EXPECT_EQ(v.chips().index(0).data(Qt::ToolTipRole).toString(), "n");

    // The chips flow in rows 8 pixels apart, 10 pixels in from the area's corner.
    TemplateChipsView* area = v.chipsView();
    const auto placed = [&](int row) {
        return area->viewport()->mapTo(area, area->chipRect(row).topLeft());
    };
    EXPECT_EQ(placed(0), QPoint(10, 10));
    // The second chip sits one chip width plus the 8-pixel gap to the right: 10 + 60 + 8 = 78.
    EXPECT_EQ(placed(1), QPoint(10 + 60 + 8, 10));

    v.setSizePreset(ButtonSizePreset::large);
    EXPECT_EQ(v.chipsView()->chipRect(0).size(), QSize(80, 40));
    // The large preset makes chips 80 x 40 with a 13-pixel font.
    EXPECT_EQ(v.chips().index(0).data(Qt::FontRole).value<QFont>().pixelSize(), 13);
    // The drag carries the preset's size, not the template's 100 x 40, and where it was grabbed.
    std::unique_ptr<QMimeData> data(v.chipsView()->dragData(0, QPointF(12, 7)));
    const auto dropped = ButtonTemplate::fromDragData(data->text());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->width, 80);
    EXPECT_EQ(dropped->height, 40);
    EXPECT_EQ(dropped->button.label(), "n");
    // The size is written at the end of the drag text as "||80.0||40.0".
    EXPECT_TRUE(data->text().endsWith("||80.0||40.0"));
    EXPECT_EQ(PanelCanvas::grabOffset(data.get()), QPointF(12, 7));
}

// A chip reads its colours by the builder's rule, not the panel's: "#" anywhere is dropped, white
// space is not.
TEST_F(PanelBuilderViewTest, ChipsReadTheirColoursByTheBuildersRule)
{
    // Every "#" is dropped, so "##00FF00" reads as green and "#FF##0000" as red.
    addTemplate("g.pnx", templateFile("Green", {{"g", "g"}}, "##00FF00", "#FF##0000"));
    // The leading space is kept, so neither colour reads and the chip falls back to its default
    // colours.
    addTemplate("h.pnx", templateFile("Spaced", {{"s", "s"}}, " #00FF00", " #FF0000"));
    PanelBuilderView& v = makeView();
    struct Case
    {
        const char* label;
        QRgb background;
        QRgb text;
    };
    for (const Case& c : {Case{"g", 0xff00ff00, 0xffff0000}, Case{"s", 0xff2196f3, 0xffffffff}}) {
        const int row = chipRow(c.label);
        ASSERT_GE(row, 0) << c.label;
        const ChipColors colors = chipColors(v.chips().templateAt(row));
        EXPECT_EQ(colors.background.rgba(), c.background) << c.label;
        EXPECT_EQ(colors.text.rgba(), c.text) << c.label;
    }
}

// A chip's tooltip shows the start of its output, however long the output is.
TEST_F(PanelBuilderViewTest, AChipsTooltipIsCutFromALongOutput)
{
    // A hundred thousand characters, far beyond what the tooltip shows.
    const QString output = QStringLiteral("x").repeated(100'000);
    addTemplate("long.pnx", templateFile("Long", {{"l", output}}));
    PanelBuilderView& v = makeView();
    ASSERT_EQ(v.chips().rowCount(), 1);
    // Its first 400 characters in lines of 80, so that the tooltip is no wider than a few hundred
    // pixels either, and the ellipsis.
    QStringList lines;
    // Builds the expected tooltip from the same two limits the view uses, one line per slice, then
    // a line holding only the ellipsis.
    for (qsizetype start = 0; start < kToolTipMaxChars; start += kToolTipLineChars) {
        lines.append(output.mid(start, kToolTipLineChars));
    }
    lines.append(QString(QChar(0x2026)));
    EXPECT_EQ(v.chips().index(0).data(Qt::ToolTipRole).toString(), lines.join(QLatin1Char('\n')));
    // Only the tooltip is cut; the template keeps its whole output.
    EXPECT_EQ(v.chips().templateAt(0).output(), output);
}

TEST_F(PanelBuilderViewTest, DroppedFilesBecomeTemplatesOrAreRefused)
{
    PanelBuilderView& v = makeView();
    const QString drop = support.scratch() + "/drop";
    test::writeFile(drop + "/a.txt", "text");
    test::writeFile(drop + "/b.ipnx", templateFile("Interactive", {}));
    test::writeFile(drop + "/KNEE.PNX", templateFile("Knee", {{"1", "one"}, {"2", "two"}}));
    // Breaks off in the middle of the JSON, so parsing it fails.
    test::writeFile(drop + "/broken.pnx", "{\"title\": ");
    // Valid JSON, but an array where a panel object is required.
    test::writeFile(drop + "/list.pnx", "[]");

    // One notice comes back per file, in drop order: two refusals by extension, three failed
    // imports (missing, broken, list) and the upper-case .PNX file, which is accepted.
    v.handleFileDrop({drop + "/a.txt", drop + "/b.ipnx", drop + "/missing.pnx", drop + "/broken.pnx",
                      drop + "/list.pnx", drop + "/KNEE.PNX"});
    ASSERT_EQ(notices.size(), 6);
    EXPECT_EQ(notices[0], (Notice{"Invalid file: a.txt. Use .pnx files.", NoticeKind::failure,
                                  std::chrono::milliseconds(3000), ColorRole::builderDropRefused}));
    EXPECT_EQ(notices[1].text, "Invalid file: b.ipnx. Use .pnx files.");
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(notices[i].text.startsWith("Failed to import: ")) << notices[i].text.toStdString();
        // Each failure names a reason after the fixed prefix.
        EXPECT_GT(notices[i].text.size(), QString("Failed to import: ").size());
        EXPECT_EQ(notices[i].kind, NoticeKind::failure);
        EXPECT_EQ(notices[i].duration, std::chrono::milliseconds(3000));
    }
    EXPECT_EQ(notices[5],
              (Notice{"Successfully added 'Knee' as a template with 2 button(s).", NoticeKind::success,
                      std::chrono::milliseconds(3000), ColorRole::builderDropImported}));
    // The bars are drawn in the builder's own red and green, not the window's usual ones.
    for (int i = 0; i < 6; ++i) {
        // Notices 0 to 4 are failures drawn in red, notice 5 the success in green.
        EXPECT_EQ(noticeBackground(notices[i]).rgba(), i < 5 ? 0xffd32f2fu : 0xff388e3cu) << i;
    }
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
    // The file named in the drag does not exist and is a .txt; the overlay still shows while it is
    // dragged over.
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
    // The open table is kept to at most 260 pixels high and scrolls beyond that.
    EXPECT_LE(v.findChild<QScrollArea*>("variablesTable")->maximumHeight(), 260);
    int examples = 0;
    for (const VariableDocumentation& doc : VariablesSystem::availableVariables()) {
        examples += static_cast<int>(doc.examples.size());
    }
    const QList<QWidget*> rows = v.findChildren<QWidget*>(QStringLiteral("variableRow"));
    // There is one row for each example of each variable, not one for each variable.
    ASSERT_EQ(rows.size(), examples);
    QStringList variables;
    for (QWidget* row : rows) {
        variables.append(row->property("variable").toString());
    }
    // One row per example: the date variable alone and with a pattern are two rows.
    EXPECT_TRUE(variables.contains("{{date}}"));
    EXPECT_TRUE(variables.contains("{{date:MM/dd/yyyy}}"));

    // The preset chosen now sets the size of the inserted button, 40 x 20 for small.
    v.setSizePreset(ButtonSizePreset::small);
    QWidget* dateRow = rows.at(variables.indexOf("{{date}}"));
    dateRow->findChild<QAbstractButton*>("insertVariableButton")->click();
    ASSERT_EQ(inserted.size(), 1);
    // The label is the variable expanded at the fixed clock time, while the output keeps the
    // variable itself, so the button expands it again when used.
    EXPECT_EQ(inserted[0].label(), VariablesSystem::expand("{{date}}"));
    EXPECT_EQ(inserted[0].label(), "Apr 9, 2026");
    EXPECT_EQ(inserted[0].description(), inserted[0].label());
    EXPECT_EQ(inserted[0].output(), "{{date}}");
    EXPECT_EQ(inserted[0].category(), "Variables");
    EXPECT_EQ(inserted[0].width(), 40);
    EXPECT_EQ(inserted[0].height(), 20);
    // An inserted variable button carries no colour of its own.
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
        // The minute is raised before each redraw, so the first expects 00:06 and the last 00:10.
        time.clock.set(QDateTime(QDate(2026, 4, 10), QTime(0, ++minute)));
        redraw();
        EXPECT_EQ(shownOutputs(v).value("{{time:HH:mm}}"),
                  QStringLiteral("00:%1").arg(minute, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(shownOutputs(v).value("{{date}}"), "Apr 10, 2026");
    }
    // Every row has an output label, so no row was skipped above.
    EXPECT_EQ(shownOutputs(v).size(), v.findChildren<QWidget*>(QStringLiteral("variableRow")).size());
}

// The variable and its output take one half each of what the "+ Insert" button leaves, under
// headings of the same widths; an output too long for its half ends in an ellipsis.
TEST_F(PanelBuilderViewTest, TheVariablesTablesColumnsAreEqualAndTheOutputIsCut)
{
    const QString copied = QStringLiteral("copied text ").repeated(40).trimmed();
    QGuiApplication::clipboard()->setText(copied);
    // The clipboard is read ahead of time, so its text is known when the table is built.
    VariablesSystem::prefetchClipboard();
    PanelBuilderView& v = makeView();
    v.setVariablesExpanded(true);
    QCoreApplication::processEvents();

    const QList<QLabel*> headings = v.findChildren<QLabel*>(QStringLiteral("variablesHeading"));
    ASSERT_EQ(headings.size(), 2);
    // The first heading's width is the half every variable and output label is compared against.
    const int half = headings[0]->width();
    EXPECT_GT(half, 60);
    EXPECT_NEAR(headings[1]->width(), half, 1);
    const QWidget* table = v.findChild<QScrollArea*>("variablesTable")->widget();
    const auto left = [&](const QWidget* w) {
        return w->mapTo(table, QPoint()).x();
    };
    const QList<QWidget*> rows = v.findChildren<QWidget*>(QStringLiteral("variableRow"));
    ASSERT_FALSE(rows.isEmpty());
    bool sawClipboard = false;
    for (QWidget* row : rows) {
        const QString name = row->property("variable").toString();
        auto* variable = row->findChild<ElidedLabel*>(QStringLiteral("variableText"));
        auto* output = row->findChild<ElidedLabel*>(QStringLiteral("variableOutput"));
        ASSERT_TRUE(variable && output) << name.toStdString();
        EXPECT_NEAR(variable->width(), half, 1) << name.toStdString();
        EXPECT_NEAR(output->width(), half, 1) << name.toStdString();
        EXPECT_NEAR(left(variable), left(headings[0]), 1) << name.toStdString();
        EXPECT_NEAR(left(output), left(headings[1]), 1) << name.toStdString();
        if (name == "{{clipboard}}") {
            sawClipboard = true;
            EXPECT_EQ(output->fullText(), copied);
            // The long clipboard text is cut to fit its half and ends in the ellipsis.
            EXPECT_TRUE(output->text().endsWith(QChar(0x2026))) << output->text().toStdString();
            EXPECT_LE(output->fontMetrics().horizontalAdvance(output->text()), output->width());
        }
    }
    EXPECT_TRUE(sawClipboard);
    // Clears both the clipboard and the prefetched copy so later tests do not see this text.
    QGuiApplication::clipboard()->clear();
    VariablesSystem::resetPrefetchedClipboard();
}

TEST_F(PanelBuilderViewTest, TheVariablesTableFadesInAndOut)
{
    // Animations advance only when the test calls advanceBy, so opacity can be checked at exact
    // times.
    test::ManualAnimationDriver animations;
    PanelBuilderView& v = makeView();
    auto* table = v.findChild<QScrollArea*>("variablesTable");
    auto* bar = v.findChild<QToolButton*>("variablesBar");
    ASSERT_TRUE(table && bar);
    const auto opacity = [&] {
        // On the rows: a scroll area drawn through an effect shows an empty viewport.
        EXPECT_EQ(table->graphicsEffect(), nullptr);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(table->widget()->graphicsEffect());
        EXPECT_NE(effect, nullptr);
        // A missing or disabled effect counts as fully opaque.
        return effect && effect->isEnabled() ? effect->opacity() : 1.0;
    };
    EXPECT_FALSE(table->isVisible());

    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    EXPECT_TRUE(v.variablesExpanded());
    EXPECT_TRUE(table->isVisible());
    animations.advanceBy(0);
    EXPECT_LT(opacity(), 0.1);
    // About half-way after 100 ms, and fully shown by 210 ms, so the fade runs close to 200 ms.
    animations.advanceBy(100);
    EXPECT_NEAR(opacity(), 0.5, 0.1);
    animations.advanceBy(110);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);

    // Closing fades it out and only then takes it away; a click half-way turns back from there.
    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    EXPECT_FALSE(v.variablesExpanded());
    animations.advanceBy(100);
    // At 100 ms into closing the table is still visible, at half opacity.
    EXPECT_TRUE(table->isVisible());
    EXPECT_NEAR(opacity(), 0.5, 0.1);
    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    // The click turns back from 0.5 rather than restarting, so 50 ms later it is past 0.6 and 60
    // ms after that fully shown again.
    animations.advanceBy(50);
    EXPECT_GT(opacity(), 0.6);
    animations.advanceBy(60);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    test::clickAt(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
    // A full fade-out of 210 ms ends with the table hidden.
    animations.advanceBy(210);
    EXPECT_FALSE(table->isVisible());
}

} // namespace

/*
 * Exercises ButtonWidget: what a click queues for injection, how link and file tokens open through
 * the desktop opener, and how the widget paints, hovers, animates, drags, resizes and loads its
 * picture. The fixture pins the clock, installs a recording injection backend and resets
 * NativeTextInjector at both ends so no injector state carries between tests. make() builds each
 * widget with the fixture's SettingsManager and the shared output service and image cache. A click
 * returns an optional job future that tests wait on before reading the record's calls, the
 * opener's URLs and files, or the clipboard. Picture tests go through ImageCache, whose decodes
 * finish on workers and are awaited with waitUntil or waitForWorkers.
 */
#include "ui/widgets/button_widget.h"

#include "platform/fake/recording_injection_backend.h"
#include "platform/injection_coordinator.h"
#include "platform/native_text_injector.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/preference_store.h"
#include "stores/settings_manager.h"

#include "support/async_wait.h"
#include "support/fake_time.h"
#include "support/manual_animation_driver.h"
#include "support/recording_desktop_opener.h"
#include "widgets/widget_events.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// Returns a 4 x 4 red image encoded in the named Qt format, for example "PNG" or "JPEG", as file
// contents the button must paste byte for byte.
QByteArray encoded(const char* format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class ButtonWidgetTest : public ::testing::Test
{
protected:
    // ScopedTime pins the clock for the fixture's lifetime; record shares the installed injection
    // backend's log and switches; settings has no parent.
    ButtonWidgetTest()
        : time(QDateTime(QDate(2026, 2, 6), QTime(14, 30))), record(RecordingInjectionBackend::install()),
          settings(nullptr)
    {
        NativeTextInjector::reset();
    }
    ~ButtonWidgetTest() override { NativeTextInjector::reset(); }

    // Body at x 20, y 30, 60 x 40; later tests derive view positions from it, for example a
    // selected view 5 px larger on each side at 15, 25, 70 x 50.
    static PanelButton button(const std::optional<QString>& output, const QString& id = QStringLiteral("b1"),
                              std::optional<QString> imagePath = std::nullopt)
    {
        return PanelButton(id, QStringLiteral("Label"), output, 20, 30, 60, 40, std::move(imagePath));
    }

    // Every widget uses the fixture's settings, so a setting changed later reaches widgets already
    // built, as the colour test's bodyColor after setVibrantColours shows.
    std::unique_ptr<ButtonWidget> make(ButtonWidget::Inputs inputs)
    {
        auto widget = std::make_unique<ButtonWidget>(
            std::move(inputs), settings,
            ButtonServices{.output = OutputService::instance(), .images = ImageCache::instance()});
        return widget;
    }

    // What the button shows once its image has been decoded (the first grab asks for it).
    static QImage loadedShot(ButtonWidget& widget)
    {
        widget.grab();
        EXPECT_TRUE(test::waitUntil([&] { return !widget.isImagePending(); }));
        // Only this second grab can show the decoded picture.
        return widget.grab().toImage();
    }

    // Clicks in view mode and waits for the job.
    void clickAndWait(ButtonWidget& widget)
    {
        // click returns no job when nothing was queued, for example for empty output, and then
        // there is nothing to wait on.
        const auto job = widget.click();
        if (job) {
            EXPECT_TRUE(test::waitFor(*job));
        }
    }

    // Gathers typed and pasted texts in call order, so checks do not depend on which of the two
    // ways a text went out.
    QStringList sentTexts() const
    {
        QStringList texts;
        for (const auto& call : record->calls) {
            if (call.name == QLatin1String("TypeText") || call.name == QLatin1String("PasteText")) {
                texts.append(call.text);
            }
        }
        return texts;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Declared first, so the clock is pinned before the backend and settings are built.
    test::ScopedTime time;
    std::shared_ptr<InjectionRecord> record;
    SettingsManager settings;
    test::RecordingDesktopOpener opener;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ButtonWidgetTest, ClickSendsTextOpensFilesAndLinks)
{
    const QString existing = writeFile(QStringLiteral("notes.txt"), "x");
    struct Case
    {
        QString output;
        QStringList texts;
        QStringList urls;
        QStringList files;
    };
    // Spaces around a token are trimmed before matching, while text that is only spaces matches
    // nothing and goes out untrimmed.
    const Case cases[] = {
        {QStringLiteral("Hello there"), {QStringLiteral("Hello there")}, {}, {}},
        // Trimmed, only spaces match no token: the untrimmed text goes out.
        {QStringLiteral("   "), {QStringLiteral("   ")}, {}, {}},
        {QStringLiteral("  {{url:example.org/a?b=1}} "),
         {},
         {QStringLiteral("https://example.org/a?b=1")},
         {}},
        {QStringLiteral("{{url:https://example.org}}"), {}, {QStringLiteral("https://example.org")}, {}},
        {QStringLiteral("{{url:mailto:desk@example.org}}"),
         {},
         {QStringLiteral("mailto:desk@example.org")},
         {}},
        {QStringLiteral("{{file:%1}}").arg(existing), {}, {}, {existing}},
        {QStringLiteral("{{file:%1}}").arg(dir.filePath(QStringLiteral("gone.txt"))), {}, {}, {}},
        {QStringLiteral("{{image:%1}}").arg(dir.filePath(QStringLiteral("gone.png"))), {}, {}, {}},
    };
    for (const Case& c : cases) {
        record->clear();
        opener.urls.clear();
        opener.files.clear();
        // A fresh widget per row, so no queued job from an earlier row can block this click.
        auto widget = make({.button = button(c.output)});
        clickAndWait(*widget);
        EXPECT_EQ(sentTexts(), c.texts) << c.output.toStdString();
        QStringList urls;
        for (const QUrl& url : opener.urls) {
            urls.append(url.toString());
        }
        EXPECT_EQ(urls, c.urls) << c.output.toStdString();
        EXPECT_EQ(opener.files, c.files) << c.output.toStdString();
        // A missing image or file sends nothing at all, not even the token as text.
        if (c.texts.isEmpty()) {
            // Filtering names for "Text" catches any TypeText or PasteText call.
            EXPECT_TRUE(record->names().filter(QStringLiteral("Text")).isEmpty()) << c.output.toStdString();
        }
    }
}

// Both absent output and an empty string give no job, and the widget never enters the injecting
// state.
TEST_F(ButtonWidgetTest, EmptyOrAbsentOutputQueuesNothing)
{
    for (const std::optional<QString>& output :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        auto widget = make({.button = button(output)});
        EXPECT_FALSE(widget->click().has_value());
        EXPECT_FALSE(widget->isInjecting());
    }
}

// An image token snapshots the clipboard, puts the file's bytes on it, sends the paste keystroke
// and restores the snapshot, in that order; the MIME type follows the extension, with any letter
// case, and a file without one goes as PNG.
TEST_F(ButtonWidgetTest, ImagePasteKeepsOrderAndSendsPngOrJpegFilesUnchanged)
{
    struct Case
    {
        QString name;
        const char* format;
        QString mime;
    };
    const Case cases[] = {
        {QStringLiteral("scan.png"), "PNG", QStringLiteral("image/png")},
        {QStringLiteral("photo.JPEG"), "JPEG", QStringLiteral("image/jpeg")},
        {QStringLiteral("photo.jpg"), "JPEG", QStringLiteral("image/jpeg")},
        {QStringLiteral("noextension"), "PNG", QStringLiteral("image/png")},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = encoded(c.format);
        const QString path = writeFile(c.name, bytes);
        record->clear();
        time.scheduler.waits.clear();
        auto widget = make({.button = button(QStringLiteral("{{image:%1}}").arg(path))});
        clickAndWait(*widget);
        EXPECT_EQ(record->names(), (QStringList{"SnapshotClipboard", "MarkClipboardWritten",
                                                "SendPasteKeystroke", "RestoreClipboardSnapshot"}))
            << c.name.toStdString();
        // The scheduler records requested delays instead of sleeping: two waits of 150 ms during
        // the paste.
        EXPECT_EQ(time.scheduler.waits, (QList<int>{150, 150})) << c.name.toStdString();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The bytes read back equal the file's, not a re-encoding of a decoded image.
        EXPECT_EQ(data->data(c.mime), bytes) << c.name.toStdString();
        // The entry also carries the KDE password-manager hint set to secret, which clipboard
        // managers can use to skip recording it.
        EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    }
}

// While a button's job is queued, that button refuses further clicks, though other buttons still
// queue theirs; once the job ends, successful or not, it can be clicked again.
TEST_F(ButtonWidgetTest, ButtonIgnoresItsOwnClicksWhileItsJobIsQueued)
{
    // Hold the queue with a job that finishes only when the test says so.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    // The blocker holds the coordinator's queue until the gate finishes, so jobs clicked meanwhile
    // stay pending.
    QFuture<void> blocker = InjectionCoordinator::instance().run([gate] { return gate->future(); });

    int failures = 0;
    auto a = make({.button = button(QStringLiteral("first"), QStringLiteral("a")), .onOutputFailed = [&] {
                       ++failures;
                   }});
    auto b = make({.button = button(QStringLiteral("second"), QStringLiteral("b"))});
    const auto jobA = a->click();
    ASSERT_TRUE(jobA.has_value());
    EXPECT_TRUE(a->isInjecting());
    // The second click on a is refused while its first job waits.
    EXPECT_FALSE(a->click().has_value());
    const auto jobB = b->click();
    ASSERT_TRUE(jobB.has_value());
    // Three pending: the blocker and one job each from a and b; a's refused click added none.
    EXPECT_EQ(InjectionCoordinator::instance().pending(), 3);

    gate->finish();
    ASSERT_TRUE(test::waitFor(*jobA));
    ASSERT_TRUE(test::waitFor(*jobB));
    EXPECT_EQ(sentTexts(), (QStringList{"first", "second"}));
    EXPECT_FALSE(a->isInjecting());
    EXPECT_EQ(failures, 0);
    // Clickable again once its job is done, even after a failure, which the button reports.
    record->succeed = false;
    // With succeed set to false the backend fails the injection; the button reports it once
    // through onOutputFailed and leaves the injecting state.
    const auto again = a->click();
    ASSERT_TRUE(again.has_value());
    ASSERT_TRUE(test::waitFor(*again));
    EXPECT_FALSE(a->isInjecting());
    EXPECT_EQ(failures, 1);
}

// While placing, a click on the button being placed neither queues a job nor ends placing; a mouse
// click on another button ends placing once and sends nothing.
TEST_F(ButtonWidgetTest, ClickWhilePlacingOnlyEndsAnotherButtonsPlacing)
{
    int ended = 0;
    auto placed = make({.button = button(QStringLiteral("x"), QStringLiteral("p")),
                        .isPlacing = true,
                        .activePlacingButtonId = QStringLiteral("p"),
                        .onEndPlacing = [&] {
                            ++ended;
                        }});
    auto other = make({.button = button(QStringLiteral("x"), QStringLiteral("o")),
                       .activePlacingButtonId = QStringLiteral("p"),
                       .onEndPlacing = [&] {
                           ++ended;
                       }});
    EXPECT_FALSE(placed->click().has_value());
    EXPECT_EQ(ended, 0);
    // A real mouse click, where the placed button was tried through click(); only this one calls
    // onEndPlacing.
    test::clickAt(other.get(), QPointF(10, 10));
    EXPECT_EQ(ended, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(record->calls.isEmpty());
}

// With magnification 0.25 a hovered button grows to 1.25 in view mode and stays at 1.0 while
// editing.
TEST_F(ButtonWidgetTest, HoverMagnifiesOnlyInViewMode)
{
    settings.setHoverMagnification(0.25);
    for (bool editing : {false, true}) {
        auto widget = make({.button = button(QStringLiteral("x")), .isEditing = editing});
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(widget.get(), &enter);
        EXPECT_TRUE(widget->isHovered());
        const double expected = editing ? 1.0 : 1.25;
        EXPECT_DOUBLE_EQ(widget->currentScale(), expected) << editing;
        // Scaled about the body's centre, which stays where the record puts it.
        const QRectF scaled(50 - 30 * expected, 50 - 20 * expected, 60 * expected, 40 * expected);
        // The centre is (20 + 60 / 2, 30 + 40 / 2) = (50, 50); at 1.25 the rect is 12.5, 25, 75 x
        // 50 before toAlignedRect rounds it outward.
        EXPECT_EQ(widget->geometry(), scaled.toAlignedRect()) << editing;
    }
}

// Colours are muted to about 0.7 saturation and 0.95 value; in view mode at rest they are also
// lightened, and the vibrant setting shows the colour as given.
TEST_F(ButtonWidgetTest, ColoursAreMutedAndLightenedAtRestOnly)
{
    const PanelButton red(QStringLiteral("r"), QStringLiteral("R"), QStringLiteral("x"), 0, 0, 60, 40,
                          std::nullopt, QStringLiteral("#FF0000"));
    auto view = make({.button = red});
    auto edit = make({.button = red, .isEditing = true});
    // muted is static, so the expected colour is computed without a widget.
    const QColor muted = ButtonWidget::muted(QColor(255, 0, 0));
    EXPECT_NEAR(muted.hsvSaturationF(), 0.7, 0.01);
    EXPECT_NEAR(muted.valueF(), 0.95, 0.01);
    EXPECT_EQ(edit->bodyColor().rgba(), muted.rgba());
    // At rest 18 % of the way to white.
    EXPECT_NEAR(view->bodyColor().greenF(), muted.greenF() + (1 - muted.greenF()) * 0.18, 0.01);
    // Set after the widgets exist; edit's next bodyColor already reflects it.
    settings.setVibrantColours(true);
    EXPECT_EQ(edit->bodyColor().rgba(), QColor(255, 0, 0).rgba());
}

// Moving from rest to edited and selected, the fill, border and size animate from the old look to
// the new over 120 ms, halfway at 60 ms.
TEST_F(ButtonWidgetTest, ColourBorderAndSizeChangesAnimateOver120Ms)
{
    // Animations advance only when advanceBy is called, so the halfway look can be read exactly.
    test::ManualAnimationDriver animations;
    const PanelButton red(QStringLiteral("r"), QStringLiteral("R"), QStringLiteral("x"), 0, 0, 60, 40,
                          std::nullopt, QStringLiteral("#FF0000"));
    auto widget = make({.button = red});
    widget->show();
    const ButtonWidget::Look rest = widget->shownLook();
    EXPECT_EQ(rest.borderWidth, 0);

    // copyWith changes only the width; the rest of the button is kept.
    PanelButton wider = red.copyWith({.width = 100.0});
    widget->setInputs({.button = wider, .isEditing = true, .isSelected = true});
    const ButtonWidget::Look target = widget->targetLook();
    EXPECT_EQ(target.fill.rgba(), ButtonWidget::muted(QColor(255, 0, 0)).rgba());
    EXPECT_EQ(target.border.rgba(), QColor(0xff2196f3).rgba());
    EXPECT_EQ(target.borderWidth, 2);
    // Nothing jumps: the change starts from the old look.
    EXPECT_EQ(widget->shownLook(), rest);

    // Halfway, the width and border are strictly between old and new, and the drawn body uses the
    // animated width.
    animations.advanceBy(60);
    const ButtonWidget::Look half = widget->shownLook();
    EXPECT_GT(half.size.width(), 60);
    EXPECT_LT(half.size.width(), 100);
    EXPECT_GT(half.borderWidth, 0);
    EXPECT_LT(half.borderWidth, 2);
    EXPECT_EQ(widget->shownBody().width(), half.size.width());

    // At 120 ms the shown look equals the target and the body rect has its final width of 100.
    animations.advanceBy(60);
    EXPECT_EQ(widget->shownLook(), target);
    EXPECT_EQ(widget->shownBody(), QRectF(0, 0, 100, 40));
}

// After a resize drag the widget keeps the dragged size, and keeps it when the record catches up
// with the same size.
TEST_F(ButtonWidgetTest, ResizeEndsWithoutSnappingBackToTheOldSize)
{
    test::ManualAnimationDriver animations;
    PanelButton b = button(QStringLiteral("x"));
    std::optional<QRectF> change;
    ButtonWidget::Inputs inputs{.button = b, .isEditing = true, .isSelected = true};
    inputs.onResize = [&](double dx, double dy, double dw, double dh) {
        change = QRectF(dx, dy, dw, dh);
    };
    auto widget = make(inputs);
    widget->show();
    // The bottom-right handle sits on the body's corner, 5 px inside the view's margin.
    test::dragBy(widget.get(), QPointF(65, 45), QPointF(20, 10));
    ASSERT_TRUE(change.has_value());
    // Dragging the corner by (20, 10) makes the 60 x 40 body 80 x 50.
    EXPECT_EQ(widget->shownBody().size(), QSizeF(80, 50));
    inputs.button = b.copyWith({.width = 80.0, .height = 50.0});
    widget->setInputs(inputs);
    // The record now holds the new size too, so nothing moves back.
    EXPECT_EQ(widget->shownBody().size(), QSizeF(80, 50));
}

// A move drag starts once and reports one move carrying the whole displacement.
TEST_F(ButtonWidgetTest, MoveDragReportsTheTotalDisplacementOnce)
{
    int starts = 0;
    QList<QPointF> moves;
    auto widget = make({.button = button(QStringLiteral("x")),
                        .isEditing = true,
                        .onDragStart = [&] { ++starts; },
                        .onMove =
                            [&](QPointF d) {
                                moves.append(d);
                            }});
    // Dragged from (30, 20) by (14, -8); only the total reaches onMove.
    test::dragBy(widget.get(), QPointF(30, 20), QPointF(14, -8));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(moves, (QList<QPointF>{QPointF(14, -8)}));
    // Live values are gone: the view is back on the record.
    EXPECT_EQ(widget->shownBody(), QRectF(20, 30, 60, 40));
}

// Each corner handle changes the edges at its own corner, and shrinking stops at the minimum size
// while the opposite corner stays put.
TEST_F(ButtonWidgetTest, ResizeHandlesFollowTheirCornerAndStopAtTheMinimum)
{
    struct Case
    {
        const char* name;
        QPointF handle; // in body coordinates
        QPointF delta;
        QRectF result; // x, y, w, h changes
    };
    // In the topLeft row the minimum is 20 x 10: 60 - 40 by 40 - 30, with x and y moved 40 and 30
    // so the far corner stays at 20 + 40 + 20 = 80 and 30 + 30 + 10 = 70.
    const Case cases[] = {
        // Past the minimum from the top-left: the bottom-right corner stays put at 80, 70.
        {"topLeft", QPointF(0, 0), QPointF(100, 100), QRectF(40, 30, -40, -30)},
        {"bottomRight", QPointF(60, 40), QPointF(25, 12), QRectF(0, 0, 25, 12)},
        {"bottomLeft", QPointF(0, 40), QPointF(-10, 5), QRectF(-10, 0, 10, 5)},
        {"topRight", QPointF(60, 0), QPointF(10, -20), QRectF(0, -20, 10, 20)},
    };
    for (const Case& c : cases) {
        int starts = 0;
        QList<QRectF> resizes;
        auto widget = make({.button = button(QStringLiteral("x")),
                            .isEditing = true,
                            .isSelected = true,
                            .onResizeStart = [&] { ++starts; },
                            .onResize =
                                [&](double dx, double dy, double dw, double dh) {
                                    resizes.append(QRectF(dx, dy, dw, dh));
                                }});
        // The body lies 5 px inside the view to leave room for the handles.
        EXPECT_EQ(widget->geometry(), QRect(15, 25, 70, 50));
        // Adding (5, 5) turns body coordinates into view coordinates, given the 5 px margin.
        test::dragBy(widget.get(), c.handle + QPointF(5, 5), c.delta);
        EXPECT_EQ(starts, 1) << c.name;
        EXPECT_EQ(resizes, (QList<QRectF>{c.result})) << c.name;
    }
}

// Whether the picture exists is checked only when the image path changes, not on every change of
// inputs.
TEST_F(ButtonWidgetTest, ImageCheckRunsOnlyWhenThePathChanges)
{
    const QString path = dir.filePath(QStringLiteral("later.png"));
    auto widget = make({.button = button(QStringLiteral("x"), QStringLiteral("b1"), path)});
    EXPECT_FALSE(widget->showsImage());
    // The file now exists, but the next inputs keep the same path, so the earlier answer stands.
    writeFile(QStringLiteral("later.png"), encoded("PNG"));
    widget->setInputs({.button = button(QStringLiteral("y"), QStringLiteral("b1"), path)});
    EXPECT_FALSE(widget->showsImage());
    const QString other = writeFile(QStringLiteral("other.png"), encoded("PNG"));
    // A different path triggers a new check, which finds the file.
    widget->setInputs({.button = button(QStringLiteral("y"), QStringLiteral("b1"), other)});
    EXPECT_TRUE(widget->showsImage());
}

// A right click on the widget given onOpenEditor opens the editor; on the one given onContextMenu
// it passes the click's global position; neither sends anything.
TEST_F(ButtonWidgetTest, RightClickOpensEditorInSimpleModeElseTheMenu)
{
    int editors = 0;
    QList<QPoint> menus;
    auto simple = make({.button = button(QStringLiteral("x")), .onOpenEditor = [&] {
                            ++editors;
                        }});
    auto normal = make({.button = button(QStringLiteral("x")), .onContextMenu = [&](QPoint p) {
                            menus.append(p);
                        }});
    test::clickAt(simple.get(), QPointF(10, 10), Qt::RightButton);
    test::clickAt(normal.get(), QPointF(10, 10), Qt::RightButton);
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(menus, (QList<QPoint>{normal->mapToGlobal(QPoint(10, 10))}));
    EXPECT_TRUE(record->calls.isEmpty());
}

// Qt::NoFocus keeps a click from moving the keyboard focus to the widget.
TEST_F(ButtonWidgetTest, NeverTakesTheFocus)
{
    auto widget = make({.button = button(QStringLiteral("x"))});
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
}

// The selected, edited body is painted 5 px inside the view with its fill, a 2 px blue border and
// white-edged corner handles, and a button with a picture draws the picture over its body.
TEST_F(ButtonWidgetTest, PaintsBodySelectionBorderHandlesAndImage)
{
    settings.setVibrantColours(true);
    const PanelButton red(QStringLiteral("r"), QString(), QStringLiteral("x"), 20, 30, 60, 40, std::nullopt,
                          QStringLiteral("#FF0000"));
    auto selected = make({.button = red, .isEditing = true, .isSelected = true});
    const QImage shot = selected->grab().toImage();
    // Body 5 px inside the view: fill, then the 2 px blue border, then a handle on the corner.
    EXPECT_EQ(shot.pixelColor(35, 10).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(shot.pixelColor(35, 6).rgb(), QColor(0x21, 0x96, 0xf3).rgb());
    EXPECT_EQ(shot.pixelColor(5, 5).rgb(), QColor(0x21, 0x96, 0xf3).rgb());
    // The handle's 1 px white border, mid-way along its outer side.
    EXPECT_EQ(shot.pixelColor(0, 5).rgb(), QColor(Qt::white).rgb());

    // An 8 x 8 green picture on a 60 x 40 body, sampled at the body's middle.
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString path = dir.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(green.save(path));
    auto withImage =
        make({.button = PanelButton(QStringLiteral("i"), QStringLiteral("Label"), QStringLiteral("x"), 0, 0,
                                    60, 40, path, QStringLiteral("#FF0000")),
              .isEditing = true});
    const QImage shown = loadedShot(*withImage);
    EXPECT_EQ(shown.pixelColor(30, 20).rgb(), QColor(Qt::green).rgb());
}

namespace {

// A PNG whose header claims width x height pixels, with no picture data behind it: what a
// decompression bomb looks like to a reader that asks for the size first.
QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    // Writes the value most significant byte first, as PNG stores lengths and sizes.
    auto bigEndian = [](quint32 v) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFFu);
        }
        return bytes;
    };
    // Bit-by-bit CRC-32 with the reflected polynomial 0xEDB88320, which PNG uses for the checksum
    // over each chunk's type and data.
    auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : bytes) {
            crc ^= static_cast<quint8>(c);
            for (int k = 0; k < 8; ++k) {
                // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, applying
                // the polynomial without a branch.
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    // The chunk's data is 13 bytes long: two 4-byte sizes and five single bytes after the four
    // type letters.
    const QByteArray ihdr =
        QByteArray("IHDR") + bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Signature, length, chunk and checksum; nothing follows, so a reader that trusts the header
    // learns only the claimed size.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + ihdr + bigEndian(crc32(ihdr));
}

} // namespace

// Twenty buttons showing the same large file share one decode, and the cache keeps a copy near the
// drawn size rather than the file's 1200 x 800.
TEST_F(ButtonWidgetTest, ButtonsShowingOneFileShareOneDecodeAtTheirSize)
{
    QImage large(1200, 800, QImage::Format_RGB32);
    large.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(large.save(path));
    const int decodesBefore = ImageCache::instance().decodeCount();

    // All twenty ask before any decode has ended: they wait for one decode between them.
    std::vector<std::unique_ptr<ButtonWidget>> buttons;
    // Each button grabs as soon as it is made, so all twenty ask before any loadedShot waits for a
    // decode to end.
    for (int i = 0; i < 20; ++i) {
        buttons.push_back(make({.button = PanelButton(QStringLiteral("b%1").arg(i), QStringLiteral("L"),
                                                      QStringLiteral("x"), 0, 0, 60, 40, path)}));
        buttons.back()->grab();
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QImage shown = loadedShot(*buttons[i]);
        EXPECT_EQ(shown.pixelColor(30, 20).rgb(), QColor(Qt::blue).rgb()) << i;
    }
    // One decode for twenty buttons.
    EXPECT_EQ(ImageCache::instance().decodeCount() - decodesBefore, 1);
    // Kept at about the size drawn (hover magnification and pixel ratio included), not 1200 x 800.
    const QImage kept = ImageCache::instance().load(path, QSize(1, 1));
    // A 1 x 1 request is served from the kept copy, no more than 200 wide, with no new decode, as
    // the unchanged count below shows.
    EXPECT_LE(kept.width(), 200);
    EXPECT_EQ(ImageCache::instance().decodeCount() - decodesBefore, 1);
}

// A header that claims 20000 x 20000 pixels and a file that is no picture both end in the
// missing-image look over the body's colour.
TEST_F(ButtonWidgetTest, AnImageThatCannotBeShownHasTheMissingImageLook)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The bomb has a valid header and no picture data; the other file's bytes are plain text.
    const Case cases[] = {
        {"a decompression bomb", pngHeaderClaiming(20000, 20000)},
        {"no picture at all", "not a picture"},
    };
    settings.setVibrantColours(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("%1.png").arg(c.name), c.bytes);
        auto widget =
            make({.button = PanelButton(QStringLiteral("i"), QStringLiteral("Label"), QStringLiteral("x"), 20,
                                        30, 60, 40, path, QStringLiteral("#FF0000")),
                  .isEditing = true});
        // A path is set, so the widget is in picture mode even before the decode fails.
        EXPECT_TRUE(widget->showsImage());
        const QImage shown = loadedShot(*widget);
        // The grey square of the missing-image look, left of its warning sign, over the red body.
        EXPECT_EQ(shown.pixelColor(17, 20).rgb(), QColor(0xE0, 0xE0, 0xE0).rgb());
        EXPECT_EQ(shown.pixelColor(6, 20).rgb(), QColor(255, 0, 0).rgb());
    }
}

// An image much smaller than the button is filtered when scaled up: between a black and a white
// pixel the button shows the greys of a smooth ramp, not two hard halves.
TEST_F(ButtonWidgetTest, ImagesAreScaledSmoothly)
{
    // A 2 x 1 picture, black on the left and white on the right, stretched across an 80 x 40 body.
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixel(0, 0, qRgb(0, 0, 0));
    halves.setPixel(1, 0, qRgb(255, 255, 255));
    const QString path = dir.filePath(QStringLiteral("halves.png"));
    ASSERT_TRUE(halves.save(path));
    auto widget = make({.button = PanelButton(QStringLiteral("i"), QString(), QStringLiteral("x"), 0, 0, 80,
                                              40, path, QStringLiteral("#FF0000"))});
    const QImage shown = loadedShot(*widget);
    // The body is the view less its 5 px margin on each side.
    const QRect body = widget->rect().adjusted(5, 5, -5, -5);
    const int y = body.center().y();
    int greys = 0;
    int previous = -1;
    // Samples skip 4 px at each end; levels must never fall from left to right, and grey levels
    // between 40 and 215 count as the ramp.
    for (int x = body.left() + 4; x <= body.right() - 4; ++x) {
        const int level = qGray(shown.pixel(x, y));
        EXPECT_GE(level, previous) << "x " << x;
        previous = level;
        greys += level > 40 && level < 215 ? 1 : 0;
    }
    // At least 10 grey columns, where scaling without filtering would give almost none.
    EXPECT_GE(greys, 10);
}

// A large photo is decoded on a worker: the first frame shows the body's colour alone (no label, no
// missing-image look) and the picture fills in when it arrives. An answer for a path the button no
// longer shows, or for a button that is gone, changes nothing.
TEST_F(ButtonWidgetTest, ImagesArriveFromAWorkerAfterTheFirstFrame)
{
    // Vibrant colours make the body exactly red, so the first frame can be compared with pure red.
    settings.setVibrantColours(true);
    auto picture = [&](const QString& name, Qt::GlobalColor colour) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString green = picture(QStringLiteral("worker-green.png"), Qt::green);
    const QString blue = picture(QStringLiteral("worker-blue.png"), Qt::blue);
    // An empty cache makes the first grab start a decode instead of finding a picture.
    ImageCache::instance().clear();
    auto withPath = [](const QString& path) {
        return ButtonWidget::Inputs{.button = PanelButton(QStringLiteral("i"), QStringLiteral("Label"),
                                                          QStringLiteral("x"), 0, 0, 60, 40, path,
                                                          QStringLiteral("#FF0000")),
                                    .isEditing = true};
    };

    // 1600 x 1200 pictures, large enough that the decode is still pending at the first grab.
    auto widget = make(withPath(green));
    // The first frame is all body colour: no label and no missing-image square while the picture
    // is pending.
    const QImage first = widget->grab().toImage();
    ASSERT_TRUE(widget->isImagePending());
    // The whole body in its colour: no label drawn over it, no grey square of a missing image.
    for (const QPoint p : {QPoint(30, 20), QPoint(17, 20), QPoint(10, 10), QPoint(50, 30)}) {
        EXPECT_EQ(first.pixelColor(p).rgb(), QColor(255, 0, 0).rgb()) << p.x() << "," << p.y();
    }
    EXPECT_EQ(loadedShot(*widget).pixelColor(30, 20).rgb(), QColor(Qt::green).rgb());

    // The path changes while the first decode runs: the late green answer is dropped.
    ImageCache::instance().clear();
    // The grab starts the green decode; the new inputs switch to blue before it ends.
    auto switched = make(withPath(green));
    switched->grab();
    switched->setInputs(withPath(blue));
    EXPECT_EQ(loadedShot(*switched).pixelColor(30, 20).rgb(), QColor(Qt::blue).rgb());
    // Waiting for every worker and then running the event loop delivers the late green answer,
    // which must leave the blue picture in place.
    ImageCache::instance().waitForWorkers();
    QCoreApplication::processEvents();
    EXPECT_EQ(switched->grab().toImage().pixelColor(30, 20).rgb(), QColor(Qt::blue).rgb());

    // A button deleted while its picture decodes is not called back.
    ImageCache::instance().clear();
    // The widget is destroyed right after its grab starts a decode.
    auto gone = make(withPath(blue));
    gone->grab();
    // No assertion follows: delivering the late answer after the reset, with no widget left to
    // call, is the check.
    gone.reset();
    ImageCache::instance().waitForWorkers();
    QCoreApplication::processEvents();
}

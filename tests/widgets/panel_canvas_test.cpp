/*
 * Checks the panel canvas that lays out a panel's buttons, through both the store and real Qt
 * input events. Each test calls open() to write three buttons to the panels file, load a
 * CanvasStore and build a PanelCanvas over it. The canvas hooks are replaced by lambdas that only
 * record their arguments. Tests then drive mouse, drag and drop events and check three things: the
 * store's state, the canvas views, and those recorded hook calls. The injection record from
 * RecordingInjectionBackend shows whether any button output was sent.
 */
#include "ui/widgets/panel_canvas.h"

#include "models/button_template.h"
#include "platform/fake/recording_injection_backend.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/preference_store.h"
#include "stores/settings_manager.h"
#include "ui/widgets/button_widget.h"

#include "unit/panels_store_fixture.h"
#include "widgets/widget_events.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace qb;
using namespace qb::test;

namespace {

// The store with placing open to tests, which have no placing operation to start it with.
class CanvasStore final : public PanelsStore
{
public:
    using PanelsStore::PanelsStore;
    // Clearable wraps the id so that a nullopt clears placingButtonId in copyWith rather than
    // leaving the old value, which is how endPlacing below ends a placing.
    void setPlacing(const std::optional<QString>& id)
    {
        setState(state().copyWith({.placingButtonId = Clearable<QString>(id)}));
    }
};

class PanelCanvasTest : public PanelsStoreTest
{
protected:
    PanelCanvasTest() : record(RecordingInjectionBackend::install()), settingsManager(nullptr) {}
    ~PanelCanvasTest() override
    {
        // The canvas was built over *panels and keeps using it, so it has to be destroyed before
        // the store.
        canvas.reset();
        panels.reset();
    }

    // A, B and C side by side on one panel; the canvas shows them.
    void open(bool editing)
    {
        // Button a spans x 20–80 and y 20–50, and b spans x 100–160 on the same band. Button c
        // sits far below at y 300, so drags and marquees near the top never reach it.
        writePanelsFile(
            {panel(QStringLiteral("P"), {PanelButton(QStringLiteral("a"), "A", "a", 20, 20, 60, 30),
                                         PanelButton(QStringLiteral("b"), "B", "b", 100, 20, 60, 30),
                                         PanelButton(QStringLiteral("c"), "C", "c", 20, 300, 60, 30)})});
        panels = std::make_unique<CanvasStore>(collaborators());
        // The canvas is only built once the load has finished, so its first layout already shows
        // the file's buttons.
        ASSERT_TRUE(waitFor(panels->loading()));
        if (editing) {
            panels->beginEditing();
        }
        canvas = std::make_unique<PanelCanvas>(
            *panels, settingsManager,
            ButtonServices{.output = OutputService::instance(), .images = ImageCache::instance()});
        // 400 by 700 leaves room around the 360 by 640 area, and the first test uses that spare
        // room to check the centring.
        canvas->resize(400, 700);
        PanelCanvas::Hooks hooks;
        hooks.openMenu = [this](const std::optional<QString>& id, QPointF pos) {
            menus.append({id, pos});
        };
        hooks.openEditor = [this](const QString& id) {
            editors.append(id);
        };
        hooks.endPlacing = [this] {
            ++endPlacings;
            // Besides counting, this clears the store's placing id so the canvas sees the placing
            // end, just as a click elsewhere would leave it.
            panels->setPlacing(std::nullopt);
        };
        hooks.finishPlacingDrag = [this](const QString& id, QPointF pos) {
            placingDrops.append({id, pos});
        };
        canvas->setHooks(hooks);
    }

    // Returns the button as the store currently displays it, or null when it is not displayed.
    const PanelButton* shown(const QString& id) const
    {
        // All calls share one static copy, so a pointer from an earlier call shows the latest
        // match, not the button it was taken for.
        static PanelButton found(QStringLiteral("none"), "", std::nullopt, 0, 0, 0, 0);
        for (const PanelButton& b : panels->state().displayButtons()) {
            if (b.id() == id) {
                found = b;
                return &found;
            }
        }
        return nullptr;
    }

    // Sends a drag-enter and then, only if that was accepted, a drop to the canvas area, returning
    // whether the drop was accepted.
    bool sendDrop(const QString& text, QPointF pos, bool* entered = nullptr,
                  std::optional<QPointF> grabOffset = std::nullopt)
    {
        QMimeData data;
        data.setText(text);
        if (grabOffset) {
            // The grab offset travels in its own MIME format, so a drop without one falls back to
            // the canvas's default placement.
            data.setData(PanelCanvas::kGrabOffsetFormat, PanelCanvas::grabOffsetData(*grabOffset));
        }
        QWidget* area = canvas->area();
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        // entered is read at enter time, before the drop, because the hover state is expected to
        // clear again once the drop is handled.
        if (entered) {
            *entered = enter.isAccepted() && canvas->isTemplateHovering();
        }
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        return drop.isAccepted();
    }

    std::shared_ptr<InjectionRecord> record;
    SettingsManager settingsManager;
    std::unique_ptr<CanvasStore> panels;
    std::unique_ptr<PanelCanvas> canvas;
    QList<QPair<std::optional<QString>, QPointF>> menus;
    QStringList editors;
    int endPlacings = 0;
    QList<QPair<QString, QPointF>> placingDrops;
};

} // namespace

TEST_F(PanelCanvasTest, ShowsOneButtonPerDisplayedButtonWithItsInputs)
{
    open(true);
    panels->selectButton(QStringLiteral("b"));
    EXPECT_EQ(canvas->stackingOrder(), (QStringList{"a", "b", "c"}));
    ButtonWidget* b = canvas->buttonWidget(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->inputs().isEditing);
    EXPECT_TRUE(b->inputs().isSelected);
    EXPECT_FALSE(canvas->buttonWidget(QStringLiteral("a"))->inputs().isSelected);
    EXPECT_EQ(b->parentWidget(), canvas->area());
    // (400 − 360) / 2 = 20 and (700 − 640) / 2 = 30 give the centred position checked below.
    EXPECT_EQ(canvas->area()->size(), QSize(360, 640));
    // The area is centred in the space given.
    canvas->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->area()->pos(), QPoint(20, 30));
    // The same view survives a rebuild, so a running job keeps its button blocked.
    panels->clearSelection();
    // clearSelection rebuilds the inputs, and the pointer comparison proves the widget for b was
    // reused rather than recreated.
    EXPECT_EQ(canvas->buttonWidget(QStringLiteral("b")), b);
}

TEST_F(PanelCanvasTest, DraggingAButtonMovesItSnappedAsOneUndoStep)
{
    open(true);
    const qsizetype undoBefore = panels->state().undoStack.size();
    ButtonWidget* a = canvas->buttonWidget(QStringLiteral("a"));
    dragBy(a, QPointF(10, 10), QPointF(15, 24));
    ASSERT_NE(shown(QStringLiteral("a")), nullptr);
    // Taking (15, 24) as the move, the raw corner (20 + 15, 20 + 24) = (35, 44) is expected to
    // land on the snapped (40, 40).
    EXPECT_EQ(QPointF(shown("a")->x(), shown("a")->y()), QPointF(40, 40));
    EXPECT_EQ(panels->state().undoStack.size(), undoBefore + 1);
    // Far past the edge: kept where it can still be reached.
    dragBy(canvas->buttonWidget(QStringLiteral("a")), QPointF(10, 10), QPointF(900, 900));
    // The clamp keeps the whole button inside the area: 360 − 60 = 300 and 640 − 30 = 610.
    EXPECT_EQ(QPointF(shown("a")->x(), shown("a")->y()), QPointF(300, 610));
}

TEST_F(PanelCanvasTest, ResizeHandleDragResizesWithinTheCanvas)
{
    open(true);
    panels->selectButton(QStringLiteral("b"));
    ButtonWidget* b = canvas->buttonWidget(QStringLiteral("b"));
    // The bottom-right handle, at the body's corner 5 px inside the view.
    dragBy(b, QPointF(5 + 60, 5 + 30), QPointF(500, 14));
    const PanelButton* r = shown(QStringLiteral("b"));
    ASSERT_NE(r, nullptr);
    // The width is limited by the area's right edge, 360 − 100 = 260. The height grows from 30 by
    // 14 to 44 and is expected on the snapped 40.
    EXPECT_EQ(QRectF(r->x(), r->y(), r->width(), r->height()), QRectF(100, 20, 260, 40));
}

TEST_F(PanelCanvasTest, ClickOnEmptyCanvasClearsSelectionOnlyInEditMode)
{
    open(true);
    panels->selectButton(QStringLiteral("a"));
    clickAt(canvas->area(), QPointF(300, 500));
    EXPECT_TRUE(panels->state().selection.isEmpty());
    panels->endEditing();
    clickAt(canvas->area(), QPointF(300, 500));
    EXPECT_EQ(endPlacings, 0);
    // In view mode the empty click neither ends a placing nor sends any button output.
    EXPECT_TRUE(record->calls.isEmpty());
}

TEST_F(PanelCanvasTest, MarqueeSelectsTheSameButtonsInEitherDirection)
{
    open(true);
    // The second drag runs from bottom right to top left, and the marquee is expected to come out
    // normalised to the same rectangle.
    const QPair<QPointF, QPointF> drags[] = {{{10, 10}, {110, 40}}, {{110, 40}, {10, 10}}};
    for (const auto& [from, to] : drags) {
        panels->clearSelection();
        QWidget* area = canvas->area();
        const QPointF start = area->mapToGlobal(from);
        sendMouse(area, QEvent::MouseButtonPress, start);
        sendMouse(area, QEvent::MouseMove, area->mapToGlobal(to));
        ASSERT_TRUE(canvas->marquee().has_value());
        EXPECT_EQ(*canvas->marquee(), QRectF(QPointF(10, 10), QPointF(110, 40)));
        sendMouse(area, QEvent::MouseButtonRelease, area->mapToGlobal(to));
        EXPECT_FALSE(canvas->marquee().has_value());
        // The marquee reaches only y 40 while a and b extend to y 50, so buttons that merely
        // overlap it are selected. It reaches x 110, which is inside b's x 100–160.
        EXPECT_EQ(panels->state().selection, (QStringList{"a", "b"}));
    }
}

TEST_F(PanelCanvasTest, TemplateDropAddsTheButtonAtTheDropPoint)
{
    open(true);
    const ButtonTemplate tpl(QStringLiteral("Dropped"), QStringLiteral("dropped text"), QString(), QString(),
                             50, 20, QStringLiteral("#FF0000"));
    bool tinted = false;
    // Dropped at (355, 5), a 100-wide button would pass the area's right edge. The expected rect
    // therefore starts at x 260, flush with the edge, and at y 0.
    EXPECT_TRUE(sendDrop(tpl.toDragData(100, 40), QPointF(355, 5), &tinted));
    EXPECT_TRUE(tinted);
    EXPECT_FALSE(canvas->isTemplateHovering());
    const PanelButton& added = panels->state().workingButtons.last();
    EXPECT_EQ(added.label(), QStringLiteral("Dropped"));
    EXPECT_EQ(added.output(), QStringLiteral("dropped text"));
    EXPECT_EQ(added.colorHex(), QStringLiteral("#FF0000"));
    EXPECT_EQ(QRectF(added.x(), added.y(), added.width(), added.height()), QRectF(260, 0, 100, 40));
    EXPECT_EQ(panels->state().selection, QStringList{added.id()});
    EXPECT_NE(canvas->buttonWidget(added.id()), nullptr);

    // A chip grabbed 30 px right of and 10 px below its corner: the drop counts from the corner.
    EXPECT_TRUE(sendDrop(tpl.toDragData(60, 30), QPointF(134, 226), nullptr, QPointF(30, 10)));
    const PanelButton& grabbed = panels->state().workingButtons.last();
    EXPECT_EQ(QPointF(grabbed.x(), grabbed.y()), QPointF(70, 200));

    // Refused: no "||", or data we cannot read (accepted but ignored), or view mode.
    const qsizetype count = panels->state().workingButtons.size();
    EXPECT_FALSE(sendDrop(QStringLiteral("plain text"), QPointF(50, 50), &tinted));
    EXPECT_FALSE(tinted);
    // Text containing "||" passes the drag-enter test, but unparsable data must add no button; the
    // result is not asserted because the drop may still be accepted.
    sendDrop(QStringLiteral("not json||1||2"), QPointF(50, 50));
    EXPECT_EQ(panels->state().workingButtons.size(), count);
    panels->endEditing();
    EXPECT_FALSE(sendDrop(tpl.toDragData(100, 40), QPointF(50, 50), &tinted));
    EXPECT_FALSE(tinted);
}

TEST_F(PanelCanvasTest, RightClicksOpenTheMenuOrTheEditor)
{
    open(false);
    clickAt(canvas->area(), QPointF(300, 500), Qt::RightButton);
    clickAt(canvas->buttonWidget(QStringLiteral("a")), QPointF(10, 10), Qt::RightButton);
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0].first, std::nullopt);
    EXPECT_EQ(menus[0].second, QPointF(300, 500));
    EXPECT_EQ(menus[1].first, QStringLiteral("a"));
    // Menu positions are in area coordinates: a's corner (20, 20) plus the click point (10, 10)
    // inside it gives (30, 30).
    EXPECT_EQ(menus[1].second, QPointF(30, 30));

    settingsManager.setSimpleMode(true);
    clickAt(canvas->area(), QPointF(300, 500), Qt::RightButton);
    clickAt(canvas->buttonWidget(QStringLiteral("a")), QPointF(10, 10), Qt::RightButton);
    // In simple mode neither right click opens a menu; only the click on a button opens its
    // editor.
    EXPECT_EQ(menus.size(), 2);
    EXPECT_EQ(editors, QStringList{"a"});
}

TEST_F(PanelCanvasTest, PlacedButtonIsOnTopFollowsADragAndEndsOnAClickElsewhere)
{
    open(false);
    panels->setPlacing(QStringLiteral("a"));
    // The button being placed is raised above the others, so it moves from first to last in the
    // stacking order.
    EXPECT_EQ(canvas->stackingOrder(), (QStringList{"b", "c", "a"}));
    ButtonWidget* a = canvas->buttonWidget(QStringLiteral("a"));
    EXPECT_TRUE(a->inputs().isPlacing);
    dragBy(a, QPointF(20, 15), QPointF(33, 47));
    // The drop point is the grab point plus the move: (20 + 33, 15 + 47) = (53, 67). The drag
    // reports this point without ending the placing.
    EXPECT_EQ(placingDrops, (QList<QPair<QString, QPointF>>{{"a", QPointF(53, 67)}}));
    EXPECT_EQ(endPlacings, 0);

    // A click on another button only ends the placing.
    clickAt(canvas->buttonWidget(QStringLiteral("b")), QPointF(10, 10));
    EXPECT_EQ(endPlacings, 1);
    QCoreApplication::processEvents();
    // Events are processed first so that any deferred output from b would show up in the record;
    // none may.
    EXPECT_TRUE(record->calls.isEmpty());
    // And a click on the empty canvas.
    panels->setPlacing(QStringLiteral("a"));
    clickAt(canvas->area(), QPointF(300, 500));
    EXPECT_EQ(endPlacings, 2);
}

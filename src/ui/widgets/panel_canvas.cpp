/*
 * Shows the panel store's display buttons as ButtonWidget children of a fixed-size inner Area,
 * centred in this widget, and turns gestures on that Area into store calls. rebuild runs on
 * construction, on each panel-store change, on a change of the simple-mode setting and on
 * setHooks. It reuses widgets by button id, so a button keeps its widget across rebuilds. Area
 * forwards presses, drags and template drops to PanelCanvas's private methods as its friend, while
 * the marquee and hover state live in PanelCanvas and are painted by the Overlay, which each
 * rebuild raises back above the buttons.
 */
#include "ui/widgets/panel_canvas.h"

#include "models/button_template.h"
#include "models/canvas_geometry.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/button_widget.h"
#include "ui/widgets/canvas_grid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Draws what lies above the buttons: the marquee and the template-drop tint. Lets the pointer through.
class Overlay : public QWidget
{
public:
    // The paint callback is called on every paint of the overlay with a painter already open on
    // it, so the drawing itself lives in Area::paintOverlay.
    Overlay(std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        // The overlay covers the whole area, so without this every press would land on it instead
        // of on the buttons and the Area below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

} // namespace

// The 360 x 640 surface: grid below, buttons as children, overlay on top; gestures on empty canvas.
class PanelCanvas::Area : public QWidget
{
public:
    explicit Area(PanelCanvas& canvas) : QWidget(&canvas), m_canvas(canvas)
    {
        setFixedSize(CanvasGeometry::size());
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(true);
        m_overlay = new Overlay([this](QPainter& p) { paintOverlay(p); }, this);
        // Set once: Area has a fixed size, so the overlay never has to follow a resize.
        m_overlay->setGeometry(rect());
    }

    void raiseOverlay() { m_overlay->raise(); }
    void updateOverlay() { m_overlay->update(); }
    void setGridOpacity(double opacity)
    {
        // rebuild calls this on every store change; comparing first avoids repainting the grid
        // when the opacity is unchanged.
        if (opacity != m_gridOpacity) {
            m_gridOpacity = opacity;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_grid.paint(p, themeColor(ColorRole::surface),
                     withAlpha(themeColor(ColorRole::canvasGrid), m_gridOpacity));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only a left press starts a click or drag; accepting every press keeps it from travelling
        // on to the PanelCanvas parent.
        if (event->button() == Qt::LeftButton) {
            m_press = event->position();
            m_dragging = false;
        }
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_press) {
            return;
        }
        const QPointF pos = event->position();
        if (!m_dragging) {
            // Until the pointer has moved the start-drag distance, measured as a Manhattan length,
            // the gesture still counts as a click; with a distance of 10, a move of (4, 5) totals
            // 9 and stays a click.
            if ((pos - *m_press).manhattanLength() < QApplication::startDragDistance()) {
                return;
            }
            m_dragging = true;
            // Outside edit mode the drag is still tracked, but no marquee starts, so the release
            // neither selects nor counts as a click.
            if (m_canvas.m_panels.state().isEditing) {
                m_canvas.setMarquee(*m_press, *m_press);
            }
        }
        if (m_canvas.m_marqueeStart) {
            // The start stays at the press point and the end follows the pointer.
            m_canvas.setMarquee(m_canvas.m_marqueeStart, pos);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A right-button release goes straight to the empty-canvas menu, whatever the left-button
        // state.
        if (event->button() == Qt::RightButton) {
            m_canvas.areaRightClicked(event->position());
            return;
        }
        if (event->button() != Qt::LeftButton || !m_press) {
            return;
        }
        m_press.reset();
        // Reads and clears the drag flag in one step, so the next press starts fresh; a drag
        // finishes the marquee, a still press is a click on empty canvas.
        if (std::exchange(m_dragging, false)) {
            m_canvas.finishMarquee();
        } else {
            m_canvas.areaClicked();
        }
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Ignoring the enter means this widget gets no move or drop events for that drag, so the
        // check on entry guards the whole drag.
        if (event->mimeData()->hasText() && m_canvas.acceptsDrag(event->mimeData()->text())) {
            m_canvas.setTemplateHover(true);
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    // The payload was checked on entry; moves only keep accepting.
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }

    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        m_canvas.setTemplateHover(false);
        event->accept();
    }

    void dropEvent(QDropEvent* event) override
    {
        m_canvas.setTemplateHover(false);
        // Checked again because edit mode can end while a drag is still over the canvas.
        if (!event->mimeData()->hasText() || !m_canvas.acceptsDrag(event->mimeData()->text())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // The drop point less the grab offset is the chip's top-left in canvas coordinates:
        // dropped at (100, 200) after grabbing at (30, 10) gives (70, 190); without an offset the
        // pointer itself is the top-left.
        m_canvas.dropTemplate(event->mimeData()->text(),
                              event->position() - PanelCanvas::grabOffset(event->mimeData()));
    }

private:
    void paintOverlay(QPainter& p)
    {
        if (const auto rect = m_canvas.marquee()) {
            p.fillRect(*rect, themeColor(ColorRole::marqueeFill));
            p.setPen(QPen(themeColor(ColorRole::selection), 1));
            // Inset by half a pixel so the 1-pixel pen falls on pixel centres inside the filled
            // rectangle rather than blurring across its edge.
            p.drawRect(rect->adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (m_canvas.m_templateHover) {
            p.fillRect(rect(), themeColor(ColorRole::templateDropTint));
        }
    }

    PanelCanvas& m_canvas;
    Overlay* m_overlay = nullptr;
    // Matches the opacity rebuild sets outside edit mode.
    double m_gridOpacity = 0.1;
    CanvasGrid m_grid;
    std::optional<QPointF> m_press;
    bool m_dragging = false;
};

PanelCanvas::PanelCanvas(PanelsStore& panels, SettingsManager& settings, ButtonServices buttons,
                         QWidget* parent)
    : QWidget(parent), m_panels(panels), m_settings(settings), m_buttonServices(buttons)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    // Area is created before the store and settings are watched and before the first rebuild, all
    // of which use m_area.
    m_area = new Area(*this);
    m_panels.watch(this, [this](const PanelsState&) { rebuild(); });
    // Only the simple-mode value is selected, so other setting changes do not rebuild the buttons.
    m_settings.select(
        this, [](const SettingsState& s) { return s.simpleMode; }, [this](bool) { rebuild(); });
    rebuild();
}

PanelCanvas::~PanelCanvas() = default;

void PanelCanvas::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
    rebuild();
}

QSize PanelCanvas::sizeHint() const
{
    return CanvasGeometry::size();
}

QSize PanelCanvas::minimumSizeHint() const
{
    return sizeHint();
}

QWidget* PanelCanvas::area() const
{
    return m_area;
}

ButtonWidget* PanelCanvas::buttonWidget(const QString& buttonId) const
{
    return m_buttons.value(buttonId);
}

QStringList PanelCanvas::stackingOrder() const
{
    return m_order;
}

std::optional<QRectF> PanelCanvas::marquee() const
{
    if (!m_marqueeStart || !m_marqueeEnd) {
        return std::nullopt;
    }
    return QRectF(*m_marqueeStart, *m_marqueeEnd).normalized();
}

QPointF PanelCanvas::toCanvas(const QPointF& windowPos) const
{
    // Before the widget has a window, or while the area is hidden, the mapping would be
    // meaningless, so (0, 0) is returned.
    if (!window() || !m_area->isVisible()) {
        return QPointF(0, 0);
    }
    return m_area->mapFrom(window(), windowPos);
}

void PanelCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centres the area and clamps at 0: a width of 500 puts a 360-wide area at x 70, while a width
    // of 300 keeps it at 0 instead of -30, so its left edge stays reachable.
    m_area->move(std::max(0, (width() - m_area->width()) / 2),
                 std::max(0, (height() - m_area->height()) / 2));
}

void PanelCanvas::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), themeColor(ColorRole::surface));
}

QByteArray PanelCanvas::grabOffsetData(QPointF offset)
{
    // An offset of (12.5, 4) becomes "12.5,4", the form grabOffset parses back.
    return QByteArray::number(offset.x()) + ',' + QByteArray::number(offset.y());
}

QPointF PanelCanvas::grabOffset(const QMimeData* data)
{
    const QList<QByteArray> parts = data->data(kGrabOffsetFormat).split(',');
    // Anything other than exactly two comma-separated parts, absent data included, yields (0, 0).
    if (parts.size() != 2) {
        return {};
    }
    bool okX = false;
    bool okY = false;
    const double x = parts[0].toDouble(&okX);
    const double y = parts[1].toDouble(&okY);
    // A number that fails to parse, or parses to infinity or NaN, also yields (0, 0), so a bad
    // payload can never place a button off any real position.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) {
        return {};
    }
    return QPointF(x, y);
}

ButtonWidget::Inputs PanelCanvas::buttonInputs(const PanelButton& button, const PanelsState& state,
                                               bool simple)
{
    // Each callback captures the id, not the button, so it acts on the store as it stands when
    // invoked; hooks are read from m_hooks at call time, so an unset hook is a no-op.
    const QString& id = button.id();
    const bool editing = state.isEditing;
    const std::optional<QString> placing = state.activePlacingButtonId();
    ButtonWidget::Inputs in{.button = button};
    in.isEditing = editing;
    in.isSelected = state.selection.contains(id);
    in.isPlacing = placing == id;
    in.activePlacingButtonId = placing;
    in.onSelect = [this, id] {
        m_panels.selectButton(id);
    };
    if (editing) {
        // Move and resize handlers exist only in edit mode; their start callbacks record one undo
        // step before the stream of onMove or onResize updates.
        in.onDragStart = [this] {
            m_panels.recordUndo();
        };
        in.onResizeStart = [this] {
            m_panels.recordUndo();
        };
        in.onMove = [this, id](QPointF delta) {
            moveButton(id, delta);
        };
        in.onResize = [this, id](double dx, double dy, double dw, double dh) {
            resizeButton(id, dx, dy, dw, dh);
        };
    }
    in.onPlacingDrop = [this, id](QPointF pos) {
        if (m_hooks.finishPlacingDrag) {
            m_hooks.finishPlacingDrag(id, pos);
        }
    };
    in.onEndPlacing = [this] {
        if (m_hooks.endPlacing) {
            m_hooks.endPlacing();
        }
    };
    in.onOutputFailed = [this] {
        if (m_hooks.outputFailed) {
            m_hooks.outputFailed();
        }
    };
    // Simple mode opens the editor instead of the context menu; the menu's position is mapped from
    // global to area coordinates.
    if (simple) {
        in.onOpenEditor = [this, id] {
            if (m_hooks.openEditor) {
                m_hooks.openEditor(id);
            }
        };
    } else {
        in.onContextMenu = [this, id](QPoint global) {
            if (m_hooks.openMenu) {
                m_hooks.openMenu(id, m_area->mapFromGlobal(QPointF(global)));
            }
        };
    }
    return in;
}

void PanelCanvas::rebuild()
{
    const PanelsState& state = m_panels.state();
    const bool editing = state.isEditing;
    const bool simple = m_settings.state().simpleMode;
    const std::optional<QString> placing = state.activePlacingButtonId();
    m_area->setGridOpacity(editing ? 0.2 : 0.1);

    // Widgets are raised in list order, so moving the placing button to the end puts it last and
    // therefore on top.
    QList<PanelButton> buttons = state.displayButtons();
    // The button being placed is drawn above all others.
    if (placing) {
        auto it = std::find_if(buttons.begin(), buttons.end(),
                               [&](const PanelButton& b) { return b.id() == *placing; });
        if (it != buttons.end()) {
            PanelButton placed = *it;
            buttons.erase(it);
            buttons.append(placed);
        }
    }

    // take removes each reused widget from m_buttons, so whatever is left there after the loop
    // belongs to buttons no longer shown.
    QHash<QString, ButtonWidget*> kept;
    const QStringList previousOrder = std::exchange(m_order, {});
    QList<ButtonWidget*> stacked;
    stacked.reserve(buttons.size());
    for (const PanelButton& button : buttons) {
        const QString id = button.id();
        ButtonWidget::Inputs in = buttonInputs(button, state, simple);
        ButtonWidget* widget = m_buttons.take(id);
        if (widget) {
            widget->setInputs(std::move(in));
        } else {
            widget = new ButtonWidget(std::move(in), m_settings, m_buttonServices, m_area);
            // Children created after their parent is visible stay hidden until shown.
            widget->show();
        }
        stacked.append(widget);
        kept.insert(id, widget);
        m_order.append(id);
    }
    // Restacked only when the order changed: each raise moves the widget in its parent's list and
    // marks its area for repainting, which on a panel of thousands held every rebuild.
    if (m_order != previousOrder) {
        // Raising each in list order leaves the last one topmost, matching m_order from bottom to
        // top.
        for (ButtonWidget* widget : std::as_const(stacked)) {
            widget->raise();
        }
    }
    // Buttons no longer shown; deleteLater, as one of them may be delivering the event behind this.
    for (ButtonWidget* gone : std::as_const(m_buttons)) {
        gone->hide();
        gone->deleteLater();
    }
    m_buttons = kept;
    // Newly created buttons stack above earlier children, so the overlay is raised again to stay
    // on top.
    m_area->raiseOverlay();
    m_area->updateOverlay();
}

void PanelCanvas::moveButton(const QString& buttonId, QPointF delta)
{
    // Looks the button up by id among the display buttons; an unknown id does nothing. Each update
    // changes the store, which calls rebuild through the watch.
    for (const PanelButton& b : m_panels.state().displayButtons()) {
        if (b.id() == buttonId) {
            const QPointF pos = CanvasGeometry::movedPosition(b, delta);
            m_panels.updateButton(buttonId, b.copyWith({.x = pos.x(), .y = pos.y()}));
            return;
        }
    }
}

void PanelCanvas::resizeButton(const QString& buttonId, double dx, double dy, double dw, double dh)
{
    for (const PanelButton& b : m_panels.state().displayButtons()) {
        if (b.id() == buttonId) {
            const QRectF g = CanvasGeometry::resizedGeometry(b, dx, dy, dw, dh);
            m_panels.updateButton(
                buttonId, b.copyWith({.x = g.x(), .y = g.y(), .width = g.width(), .height = g.height()}));
            return;
        }
    }
}

bool PanelCanvas::acceptsDrag(const QString& text) const
{
    // Only in edit mode, and only text containing "||"; other drag text is refused before any
    // parsing.
    return m_panels.state().isEditing && text.contains(QLatin1String("||"));
}

void PanelCanvas::setTemplateHover(bool on)
{
    if (m_templateHover != on) {
        m_templateHover = on;
        m_area->updateOverlay();
    }
}

void PanelCanvas::dropTemplate(const QString& text, QPointF canvasPos)
{
    const auto dropped = ButtonTemplate::fromDragData(text);
    // Text that fromDragData cannot parse is dropped silently.
    if (!dropped) {
        return;
    }
    // CanvasGeometry turns the drop point and the template's size into the new button's position.
    const QPointF pos = CanvasGeometry::templateDropPosition(canvasPos, dropped->width, dropped->height);
    const ButtonTemplate& t = dropped->button;
    m_panels.addButtonFromTemplate(t.label(), t.output(), t.colorHex(), t.textColorHex(), pos.x(), pos.y(),
                                   dropped->width, dropped->height);
}

void PanelCanvas::areaClicked()
{
    const PanelsState& state = m_panels.state();
    // In edit mode a click on empty canvas clears the selection; otherwise it ends placing, but
    // only while a button is being placed and the hook is set.
    if (state.isEditing) {
        m_panels.clearSelection();
    } else if (state.activePlacingButtonId() && m_hooks.endPlacing) {
        m_hooks.endPlacing();
    }
}

void PanelCanvas::areaRightClicked(QPointF canvasPos)
{
    // The empty-canvas menu, with no button id, exists only outside simple mode.
    if (!m_settings.state().simpleMode && m_hooks.openMenu) {
        m_hooks.openMenu(std::nullopt, canvasPos);
    }
}

void PanelCanvas::setMarquee(std::optional<QPointF> start, std::optional<QPointF> end)
{
    // Both ends are set together and the overlay repainted; passing nullopt for both clears the
    // marquee.
    m_marqueeStart = start;
    m_marqueeEnd = end;
    m_area->updateOverlay();
}

void PanelCanvas::finishMarquee()
{
    // The rectangle is read before clearing so the overlay stops drawing it before the selection
    // changes the store; a drag outside edit mode never set a marquee, so nothing is selected.
    const auto rect = marquee();
    setMarquee(std::nullopt, std::nullopt);
    if (rect) {
        m_panels.selectButtonsInRect(*rect);
    }
}

} // namespace qb

#pragma once

#include "ui/widgets/button_widget.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace qb {

class ButtonWidget;
class PanelsStore;
class SettingsManager;
struct PanelsState;

// The fixed 360 x 640 area holding the buttons of the selected ordinary panel, centred on a white
// background filling the space it is given. In edit mode it turns pointer gestures into panel-store
// edits; outside edit mode it hosts placing.
class PanelCanvas : public QWidget
{
    Q_OBJECT
public:
    // Owners hook up what the canvas does not do itself. Unset hooks do nothing.
    struct Hooks
    {
        // Right-click outside simple mode: the button's id (none on the empty canvas) and the
        // position in canvas coordinates.
        std::function<void(const std::optional<QString>& buttonId, QPointF canvasPos)> openMenu;
        // Simple mode's right-click on a button.
        std::function<void(const QString& buttonId)> openEditor;
        // Placing: end it, and the drop of the placed button at a new top-left position.
        std::function<void()> endPlacing;
        std::function<void(const QString& buttonId, QPointF position)> finishPlacingDrag;
        // A button's output did not go out.
        std::function<void()> outputFailed;
    };

    PanelCanvas(PanelsStore& panels, SettingsManager& settings, ButtonServices buttons,
                QWidget* parent = nullptr);
    ~PanelCanvas() override;

    void setHooks(Hooks hooks);

    // The 360 x 640 area; buttons are its children, in canvas coordinates.
    QWidget* area() const;
    ButtonWidget* buttonWidget(const QString& buttonId) const;
    // Button ids from bottom to top as drawn.
    QStringList stackingOrder() const;
    std::optional<QRectF> marquee() const;
    bool isTemplateHovering() const { return m_templateHover; }
    // A position of this widget's window in canvas coordinates; (0, 0) before layout.
    QPointF toCanvas(const QPointF& windowPos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A template drag may carry, in this format, the point of the chip at which it was grabbed as
    // "x,y"; the drop then counts from the chip's top-left corner rather than from the pointer.
    static inline const QString kGrabOffsetFormat = QStringLiteral("application/x-quillbeam-grab-offset");
    static QByteArray grabOffsetData(QPointF offset);
    // The offset carried by a drag, or (0, 0).
    static QPointF grabOffset(const QMimeData* data);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Area;
    friend class Area;

    void rebuild();
    // What the button's widget shows and does, with the callbacks of the mode the store is in.
    ButtonWidget::Inputs buttonInputs(const PanelButton& button, const PanelsState& state, bool simple);
    void moveButton(const QString& buttonId, QPointF delta);
    void resizeButton(const QString& buttonId, double dx, double dy, double dw, double dh);
    void dropTemplate(const QString& text, QPointF canvasPos);
    void areaClicked();
    void areaRightClicked(QPointF canvasPos);
    void setMarquee(std::optional<QPointF> start, std::optional<QPointF> end);
    void finishMarquee();
    bool acceptsDrag(const QString& text) const;
    void setTemplateHover(bool on);

    PanelsStore& m_panels;
    SettingsManager& m_settings;
    ButtonServices m_buttonServices;
    Hooks m_hooks;
    Area* m_area = nullptr;
    QHash<QString, ButtonWidget*> m_buttons;
    QStringList m_order;
    std::optional<QPointF> m_marqueeStart;
    std::optional<QPointF> m_marqueeEnd;
    bool m_templateHover = false;
};

} // namespace qb

#pragma once

#include "models/panel_button.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace qb {

class ImageCache;
class OutputService;
class SettingsManager;

// What a button sends its output through and takes its picture from.
struct ButtonServices
{
    OutputService& output;
    ImageCache& images;
};

// One button of the selected panel on the canvas. In view mode a click hands its output to the
// injection queue; in edit mode it is selected, moved and resized; while placing it follows a drag.
class ButtonWidget : public QWidget
{
    Q_OBJECT
public:
    // What the canvas gives at every rebuild. Empty actions mean "not offered".
    struct Inputs
    {
        PanelButton button;
        bool isEditing = false;
        bool isSelected = false;
        bool isPlacing = false;
        // The button being placed on the canvas, whichever it is.
        std::optional<QString> activePlacingButtonId = {};
        std::function<void()> onSelect = {};
        std::function<void()> onDragStart = {};
        // Total displacement of the top-left corner.
        std::function<void(QPointF)> onMove = {};
        std::function<void()> onResizeStart = {};
        std::function<void(double dx, double dy, double dw, double dh)> onResize = {};
        // New top-left position in canvas coordinates.
        std::function<void(QPointF)> onPlacingDrop = {};
        std::function<void()> onEndPlacing = {};
        // Global position of the right-click.
        std::function<void(QPoint)> onContextMenu = {};
        // Simple mode's right-click: the edit-button dialog for this button.
        std::function<void()> onOpenEditor = {};
        // A click's output did not go out (already logged).
        std::function<void()> onOutputFailed = {};
    };

    enum class ResizeCorner
    {
        topLeft,
        topRight,
        bottomLeft,
        bottomRight
    };

    static constexpr double kHandleMargin = 5;
    static constexpr double kHandleSize = 10;

    ButtonWidget(Inputs inputs, SettingsManager& settings, ButtonServices services,
                 QWidget* parent = nullptr);

    // Takes new inputs and re-lays itself out; drags under way keep their live values.
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }

    // The body in canvas coordinates, as shown now (live drag and resize values included).
    QRectF shownBody() const;
    // The scale the view is heading for (1 + magnification while hovered and at rest).
    double targetScale() const;
    double currentScale() const { return m_scale; }
    bool isHovered() const { return m_hovered; }
    bool isInjecting() const { return m_injecting; }
    bool showsImage() const { return m_imageExists; }
    // The image is being decoded; the body shows its colour alone until it arrives.
    bool isImagePending() const { return m_imagePending; }
    // The body's fill colour the view is heading for.
    QColor bodyColor() const;

    // Fill, border and size: changes between two looks are animated.
    struct Look
    {
        QColor fill;
        QColor border;
        double borderWidth = 0;
        QSizeF size;
        bool operator==(const Look&) const = default;
    };
    // The look the view is heading for, and the one drawn now.
    Look targetLook() const;
    const Look& shownLook() const { return m_look; }

    // What a click in view mode does, pointer aside: ends another button's placing or queues
    // this button's output. Gives the job's future, or none when nothing was queued.
    std::optional<QFuture<void>> click();

    // Muted: saturation x 0.7, value - 0.05.
    static QColor muted(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class DragKind
    {
        none,
        pending,
        move,
        placing,
        resize
    };

    void updateImageCache();
    // The image decoded to cover a body of that size; null when the file cannot be shown.
    const QImage& imageFor(const QSizeF& body);
    void relayout();
    void animateScale();
    // Heads for the current target look; call after anything it depends on changed.
    void animateLook();
    double margin() const;
    bool showsHandles() const;
    // The four handle squares in widget coordinates, unscaled.
    std::optional<ResizeCorner> handleAt(const QPointF& widgetPos) const;
    QRectF handleRect(ResizeCorner corner) const;
    QRectF bodyInWidget() const;
    void updateCursor(const QPointF& widgetPos);
    void applyResizeStep(double dx, double dy);
    void paintDashedOutline(QPainter& painter, const QRectF& body, double radius) const;

    Inputs m_inputs;
    SettingsManager& m_settings;
    ButtonServices m_services;
    bool m_hovered = false;
    bool m_injecting = false;
    double m_scale = 1;
    QVariantAnimation* m_scaleAnimation = nullptr;
    Look m_look;
    Look m_lookFrom;
    Look m_lookTo;
    QVariantAnimation* m_lookAnimation = nullptr;

    DragKind m_drag = DragKind::none;
    QPointF m_pressGlobal;
    QPointF m_lastGlobal;
    std::optional<ResizeCorner> m_pressedCorner;
    std::optional<QPointF> m_livePos;
    std::optional<QSizeF> m_liveSize;
    std::optional<ResizeCorner> m_resizeCorner;

    std::optional<QString> m_imagePath;
    bool m_imageChecked = false;
    bool m_imageExists = false;
    QImage m_image;
    // The device-pixel size m_image was asked for; empty until it is first drawn.
    QSize m_imageCover;
    bool m_imagePending = false;
    // Tells a decode's late answer from the one asked for last.
    quint64 m_imageRequest = 0;
};

} // namespace qb

/*
 * Shows one panel button as its own child widget, sized to the button's record grown by a margin
 * and scaled for hover magnification, with fill, border and size changes eased by a second
 * animation. setInputs swaps in a new record and callbacks and re-targets both animations; the
 * settings subscription does the same when magnification, colour mode or font change. Pointer
 * events drive a small drag state: a press is pending until it passes the drag distance, then
 * becomes a resize, move or placing drag shown through live position and size, and the release
 * reports deltas or counts as a select or a click. A click runs an output job through the services
 * and blocks further clicks until it finishes, and images are decoded at the size drawn, with
 * stale results dropped by a request counter.
 */
#include "ui/widgets/button_widget.h"

#include "models/canvas_geometry.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "stores/settings_manager.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Used when the record gives no corner radius or font size of its own.
constexpr double kDefaultRadius = 8;
constexpr double kDefaultFontSize = 14;
constexpr int kScaleAnimationMs = 150;
constexpr int kLookAnimationMs = 120;

} // namespace

// The animations are made before the settings subscription because its callback calls animateScale
// and animateLook, which use them.
ButtonWidget::ButtonWidget(Inputs inputs, SettingsManager& settings, ButtonServices services, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_settings(settings), m_services(services)
{
    // The window never takes the keyboard from the program the text goes to.
    setFocusPolicy(Qt::NoFocus);
    // Lets moves with no button held reach mouseMoveEvent, so the resize cursor can follow the
    // handles.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    m_scaleAnimation = new QVariantAnimation(this);
    m_scaleAnimation->setDuration(kScaleAnimationMs);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each frame moves the widget's geometry too, because the scale changes the rectangle it
    // covers.
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        relayout();
    });
    m_lookAnimation = new QVariantAnimation(this);
    m_lookAnimation->setDuration(kLookAnimationMs);
    m_lookAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_lookAnimation->setStartValue(0.0);
    m_lookAnimation->setEndValue(1.0);
    // Every Look field goes linearly from m_lookFrom to m_lookTo; for example a border width going
    // from 0 to 2 is 1 at t = 0.5. The size changes the geometry, hence relayout as well as
    // update.
    connect(m_lookAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_look.fill = blend(m_lookFrom.fill, m_lookTo.fill, t);
        m_look.border = blend(m_lookFrom.border, m_lookTo.border, t);
        m_look.borderWidth = m_lookFrom.borderWidth + (m_lookTo.borderWidth - m_lookFrom.borderWidth) * t;
        const QSizeF a = m_lookFrom.size;
        const QSizeF b = m_lookTo.size;
        m_look.size =
            QSizeF(a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
        relayout();
        update();
    });
    // Only these three settings matter here: magnification sets the target scale, the colour mode
    // the fill, the font family the label.
    m_settings.select(
        this,
        [](const SettingsState& s) {
            return std::make_tuple(s.hoverMagnification, s.vibrantColours, s.fontFamily);
        },
        [this](const auto&) {
            animateScale();
            animateLook();
            update();
        });
    updateImageCache();
    // Both are set so the first animateLook sees no change and the button does not fade in from an
    // empty look.
    m_look = m_lookTo = targetLook();
    relayout();
}

// Editing and placing flags change the target scale and look, so both animations are re-targeted;
// the final relayout covers a new position even when no animation starts.
void ButtonWidget::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    updateImageCache();
    animateScale();
    animateLook();
    relayout();
    update();
}

// A default QSizeF is invalid, so until a look size exists the record's size is used.
QRectF ButtonWidget::shownBody() const
{
    const PanelButton& b = m_inputs.button;
    QPointF pos = m_livePos.value_or(QPointF(b.x(), b.y()));
    // A drag shows its live size at once; other size changes are animated.
    QSizeF size = m_liveSize.value_or(m_look.size.isValid() ? m_look.size : QSizeF(b.width(), b.height()));
    return QRectF(pos, size);
}

// Magnification applies only to a hovered button in normal use; with hoverMagnification 0.1 the
// scale is 1.1.
double ButtonWidget::targetScale() const
{
    if (!m_hovered || m_inputs.isEditing || m_inputs.isPlacing || m_injecting) {
        return 1;
    }
    return 1 + m_settings.state().hoverMagnification;
}

// Saturation is cut to 70% and value lowered by 0.05, both kept in 0 to 1; for example s 0.8 and v
// 0.9 become 0.56 and 0.85. Alpha is kept.
QColor ButtonWidget::muted(const QColor& color)
{
    float h = 0, s = 0, v = 0, a = 0;
    color.getHsvF(&h, &s, &v, &a);
    QColor out;
    out.setHsvF(h, std::clamp(s * 0.7f, 0.0f, 1.0f), std::clamp(v - 0.05f, 0.0f, 1.0f), a);
    return out;
}

QColor ButtonWidget::bodyColor() const
{
    QColor base = m_inputs.button.color();
    if (!m_settings.state().vibrantColours) {
        base = muted(base);
    }
    // lighten is the weight of the theme's lightening colour: 0.18 at rest and 0.06 when hovered,
    // so hovering shows a deeper colour; none while editing, placing or sending output.
    double lighten = m_hovered ? 0.06 : 0.18;
    if (m_inputs.isEditing || m_inputs.isPlacing || m_injecting) {
        lighten = 0;
    }
    // Towards an opaque colour: the opacity is lifted too.
    return blend(base, themeColor(ColorRole::buttonLightening), lighten);
}

// Selected in edit mode gives a 2 px selection border, edit mode alone a 1 px edge, otherwise a
// border with zero alpha.
ButtonWidget::Look ButtonWidget::targetLook() const
{
    Look look;
    look.fill = bodyColor();
    if (m_inputs.isSelected && m_inputs.isEditing) {
        look.border = themeColor(ColorRole::selection);
        look.borderWidth = 2;
    } else if (m_inputs.isEditing) {
        look.border = themeColor(ColorRole::buttonEditEdge);
        look.borderWidth = 1;
    } else {
        // No border: the last one fades out rather than changing colour on its way.
        look.border = m_lookTo.border.isValid() ? m_lookTo.border : QColor(Qt::transparent);
        look.border.setAlpha(0);
        look.borderWidth = 0;
    }
    // Taken from the record, so a record resize eases into place.
    look.size = QSizeF(m_inputs.button.width(), m_inputs.button.height());
    return look;
}

void ButtonWidget::animateLook()
{
    const Look target = targetLook();
    // Compared with the target, not the current look, so repeated calls during an animation do not
    // restart it.
    if (target == m_lookTo) {
        return;
    }
    m_lookAnimation->stop();
    m_lookTo = target;
    // A hidden widget takes the target at once, with no animation.
    if (!isVisible()) {
        m_look = target;
        return;
    }
    // Starting from the current, possibly half-blended look lets a re-target continue smoothly
    // from where it is.
    m_lookFrom = m_look;
    m_lookAnimation->start();
}

bool ButtonWidget::showsHandles() const
{
    return m_inputs.isEditing && m_inputs.isSelected;
}

double ButtonWidget::margin() const
{
    // Room for the handles, and for the placing outline drawn 4 px outside the body.
    if (showsHandles()) {
        return kHandleMargin;
    }
    // 6 px holds the dashed outline drawn 4 px out with its 2 px pen.
    return m_inputs.isPlacing ? 6 : 0;
}

// The geometry is the body grown by the margin, then scaled about its centre. For example a 100×40
// body at (10,10), margin 0, scale 1.1 gives 110×44 centred on (60,30), so (5,8,110,44);
// toAlignedRect rounds outward to whole pixels.
void ButtonWidget::relayout()
{
    const double m = margin();
    const QRectF outer = shownBody().adjusted(-m, -m, m, m);
    const QPointF c = outer.center();
    const QSizeF scaled = outer.size() * m_scale;
    const QRectF visual(c.x() - scaled.width() / 2, c.y() - scaled.height() / 2, scaled.width(),
                        scaled.height());
    setGeometry(visual.toAlignedRect());
}

void ButtonWidget::animateScale()
{
    const double target = targetScale();
    // Skips when already animating to the same target, so repeated hover events do not restart the
    // easing.
    if (m_scaleAnimation->state() == QAbstractAnimation::Running &&
        m_scaleAnimation->endValue().toDouble() == target) {
        return;
    }
    m_scaleAnimation->stop();
    // Hidden, or already at the target: set directly and place the widget.
    if (!isVisible() || m_scale == target) {
        m_scale = target;
        relayout();
        return;
    }
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(target);
    m_scaleAnimation->start();
}

// With the earlier example, origin (5,8) and outer centre (60,30) give a centre of (55,22), so the
// body is (5,2,100,40) in widget coordinates; scaled 1.1 about (55,22) by paintEvent it fills
// (0,0,110,44).
QRectF ButtonWidget::bodyInWidget() const
{
    const double m = margin();
    const QRectF body = shownBody();
    const QRectF outer = body.adjusted(-m, -m, m, m);
    // Unscaled coordinates: the painter scales about the outer rectangle's centre.
    const QPointF origin = QPointF(geometry().topLeft());
    const QPointF centre = outer.center() - origin;
    return QRectF(centre.x() - body.width() / 2, centre.y() - body.height() / 2, body.width(), body.height());
}

QRectF ButtonWidget::handleRect(ResizeCorner corner) const
{
    const QRectF body = bodyInWidget();
    QPointF p;
    switch (corner) {
    case ResizeCorner::topLeft:
        p = body.topLeft();
        break;
    case ResizeCorner::topRight:
        p = body.topRight();
        break;
    case ResizeCorner::bottomLeft:
        p = body.bottomLeft();
        break;
    case ResizeCorner::bottomRight:
        p = body.bottomRight();
        break;
    }
    // The square is centred on the corner, so half of it lies outside the body; margin() keeps
    // room for that half.
    return QRectF(p.x() - kHandleSize / 2, p.y() - kHandleSize / 2, kHandleSize, kHandleSize);
}

std::optional<ButtonWidget::ResizeCorner> ButtonWidget::handleAt(const QPointF& widgetPos) const
{
    if (!showsHandles()) {
        return std::nullopt;
    }
    // When squares overlap on a small body, the first corner in this order wins.
    for (ResizeCorner corner : {ResizeCorner::topLeft, ResizeCorner::topRight, ResizeCorner::bottomLeft,
                                ResizeCorner::bottomRight}) {
        if (handleRect(corner).contains(widgetPos)) {
            return corner;
        }
    }
    return std::nullopt;
}

void ButtonWidget::updateCursor(const QPointF& widgetPos)
{
    // During a resize the dragged corner keeps its cursor even when the pointer has left the
    // handle.
    const auto corner = m_resizeCorner ? m_resizeCorner : handleAt(widgetPos);
    // With no onResize callback no resize cursor is shown, as handles cannot be dragged.
    if (!corner || !m_inputs.onResize) {
        unsetCursor();
        return;
    }
    // The top-left to bottom-right diagonal falls, so it takes the falling-diagonal cursor.
    const bool falling = *corner == ResizeCorner::topLeft || *corner == ResizeCorner::bottomRight;
    setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
}

void ButtonWidget::updateImageCache()
{
    const std::optional<QString>& path = m_inputs.button.imagePath();
    // Work is only done on the first call or when the path changes.
    if (m_imageChecked && path == m_imagePath) {
        return;
    }
    m_imageChecked = true;
    m_imagePath = path;
    m_imageExists = path && !path->isEmpty() && QFileInfo(*path).isFile();
    // Clearing the cover size makes the next imageFor ask again, and bumping the request number
    // drops any load still running for the old path.
    m_image = QImage();
    m_imageCover = QSize();
    m_imagePending = false;
    ++m_imageRequest;
}

const QImage& ButtonWidget::imageFor(const QSizeF& body)
{
    // Decoded at the size it is drawn, hover magnification included, and shared with every other
    // button that shows the same file.
    const double ratio = devicePixelRatioF() * (1 + std::max(0.0, m_settings.state().hoverMagnification));
    // For example a 100×40 body at device pixel ratio 2 with magnification 0.1 gives a ratio of
    // 2.2 and a 220×88 request.
    const QSize cover(qCeil(body.width() * ratio), qCeil(body.height() * ratio));
    // With no path, or the same size as last asked, the current image is returned as it is, even
    // while a load is pending.
    if (!m_imagePath || cover == m_imageCover) {
        return m_image;
    }
    m_imageCover = cover;
    // Numbers this request; a later size or path change raises the counter and makes this one
    // stale.
    const quint64 request = ++m_imageRequest;
    if (std::optional<QImage> ready = m_services.images.cached(*m_imagePath, cover)) {
        m_image = *ready;
        m_imagePending = false;
        return m_image;
    }
    // Decoded on a worker: a large photo takes longer than a frame. Until it arrives the body
    // shows its colour, or the image at the size it had before.
    m_imagePending = true;
    m_services.images.loadLater(*m_imagePath, cover, this, [this, request](const QImage& image) {
        // A stale result is dropped, so a slow decode of an old size or path never replaces a
        // newer one.
        if (request != m_imageRequest) {
            return;
        }
        m_image = image;
        m_imagePending = false;
        update();
    });
    return m_image;
}

// --- Painting

namespace {

// The label in at most three lines, the last one cut with an ellipsis when text is left over.
void paintLabel(QPainter& painter, const QRectF& body, const PanelButton& b, const QString& fontFamily)
{
    QFont font(fontFamily);
    // The record's size or 14, rounded and at least 1 pixel.
    font.setPixelSize(qMax(1, qRound(b.fontSize().value_or(kDefaultFontSize))));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(b.textColor());
    const QRectF textArea = body.adjusted(2, 0, -2, 0);
    const QFontMetricsF metrics(font);
    // Lines step by the pixel size, not by the font's full line spacing.
    const double lineHeight = font.pixelSize();

    QTextLayout layout(b.label(), font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // At most three lines; on the third, when the label runs past that line, the whole rest of the
    // label is joined and elided to the width, so a label wrapping into five lines ends its third
    // with an ellipsis.
    while (lines.size() < 3) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(textArea.width());
        if (lines.size() == 2 && line.textStart() + line.textLength() < b.label().size()) {
            lines.append(metrics.elidedText(b.label().mid(line.textStart()).simplified(), Qt::ElideRight,
                                            textArea.width()));
        } else {
            lines.append(b.label().mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    layout.endLayout();
    const double total = lineHeight * lines.size();
    // The block is centred vertically; at 14 px, two lines give a 28 px block starting 14 px above
    // the centre.
    double y = textArea.center().y() - total / 2;
    for (const QString& text : lines) {
        painter.drawText(QRectF(textArea.left(), y, textArea.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, text);
        y += lineHeight;
    }
}

} // namespace

void ButtonWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = bodyInWidget();
    const QPointF centre = body.center();
    // The painter scales about the body's centre, the same centre relayout scaled the geometry
    // about, so the drawing fills the widget.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);

    const PanelButton& b = m_inputs.button;
    const double radius = b.cornerRadius().value_or(kDefaultRadius);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    painter.fillPath(shape, m_look.fill);

    // The existence check alone picks image or label; a file that exists but does not decode shows
    // the missing-image mark, never the label.
    if (m_imageExists) {
        const QImage& image = imageFor(body.size());
        if (image.isNull()) {
            if (!m_imagePending) {
                // A file that is there but cannot be shown (refused as too large, or no picture).
                drawMissingImage(painter, body.adjusted(4, 4, -4, -4));
            }
        } else {
            // Covering: scaled to fill with its aspect kept, centred and clipped to the rounded
            // shape; a 200×100 image in a 100×100 body becomes 200×100 starting 50 px left of the
            // body.
            const QSizeF covered = QSizeF(image.size()).scaled(body.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(body.center().x() - covered.width() / 2,
                                body.center().y() - covered.height() / 2, covered.width(), covered.height());
            painter.save();
            painter.setClipPath(shape);
            // A photo scaled without filtering shows hard steps and lost detail.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
            painter.restore();
        }
    } else {
        paintLabel(painter, body, m_inputs.button, m_settings.state().fontFamily);
    }

    // Skipped at zero width or zero alpha, such as the faded-out border outside edit mode.
    if (m_look.borderWidth > 0 && m_look.border.alpha() > 0) {
        // Drawn inside the body, so a wider border never spills over the neighbours.
        const double w = m_look.borderWidth;
        painter.setPen(QPen(m_look.border, w));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(body.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    }

    // Handles are drawn after the border so they stay on top of it.
    if (showsHandles()) {
        painter.setPen(QPen(themeColor(ColorRole::onSelection), 1));
        painter.setBrush(themeColor(ColorRole::selection));
        for (ResizeCorner corner : {ResizeCorner::topLeft, ResizeCorner::topRight, ResizeCorner::bottomLeft,
                                    ResizeCorner::bottomRight}) {
            // Half a pixel in, so the white border covers whole pixels instead of blurring into the blue.
            painter.drawRoundedRect(handleRect(corner).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
    }

    if (m_inputs.isPlacing) {
        paintDashedOutline(painter, body, radius);
    }
}

void ButtonWidget::paintDashedOutline(QPainter& painter, const QRectF& body, double radius) const
{
    QPen pen(themeColor(ColorRole::placingOutline), 2);
    // Pattern lengths are in pen widths: a 5 px dash every 8 px.
    pen.setDashPattern({2.5, 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Outline 4 px outside the body with a radius 4 larger keeps its corners parallel to the
    // body's.
    painter.drawRoundedRect(body.adjusted(-4, -4, 4, 4), radius + 4, radius + 4);
}

// --- Pointer

void ButtonWidget::enterEvent(QEnterEvent* event)
{
    // Hover changes both the target scale and the fill.
    m_hovered = true;
    animateScale();
    animateLook();
    update();
    QWidget::enterEvent(event);
}

void ButtonWidget::leaveEvent(QEvent* event)
{
    m_hovered = false;
    animateScale();
    animateLook();
    update();
    QWidget::leaveEvent(event);
}

void ButtonWidget::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are taken and ignored here; the right button acts on release.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_drag = DragKind::pending;
    m_pressGlobal = event->globalPosition();
    m_lastGlobal = m_pressGlobal;
    // The corner is fixed at the press, so the drag resizes even once the pointer leaves the
    // handle.
    m_pressedCorner = handleAt(event->position());
    event->accept();
}

void ButtonWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == DragKind::none) {
        updateCursor(event->position());
        return;
    }
    const QPointF global = event->globalPosition();
    if (m_drag == DragKind::pending) {
        // Below the drag distance the press may still be a click.
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        const PanelButton& b = m_inputs.button;
        // Resize wins over move when the press hit a handle; a press that fits no kind becomes
        // none, so its release neither clicks nor selects.
        if (m_pressedCorner && m_inputs.onResize) {
            m_drag = DragKind::resize;
            if (m_inputs.onResizeStart) {
                m_inputs.onResizeStart();
            }
            m_livePos = QPointF(b.x(), b.y());
            m_liveSize = QSizeF(b.width(), b.height());
            m_resizeCorner = m_pressedCorner;
        } else if (m_inputs.isEditing && m_inputs.onMove) {
            m_drag = DragKind::move;
            if (m_inputs.onDragStart) {
                m_inputs.onDragStart();
            }
            m_livePos = QPointF(b.x(), b.y());
        } else if (!m_inputs.isEditing && m_inputs.isPlacing) {
            m_drag = DragKind::placing;
            m_livePos = QPointF(b.x(), b.y());
        } else {
            m_drag = DragKind::none;
            return;
        }
        // The movement that crossed the threshold counts too.
        m_lastGlobal = m_pressGlobal;
    }
    const QPointF delta = global - m_lastGlobal;
    m_lastGlobal = global;
    if (m_drag == DragKind::resize) {
        applyResizeStep(delta.x(), delta.y());
    } else {
        *m_livePos += delta;
    }
    relayout();
    update();
}

void ButtonWidget::applyResizeStep(double dx, double dy)
{
    double x = m_livePos->x();
    double y = m_livePos->y();
    double w = m_liveSize->width();
    double h = m_liveSize->height();
    // Every corner sets both; the start values only keep the compiler sure of it.
    double nw = w; // NOLINT(clang-analyzer-deadcode.DeadStores)
    double nh = h; // NOLINT(clang-analyzer-deadcode.DeadStores)
    switch (*m_resizeCorner) {
    case ResizeCorner::bottomRight:
        nw = std::max(CanvasGeometry::kMinButtonWidth, w + dx);
        nh = std::max(CanvasGeometry::kMinButtonHeight, h + dy);
        break;
    case ResizeCorner::bottomLeft:
        nw = std::max(CanvasGeometry::kMinButtonWidth, w - dx);
        x += w - nw;
        nh = std::max(CanvasGeometry::kMinButtonHeight, h + dy);
        break;
    case ResizeCorner::topRight:
        nh = std::max(CanvasGeometry::kMinButtonHeight, h - dy);
        y += h - nh;
        nw = std::max(CanvasGeometry::kMinButtonWidth, w + dx);
        break;
    case ResizeCorner::topLeft:
        nw = std::max(CanvasGeometry::kMinButtonWidth, w - dx);
        nh = std::max(CanvasGeometry::kMinButtonHeight, h - dy);
        x += w - nw;
        y += h - nh;
        break;
    }
    m_livePos = QPointF(x, y);
    m_liveSize = QSizeF(nw, nh);
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        // Outside edit mode a right click opens the editor when that callback is set; otherwise
        // the context menu opens at the pointer.
        if (!m_inputs.isEditing && m_inputs.onOpenEditor) {
            m_inputs.onOpenEditor();
        } else if (m_inputs.onContextMenu) {
            m_inputs.onContextMenu(event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // All drag state is taken and cleared before any callback runs.
    const DragKind drag = std::exchange(m_drag, DragKind::none);
    const PanelButton& b = m_inputs.button;
    const std::optional<QPointF> pos = std::exchange(m_livePos, std::nullopt);
    const std::optional<QSizeF> size = std::exchange(m_liveSize, std::nullopt);
    m_resizeCorner.reset();
    m_pressedCorner.reset();
    // The callbacks may rebuild the canvas; copy what they need first.
    const Inputs inputs = m_inputs;
    switch (drag) {
    case DragKind::none:
        return;
    // Still pending means no drag happened: in edit mode a select, otherwise a click.
    case DragKind::pending:
        if (m_inputs.isEditing) {
            if (inputs.onSelect) {
                inputs.onSelect();
            }
        } else {
            click();
        }
        return;
    case DragKind::move:
        relayout();
        // Reports the offset from the record's position; a record at (10,10) dropped at (40,25)
        // gives (30,15).
        inputs.onMove(*pos - QPointF(b.x(), b.y()));
        return;
    case DragKind::placing:
        relayout();
        if (inputs.onPlacingDrop) {
            inputs.onPlacingDrop(*pos);
        }
        return;
    case DragKind::resize:
        // The new size starts where the drag left it, not from the old record's size.
        m_look.size = m_lookFrom.size = m_lookTo.size = *size;
        relayout();
        // Position and size are reported as deltas from the record.
        inputs.onResize(pos->x() - b.x(), pos->y() - b.y(), size->width() - b.width(),
                        size->height() - b.height());
        return;
    }
}

// --- Click to output

std::optional<QFuture<void>> ButtonWidget::click()
{
    // While any button is being placed no output runs; a click on another button ends placing.
    if (m_inputs.activePlacingButtonId) {
        if (*m_inputs.activePlacingButtonId != m_inputs.button.id() && m_inputs.onEndPlacing) {
            m_inputs.onEndPlacing();
        }
        return std::nullopt;
    }
    const std::optional<QString>& output = m_inputs.button.output();
    // m_injecting blocks a second click until the job finishes, and also turns off magnification
    // and lightening while it runs.
    if (!output || output->isEmpty() || m_injecting) {
        return std::nullopt;
    }
    m_injecting = true;
    animateScale();
    animateLook();
    update();

    // The guard turns to null if the widget is destroyed, so the later lambdas fall back to the
    // copy or do nothing.
    QPointer<ButtonWidget> self(this);
    // The job reads the output and the settings when it starts, not at the click.
    PanelButton atClick = m_inputs.button;
    SettingsManager* settings = &m_settings;
    OutputJob job;
    job.kind = OutputJob::Kind::buttonOutput;
    job.text = [self, atClick] {
        const ButtonWidget* live = self.data();
        return (live ? live->m_inputs.button : atClick).output().value_or(QString());
    };
    // The pace is read from the settings each time the job calls this, not fixed at the click.
    job.pace = [settings] {
        return settings->state().outputPace();
    };
    std::function<void()> failed = m_inputs.onOutputFailed;
    // Errors go to the copied onOutputFailed; the continuation runs on the UI context and, if the
    // widget still exists, clears m_injecting and re-targets both animations.
    return m_services.output
        .run(std::move(job),
             [failed](const QString&) {
                 if (failed) {
                     failed();
                 }
             })
        .then(uiContext(), [self] {
            if (self) {
                self->m_injecting = false;
                self->animateScale();
                self->animateLook();
                self->update();
            }
        });
}

} // namespace qb

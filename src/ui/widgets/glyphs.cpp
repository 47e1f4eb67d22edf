#include "ui/widgets/glyphs.h"

#include "ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace qb {

void drawMissingImage(QPainter& p, const QRectF& box)
{
    // Drawn on a 48-unit square.
    const double side = std::min({box.width(), box.height(), 48.0});
    if (side <= 0) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 48.0, side / 48.0);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(ColorRole::missingImage));
    p.drawRoundedRect(QRectF(0, 0, 48, 48), 6, 6);
    p.setBrush(themeColor(ColorRole::missingImageWarning));
    p.drawPolygon(QPolygonF({QPointF(24, 12), QPointF(36, 34), QPointF(12, 34)}));
    QPen mark(themeColor(ColorRole::missingImage), 2.4);
    mark.setCapStyle(Qt::RoundCap);
    p.setPen(mark);
    p.drawLine(QPointF(24, 19), QPointF(24, 26));
    p.drawPoint(QPointF(24, 30.5));
    p.restore();
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity,readability-function-size)
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // Every glyph is drawn on a 20-unit grid.
    p.scale(box.width() / 20.0, box.height() / 20.0);
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::gear:
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(10 + 6 * std::cos(a), 10 + 6 * std::sin(a)),
                       QPointF(10 + 8.5 * std::cos(a), 10 + 8.5 * std::sin(a)));
        }
        p.drawEllipse(QRectF(4, 4, 12, 12));
        p.drawEllipse(QRectF(7.5, 7.5, 5, 5));
        break;
    case Glyph::dashboard:
        p.drawRoundedRect(QRectF(3, 3, 6, 8), 1, 1);
        p.drawRoundedRect(QRectF(11, 3, 6, 5), 1, 1);
        p.drawRoundedRect(QRectF(3, 13, 6, 4), 1, 1);
        p.drawRoundedRect(QRectF(11, 10, 6, 7), 1, 1);
        break;
    case Glyph::tune:
    case Glyph::tuneRings:
        for (int row = 0; row < 3; ++row) {
            const double y = 4 + row * 6;
            const double knob = row == 1 ? 6 : (row == 0 ? 13 : 10);
            p.drawLine(QPointF(3, y), QPointF(17, y));
            // A ring hides the line behind it with the surface's colour.
            p.setBrush(glyph == Glyph::tune ? color : themeColor(ColorRole::surface));
            p.drawEllipse(QPointF(knob, y), 2, 2);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case Glyph::plusCircle:
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.drawLine(QPointF(10, 6), QPointF(10, 14));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        break;
    case Glyph::undo:
    case Glyph::redo: {
        if (glyph == Glyph::redo) {
            p.translate(20, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(5, 8);
        path.lineTo(12, 8);
        path.cubicTo(19, 8, 19, 17, 12, 17);
        path.lineTo(7, 17);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({{8, 4.5}, {4.5, 8}, {8, 11.5}}));
        break;
    }
    case Glyph::bin:
        p.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
        p.drawPolyline(QPolygonF({{8, 5.5}, {8, 3}, {12, 3}, {12, 5.5}}));
        p.drawPolyline(QPolygonF({{5, 5.5}, {6, 17}, {14, 17}, {15, 5.5}}));
        p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 14));
        p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 14));
        break;
    case Glyph::close:
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    case Glyph::info:
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.drawLine(QPointF(10, 9), QPointF(10, 14.5));
        p.setBrush(color);
        p.drawEllipse(QPointF(10, 6), 0.6, 0.6);
        break;
    case Glyph::link:
        p.drawRoundedRect(QRectF(2, 7, 9, 6), 3, 3);
        p.drawRoundedRect(QRectF(9, 7, 9, 6), 3, 3);
        break;
    case Glyph::addCircle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(1, 1, 18, 18));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 6), QPointF(10, 14));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        break;
    case Glyph::chevronUp:
        p.drawPolyline(QPolygonF({{5, 12.5}, {10, 7.5}, {15, 12.5}}));
        break;
    case Glyph::chevronDown:
        p.drawPolyline(QPolygonF({{5, 7.5}, {10, 12.5}, {15, 7.5}}));
        break;
    case Glyph::plus:
        p.drawLine(QPointF(10, 4), QPointF(10, 16));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        break;
    case Glyph::dragHandle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                p.drawEllipse(QPointF(7.5 + col * 5, 5 + row * 5), 1.4, 1.4);
            }
        }
        break;
    case Glyph::pencil:
        p.drawPolygon(QPolygonF({{4, 16}, {4.5, 12.5}, {13, 4}, {16, 7}, {7.5, 15.5}}));
        p.drawLine(QPointF(11, 6), QPointF(14, 9));
        break;
    case Glyph::warning:
        p.drawPolygon(QPolygonF({{10, 2.5}, {18, 17}, {2, 17}}));
        p.drawLine(QPointF(10, 8), QPointF(10, 12));
        p.setBrush(color);
        p.drawEllipse(QPointF(10, 14.5), 0.6, 0.6);
        break;
    case Glyph::removeCircle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(1, 1, 18, 18));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        break;
    case Glyph::photo:
        p.drawRoundedRect(QRectF(2.5, 4, 15, 12), 1.5, 1.5);
        p.drawPolyline(QPolygonF({{4.5, 14}, {8.5, 9}, {11.5, 12}, {13, 10.5}, {15.5, 14}}));
        p.drawEllipse(QPointF(13, 7.5), 1, 1);
        break;
    case Glyph::upDown:
        p.drawPolyline(QPolygonF({{6.5, 8}, {10, 4.5}, {13.5, 8}}));
        p.drawPolyline(QPolygonF({{6.5, 12}, {10, 15.5}, {13.5, 12}}));
        break;
    case Glyph::arrowLeft:
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        p.drawPolyline(QPolygonF({{9, 5}, {4, 10}, {9, 15}}));
        break;
    case Glyph::arrowRight:
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        p.drawPolyline(QPolygonF({{11, 5}, {16, 10}, {11, 15}}));
        break;
    case Glyph::file:
    case Glyph::pdf:
    case Glyph::picture:
    case Glyph::document:
    case Glyph::table:
        p.drawPolyline(QPolygonF(
            {{12, 2.5}, {4.5, 2.5}, {4.5, 17.5}, {15.5, 17.5}, {15.5, 6}, {12, 2.5}, {12, 6}, {15.5, 6}}));
        if (glyph == Glyph::pdf) {
            QFont font = p.font();
            font.setPixelSize(5);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(4.5, 9, 11, 7), Qt::AlignCenter, QStringLiteral("PDF"));
        } else if (glyph == Glyph::picture) {
            p.drawPolyline(QPolygonF({{6.5, 15}, {9, 11.5}, {11, 13.5}, {12.5, 12}, {14, 15}}));
        } else if (glyph == Glyph::document) {
            for (double y : {9.0, 11.5, 14.0}) {
                p.drawLine(QPointF(7, y), QPointF(13, y));
            }
        } else if (glyph == Glyph::table) {
            p.drawRect(QRectF(7, 9, 6, 6));
            p.drawLine(QPointF(10, 9), QPointF(10, 15));
            p.drawLine(QPointF(7, 12), QPointF(13, 12));
        }
        break;
    case Glyph::refresh:
        p.drawArc(QRectF(3.5, 3.5, 13, 13), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({{13, 2.5}, {13.5, 5.5}, {10.5, 6}}));
        break;
    case Glyph::download:
        p.drawLine(QPointF(10, 3), QPointF(10, 13));
        p.drawPolyline(QPolygonF({{6, 9}, {10, 13}, {14, 9}}));
        p.drawLine(QPointF(4, 17), QPointF(16, 17));
        break;
    case Glyph::checkCircle:
    case Glyph::errorCircle:
    case Glyph::updateCircle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(1, 1, 18, 18));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (glyph == Glyph::checkCircle) {
            p.drawPolyline(QPolygonF({{6, 10.5}, {9, 13.5}, {14.5, 7}}));
        } else if (glyph == Glyph::errorCircle) {
            p.drawLine(QPointF(10, 5.5), QPointF(10, 11));
            p.drawPoint(QPointF(10, 14.5));
        } else {
            p.drawLine(QPointF(10, 14.5), QPointF(10, 5.5));
            p.drawPolyline(QPolygonF({{6.5, 9}, {10, 5.5}, {13.5, 9}}));
        }
        break;
    }
    p.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QColor c = color;
        if (mode == QIcon::Disabled) {
            c.setAlphaF(0.38);
        }
        drawGlyph(painter, glyph, QRectF(0, 0, size, size), c);
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

} // namespace qb

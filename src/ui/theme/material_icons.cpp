#include "ui/theme/material_icons.h"

#include "utils/log.h"

#include <QFontDatabase>
#include <QPainter>

namespace qb {

namespace {

// The font's own family name, or the name asked for when it could not be registered (the font
// database then falls back, and the icons show as missing characters rather than crashing).
QString iconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qCWarning(lcUi) << "The icon font could not be loaded from the program's resources";
            return QStringLiteral("Material Icons");
        }
        return families.first();
    }();
    return family;
}

// Each icon is drawn at this size and scaled to its box, so fractional boxes keep its proportions.
constexpr int kDesignSize = 24;

} // namespace

QFont materialIconFont(int pixelSize)
{
    QFont font(iconFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void drawMaterialIcon(QPainter& painter, MaterialIcon icon, const QRectF& box, const QColor& color)
{
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / kDesignSize, box.height() / kDesignSize);
    painter.setFont(materialIconFont(kDesignSize));
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, kDesignSize, kDesignSize), Qt::AlignCenter,
                     QString(QChar(static_cast<char16_t>(icon))));
    painter.restore();
}

} // namespace qb

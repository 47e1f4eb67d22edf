#include "models/quick_action_type.h"
#include "ui/theme/material_icons.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/quick_actions_bar.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <functional>

using namespace qb;

namespace {

QImage drawn(const std::function<void(QPainter&)>& draw)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// What the font draws for a code point it does not have.
QImage missingGlyph()
{
    return drawn([](QPainter& p) {
        drawMaterialIcon(p, static_cast<MaterialIcon>(0xf8ff), QRectF(0, 0, 48, 48), Qt::black);
    });
}

} // namespace

// The font is a resource of the program: the icons do not depend on what the machine has installed.
TEST(IconsTest, TheIconFontTravelsInsideTheProgram)
{
    QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont raw(file.readAll(), 24);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), QStringLiteral("Material Icons"));
    EXPECT_EQ(QFontInfo(materialIconFont(24)).family(), raw.familyName());
}

// Every icon the side panels and the quick actions use is a glyph the font has, not its
// missing-glyph box: a wrong code point shows up here rather than as a blank button.
TEST(IconsTest, EveryGlyphAndQuickActionKindDrawsAnIconOfTheFont)
{
    const QImage missing = missingGlyph();
    for (int i = 0; i <= static_cast<int>(Glyph::privacy); ++i) {
        const auto glyph = static_cast<Glyph>(i);
        const QImage image =
            drawn([glyph](QPainter& p) { drawGlyph(p, glyph, QRectF(0, 0, 48, 48), Qt::black); });
        EXPECT_GT(inkedPixels(image), 20) << "glyph " << i;
        EXPECT_NE(image, missing) << "glyph " << i;
    }
    for (int i = 0; i < kQuickActionTypeCount; ++i) {
        const auto kind = static_cast<QuickActionType>(i);
        const QImage image =
            drawn([kind](QPainter& p) { drawQuickActionIcon(p, kind, QRectF(0, 0, 48, 48), Qt::black); });
        EXPECT_GT(inkedPixels(image), 20) << "kind " << i;
        EXPECT_NE(image, missing) << "kind " << i;
    }
}

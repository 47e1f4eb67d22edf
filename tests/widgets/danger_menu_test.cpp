#include "ui/widgets/danger_menu.h"

#include <QAction>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qb;

namespace {

// The pixels inside the rectangle that are close to the colour.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                24) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

// Under the application's style sheet, which colours every entry alike, only the marked entry's
// text takes the danger colour, and only while it can be chosen.
TEST(DangerMenu, OnlyTheMarkedEnabledEntryShowsTheDangerColour)
{
    for (const ColorRole danger : {ColorRole::menuDanger, ColorRole::quickActionDanger}) {
        SCOPED_TRACE(static_cast<int>(danger));
        DangerMenu menu(danger);
        menu.setStyleSheet(QStringLiteral("QMenu { background: white; } QMenu::item { color: black; "
                                          "padding: 8px 12px 8px 36px; min-height: 24px; }"));
        QAction* plain = menu.addAction(QStringLiteral("Change action"));
        QAction* marked = menu.addAction(QStringLiteral("Delete everything"));
        DangerMenu::markDanger(marked);
        menu.adjustSize();
        const QColor colour = themeColor(danger);

        const QImage enabled = menu.grab().toImage();
        EXPECT_GT(pixelsNear(enabled, menu.actionGeometry(marked), colour), 0);
        EXPECT_EQ(pixelsNear(enabled, menu.actionGeometry(plain), colour), 0);

        marked->setEnabled(false);
        const QImage disabled = menu.grab().toImage();
        EXPECT_EQ(pixelsNear(disabled, menu.actionGeometry(marked), colour), 0);
    }
}

// Under the program's own style sheet the entries are laid out by it, not where the marked entry's
// text is drawn again: the entry is drawn once, with no copy in the menu's text colour beneath.
TEST(DangerMenu, TheMarkedEntryIsDrawnOnceUnderTheApplicationStyleSheet)
{
    DangerMenu menu(ColorRole::menuDanger);
    menu.setStyleSheet(appTheme().styleSheet());
    QAction* plain = menu.addAction(QStringLiteral("Duplicate"));
    QAction* marked = menu.addAction(QStringLiteral("Delete"));
    DangerMenu::markDanger(marked);
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    const QColor text = themeColor(ColorRole::menuText);
    EXPECT_GT(pixelsNear(image, menu.actionGeometry(plain), text), 0);
    EXPECT_EQ(pixelsNear(image, menu.actionGeometry(marked), text), 0);
    EXPECT_GT(pixelsNear(image, menu.actionGeometry(marked), themeColor(ColorRole::menuDanger)), 0);
}

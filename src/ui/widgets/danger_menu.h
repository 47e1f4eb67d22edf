#pragma once

#include "ui/theme/app_theme.h"

#include <QMenu>

class QAction;

namespace qb {

// A menu whose entries marked with markDanger show their text in a colour of their own. The
// application's style sheet colours every entry alike, so a marked entry is covered and drawn again
// in its place: in the danger colour while enabled, in the menu's disabled colour while not.
class DangerMenu : public QMenu
{
public:
    explicit DangerMenu(ColorRole danger, QWidget* parent = nullptr);

    static void markDanger(QAction* action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole m_danger;
};

} // namespace qb

#pragma once

#include "models/panel_definition.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace qb {

class PanelNavigationBar;
class PanelPillRows;
class PanelsStore;
class SettingsManager;

// Size of a tab at a tab-size scale, each side rounded half away from zero.
QSize panelPillSize(double scale);

// Fill and border of a tab.
struct PillColors
{
    QColor fill;
    QColor border;

    bool operator==(const PillColors& other) const = default;
};
PillColors panelPillColors(bool selected, bool interactive, const QColor& accent);

// One panel's tab: its title on one line, cut with an ellipsis, in the colours of its state. Tabs
// are no widgets of their own: the bar lays them out, draws them and finds the one under the
// pointer, so that a list of thousands of panels costs one widget, not one per panel.
class PanelPill
{
public:
    PanelPill(PanelNavigationBar& bar, const QString& panelId);
    ~PanelPill();
    PanelPill(const PanelPill&) = delete;
    PanelPill& operator=(const PanelPill&) = delete;

    const QString& panelId() const { return m_panelId; }
    const QString& title() const { return m_title; }
    bool isSelectedPill() const { return m_selected; }
    PillColors targetColors() const { return m_target; }
    // The colours drawn now, part of the way through a fade.
    PillColors shownColors() const { return m_shown; }
    // The title as drawn, with the ellipsis where it is cut.
    QString shownTitle() const;

    // Where the tab lies in the bar's rows.
    QRect geometry() const { return m_geometry; }
    QPoint pos() const { return m_geometry.topLeft(); }
    QSize size() const { return m_geometry.size(); }
    int y() const { return m_geometry.y(); }
    int height() const { return m_geometry.height(); }

    // Pressed and not yet released, with the pointer still on it.
    bool isDown() const { return m_down; }
    // Selects the tab's panel, as a click on it does.
    void click();

private:
    friend class PanelNavigationBar;
    friend class PanelPillRows;

    void setPanel(const PanelDefinition& panel, bool selected, QSize size);
    void fadeTo(const PillColors& next);

    PanelNavigationBar& m_bar;
    QString m_panelId;
    QString m_title;
    bool m_selected = false;
    bool m_down = false;
    QRect m_geometry;
    // The elided title, made when the tab is first drawn after its title or size changed.
    mutable QString m_shownTitle;
    mutable bool m_shownTitleValid = false;
    PillColors m_from;
    PillColors m_target;
    PillColors m_shown;
    // Made for the first fade only: most tabs never change colour.
    std::unique_ptr<QVariantAnimation> m_fade;
};

// The panel tabs at the top of the main column: one wrapping row of pills that can be collapsed
// to its first line with a chevron once it needs more than one.
class PanelNavigationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSideMargin = 8;
    static constexpr int kVerticalMargin = 4;
    static constexpr int kSpacing = 4;
    static constexpr int kAnimationMs = 300;

    PanelNavigationBar(PanelsStore& panels, SettingsManager& settings, QWidget* parent = nullptr);
    ~PanelNavigationBar() override;

    bool isExpanded() const { return m_expanded; }
    double measuredHeight() const { return m_measuredHeight; }
    bool hasChevron() const;
    void toggleExpanded();
    // Height the rows area is heading for (it animates there).
    int targetAreaHeight() const { return m_targetAreaHeight; }
    QList<PanelPill*> pills() const;
    // Number of rows the pills take at the current width.
    int rowCount() const;
    // Pills whose row lies inside the shown area.
    QList<PanelPill*> visiblePills() const;
    // The tab at a point of the rows area, or none.
    PanelPill* pillAt(QPoint point) const;
    // Height of the rows area as drawn now, part of the way through an animation.
    int shownAreaHeight() const { return m_areaHeight; }

    // The bar is as tall as its rows at the width it is given: the column's layout asks before the
    // first frame, so the first frame already has the rows the column's width makes.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class PanelPill;
    friend class PanelPillRows;

    void rebuild();
    void layoutPills();
    void scheduleMeasure();
    void measure();
    void updateArea();
    double scale() const;
    double singleRowLimit() const;
    // Height of the wrapped rows, without the margins.
    int rowsHeight() const;
    // Height of the rows and their margins were the tabs laid out at that width; 0 without tabs.
    int naturalAreaHeight(int width) const;
    int collapsedAreaHeight() const;
    void placeChildren();
    // The tabs whose rectangles meet a rectangle of the rows area, first to last.
    std::pair<qsizetype, qsizetype> pillRange(const QRect& area) const;
    void selectPanel(const QString& panelId);
    void repaintPill(const PanelPill& pill);

    PanelsStore& m_panelsStore;
    SettingsManager& m_settings;

    bool m_expanded = true;
    double m_measuredHeight = 0;
    double m_lastWidth = 0;
    int m_lastCount = -1;
    double m_lastScale = -1;
    bool m_measureScheduled = false;

    PanelPillRows* m_area = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_line = nullptr;
    QWidget* m_chevronStrip = nullptr;
    QAbstractButton* m_chevron = nullptr;
    // In the order of the panel list, laid out in that order row by row.
    std::vector<std::unique_ptr<PanelPill>> m_pills;
    int m_targetAreaHeight = 0;
    int m_areaHeight = 0;
    // Until the bar's first frame its height changes at once: there is nothing on screen to
    // animate from, only the width the bar had before the column gave it its own.
    bool m_drawn = false;
    QVariantAnimation* m_heightAnimation = nullptr;
    QVariantAnimation* m_turnAnimation = nullptr;
    double m_chevronTurn = 0.5;
};

} // namespace qb

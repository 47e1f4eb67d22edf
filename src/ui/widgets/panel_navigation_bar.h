#pragma once

#include "models/panel_definition.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace qb {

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

// One panel's tab: its title on one line, cut with an ellipsis, in the colours of its state.
class PanelPill : public QAbstractButton
{
    Q_OBJECT
public:
    PanelPill(const QString& panelId, QWidget* parent = nullptr);

    const QString& panelId() const { return m_panelId; }
    void setPanel(const PanelDefinition& panel, bool selected, QSize size);
    bool isSelectedPill() const { return m_selected; }
    PillColors targetColors() const { return m_target; }
    // The title as drawn, with the ellipsis where it is cut.
    QString shownTitle() const;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_panelId;
    bool m_selected = false;
    PillColors m_from;
    PillColors m_target;
    PillColors m_shown;
    QVariantAnimation* m_fade = nullptr;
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

    explicit PanelNavigationBar(QWidget* parent = nullptr);
    PanelNavigationBar(PanelsStore& panels, SettingsManager& settings, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    double measuredHeight() const { return m_measuredHeight; }
    bool hasChevron() const;
    void toggleExpanded();
    // Height the rows area is heading for (it animates there).
    int targetAreaHeight() const { return m_targetAreaHeight; }
    QList<PanelPill*> pills() const { return m_pills; }
    // Number of rows the pills take at the current width.
    int rowCount() const;
    // Pills whose row lies inside the shown area.
    QList<PanelPill*> visiblePills() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutPills();
    void scheduleMeasure();
    void measure();
    void updateArea();
    double scale() const;
    double singleRowLimit() const;
    // Height of the wrapped rows, without the margins.
    int rowsHeight() const;

    PanelsStore& m_panelsStore;
    SettingsManager& m_settings;

    bool m_expanded = true;
    double m_measuredHeight = 0;
    double m_lastWidth = 0;
    int m_lastCount = -1;
    double m_lastScale = -1;
    bool m_measureScheduled = false;

    QWidget* m_area = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_line = nullptr;
    QWidget* m_chevronStrip = nullptr;
    QAbstractButton* m_chevron = nullptr;
    QList<PanelPill*> m_pills;
    int m_targetAreaHeight = 0;
    QVariantAnimation* m_heightAnimation = nullptr;
    QVariantAnimation* m_turnAnimation = nullptr;
    double m_chevronTurn = 0.5;
};

} // namespace qb

#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qb {

// The white box the main column and the side panels sit in, with 8 pixels of room on every side.
// Rounded, it has 8-pixel corners and a light grey edge; plain, square corners and no edge.
class PanelCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 8;
    static constexpr double kRadius = 8;

    explicit PanelCard(bool rounded, QWidget* parent = nullptr);

    bool isRounded() const { return m_rounded; }
    // Where the card's content goes.
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_rounded;
    QVBoxLayout* m_layout;
};

} // namespace qb

#pragma once

#include <QWidget>

class QVariantAnimation;

namespace qb {

// A turning arc, shown while something runs: the panels loading, a recovery action.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
};

} // namespace qb

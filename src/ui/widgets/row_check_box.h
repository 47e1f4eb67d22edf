#pragma once

#include <QCheckBox>

namespace qb {

// A check box that a click anywhere on its row toggles, not only on the box and its text.
class RowCheckBox final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace qb

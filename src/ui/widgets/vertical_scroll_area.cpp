#include "ui/widgets/vertical_scroll_area.h"

namespace qb {

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void VerticalScrollArea::setContent(QWidget* content)
{
    // A resizable scroll area never makes its widget narrower than the widget's smallest size;
    // ignoring the width policy lets it be the viewport's width, whatever its children ask.
    QSizePolicy policy = content->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    content->setSizePolicy(policy);
    setWidget(content);
}

} // namespace qb

#pragma once

#include <QScrollArea>

namespace qb {

// A scroll area for a side panel's column: its content is always exactly as wide as the area and
// only scrolls up and down. A child that asks for more width than there is gets less (labels
// elide), instead of the content growing past the panel and being cut at its right, or being
// scrolled sideways when a control in it takes the focus.
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    // Takes the column as the area's widget.
    void setContent(QWidget* content);
};

} // namespace qb

#pragma once

#include "ui/theme/app_theme.h"

#include <QIcon>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

// The quiet grey, grouped look of the side panels: titled sections holding a rounded box, rows of
// equal buttons, dividers and captions.
namespace qb {

// Style sheet for the filled and outlined buttons of the side panels; install it on a container to
// style every QPushButton and QToolButton inside.
QString macButtonStyle();
// Style sheet for a button inside such a container that keeps exactly this size and draws no face
// of its own (a swatch, a small arrow): the buttons' padding and least height would stretch it.
QString macBareButtonStyle(QSize size);

// A title row (optional icon, title, optional trailing view) above a rounded grey box holding the
// children in a left-aligned column. Children that expand horizontally fill the box's width;
// others keep their own width. The section takes ownership of the children and the trailing view.
class MacSection : public QWidget
{
    Q_OBJECT
public:
    MacSection(const QString& title, const QList<QWidget*>& children, const QIcon& icon = QIcon(),
               QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};

// A row that gives every child an equal share of its width, 8 pixels apart. The children's own
// widths are ignored.
class MacButtonRow : public QWidget
{
    Q_OBJECT
public:
    explicit MacButtonRow(const QList<QWidget*>& children, QWidget* parent = nullptr);
};

// A 1-pixel line with 10 pixels of space above and below.
class MacDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb kColor = designColor(ColorRole::sectionDivider);

    explicit MacDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Small grey explanatory text.
class MacCaption : public QLabel
{
    Q_OBJECT
public:
    explicit MacCaption(const QString& text, QWidget* parent = nullptr);
};

} // namespace qb

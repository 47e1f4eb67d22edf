#pragma once

#include "models/button_size_preset.h"
#include "models/button_template.h"
#include "services/template_filter.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace qb {

// The colours a template chip is drawn in: its own background (the default blue when it has none
// or an unreadable one), and its own text colour, else black on a light and white on a dark
// background.
struct ChipColors
{
    QColor background;
    QColor text;
};
ChipColors chipColors(const ButtonTemplate& buttonTemplate);

// Light when the weighted sum of the 0-255 channels (0.299 red, 0.587 green, 0.114 blue) passes
// half of 255.
bool isLightColor(const QColor& color);

// The templates the panel builder shows, in order, at one size preset: pointers into the loaded
// catalogue, which the model holds on to, so that filtering thousands of templates copies none. Rows
// are drawn by TemplateChipDelegate from the roles: the label (display), the cut output (tooltip)
// and the chip's colours (background, foreground).
class TemplateChipsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    using Catalogue = std::shared_ptr<const TemplateCatalogue>;
    // shown points into catalogue.
    void setTemplates(Catalogue catalogue, std::vector<const ButtonTemplate*> shown,
                      ButtonSizePreset::Value preset);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ButtonTemplate& templateAt(int row) const { return *m_shown[static_cast<size_t>(row)]; }
    ButtonSizePreset::Value preset() const { return m_preset; }
    QSize chipSize() const;

private:
    Catalogue m_catalogue;
    std::vector<const ButtonTemplate*> m_shown;
    ButtonSizePreset::Value m_preset = ButtonSizePreset::standard;
};

// Paints one chip: a box with 6-pixel corners in its background, the label centred on one line
// and cut with an ellipsis, in a medium weight sized by the preset.
class TemplateChipDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row whose chip is being dragged, drawn faint meanwhile; -1 for none.
    void setDraggedRow(int row) { m_draggedRow = row; }

    // The chip of index drawn into rect.
    static void paintChip(QPainter* painter, const QRectF& rect, const QModelIndex& index);

private:
    int m_draggedRow = -1;
};

// The chips in a wrapping flow, scrolling vertically; only the chips on screen are painted, so a
// list of any length opens and scrolls in the time of one screen. A chip dragged away carries the
// template's drag data at the preset's size and the point where it was grabbed; a click does
// nothing.
class TemplateChipsView final : public QListView
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    static constexpr int kMargin = 10;

    explicit TemplateChipsView(QWidget* parent = nullptr);

    TemplateChipsModel* chipsModel() const { return m_model; }
    // Where the chip of row is, in the viewport's coordinates.
    QRect chipRect(int row) const;
    // What a drag of row's chip carries when grabbed at grabbedAt (the chip's own coordinates).
    QMimeData* dragData(int row, QPointF grabbedAt) const;
    // The row being dragged now, or -1.
    int draggedRow() const { return m_draggedRow; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void startChipDrag(int row, QPointF grabbedAt);
    void setDraggedRow(int row);

    TemplateChipsModel* m_model;
    TemplateChipDelegate* m_delegate;
    std::optional<QPoint> m_press;
    int m_pressedRow = -1;
    int m_draggedRow = -1;
};

// The category list's rows: "All" with the count of every template, a faint divider, then each
// category with the length of its list, counted before any filtering.
class TemplateCategoriesModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        CountRole = Qt::UserRole + 1,
        SelectedRole,
        DividerRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // categories and counts are of the same length.
    void setCategories(const QStringList& categories, const QList<int>& counts, int total);
    void setSelected(const QString& category);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The name of a row, empty for the divider.
    QString nameAt(int row) const;
    int rowOf(const QString& category) const;

private:
    QStringList m_names;
    QList<int> m_counts;
    QString m_selected;
};

// Paints a category row: the name on one line cut with an ellipsis and the count at the right;
// the selected row on the primary colour, a row under the pointer on a faint box.
class TemplateCategoryDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The category list: a column of rows, only those on screen painted; a click on a row selects its
// category.
class TemplateCategoriesView final : public QListView
{
    Q_OBJECT
public:
    explicit TemplateCategoriesView(QWidget* parent = nullptr);

    TemplateCategoriesModel* categoriesModel() const { return m_model; }

Q_SIGNALS:
    void categoryClicked(const QString& category);

private:
    TemplateCategoriesModel* m_model;
};

} // namespace qb

#pragma once

#include "models/interactive_panel_spec.h"

#include <QAbstractListModel>
#include <QMap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;

namespace qb {

// The items of an interactive panel in their order, as the inspector lists them. A new list that
// keeps the items in place reports a change of their data only; an item added, removed or moved
// is reported as such, so that the rows on screen keep their widgets through a write and a click
// that follows it still lands on the row it was aimed at.
class InteractiveItemsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        KindRole = Qt::UserRole + 1,
        IdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setItems(const QList<PanelItem>& items);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const PanelItem& itemAt(int row) const { return m_items[row]; }
    // The first row holding an item of that id, -1 when there is none.
    int rowOf(const QString& id) const;

private:
    // Reports the items missing from items as removed, when it keeps the others in their order.
    bool removeStretches(const QList<PanelItem>& items);

    QList<PanelItem> m_items;
};

// What a row asks of the sections that own the list; every edit is one call.
struct InteractiveItemHooks
{
    std::function<void(const QString& id, bool on)> setIncluded;
    std::function<void(const QString& id)> editFinding;
    std::function<void(const QString& id, const QString& title)> beginHeadingEdit;
    std::function<void(const QString& id, const QString& text)> commitHeadingEdit;
    std::function<void(const QString& text)> headingEdited;
    std::function<void(const QString& id)> pickImage;
    std::function<void(const QString& id)> deleteItem;
    // Moves the item at from into the gap before the item at gap.
    std::function<void(int from, int gap)> moveItem;
    std::function<bool(const QString& id)> isEditingHeading;
    // Watches the inline heading field (a press outside it ends the edit).
    QObject* headingFilter = nullptr;
};

// Makes the widget of a row (handle, content, delete button) for the rows on screen and fills it
// from the model; a row's height depends only on its kind, so the list knows every row's place
// without a widget for it.
class InteractiveItemsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit InteractiveItemsDelegate(InteractiveItemHooks hooks, QObject* parent = nullptr);
    ~InteractiveItemsDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The rows are drawn by their widgets.
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}

    // The height of a row showing an item of this kind (PanelItem::Kind's index) in that list.
    int rowHeight(size_t kind, QWidget* within) const;
    // The styles changed: rows are measured again.
    void forgetHeights() const { m_heights.clear(); }
    const InteractiveItemHooks& hooks() const { return m_hooks; }

private:
    InteractiveItemHooks m_hooks;
    mutable std::vector<int> m_heights;
};

// The list of items, as tall as all its rows: the inspector around it scrolls, the list does not.
// Only the rows inside the scrolling area's view (and the row in use, such as a heading being
// renamed) have widgets, so a list of any length opens in the time of one screen.
class InteractiveItemsView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 2;

    explicit InteractiveItemsView(QWidget* parent = nullptr);

    // Shows model's rows with the widgets of delegate; both stay with the caller.
    void setModel(InteractiveItemsModel* model, InteractiveItemsDelegate* delegate);
    InteractiveItemsModel* model() const { return m_model; }

    // The widget of a row while it has one.
    QWidget* rowWidget(int row) const { return m_live.value(row, nullptr); }
    // The row a widget of this list shows, -1 when none.
    int rowOfWidget(const QWidget* widget) const;
    QRect rowRect(int row) const;
    // Scrolls the area around the list so that the row is on screen, and builds it at once.
    void reveal(int row);
    // Keeps the widget of this row (-1: none) wherever it is scrolled to.
    void setPinnedRow(int row);
    // Fills the rows that have widgets from the model again.
    void refillRows();

    // The gap a row dragged to y (in the list's coordinates) falls into, marked by a line there.
    int showDropAt(int y);
    void hideDrop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void connectModel();
    void onReset();
    void onInserted(int first, int last);
    void onRemoved(int first, int last);
    void onMoved(int first, int last, int destination);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void findScrollArea();
    void relayout();
    void updateLive();
    // The part of the list the scrolling area shows, in the list's coordinates.
    QRect shownRect() const;
    int rowAtY(int y) const;
    int heightOf(int row) const;
    void destroyRow(QWidget* widget);
    void placeRow(QWidget* widget, int row) const;

    InteractiveItemsModel* m_model = nullptr;
    InteractiveItemsDelegate* m_delegate = nullptr;
    // tops[row] is where the row starts; tops[rowCount] the list's height.
    std::vector<int> m_tops;
    QMap<int, QWidget*> m_live;
    int m_pinned = -1;
    QPointer<QAbstractScrollArea> m_scroll;
    QWidget* m_dropMarker = nullptr;
    bool m_updateQueued = false;
    bool m_updating = false;
};

} // namespace qb

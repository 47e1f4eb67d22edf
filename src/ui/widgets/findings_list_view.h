#pragma once

#include "models/interactive_panel_spec.h"
#include "stores/interactive_findings_store.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class QLabel;

namespace qb {

class FindingRow;
class ImageCache;
class SettingsManager;

// The entries of the findings list in the order they are shown: the findings with the headings,
// dividers and pictures between them. It holds the slice of the panel's content the list shows;
// the answers stay in the answer store.
class FindingsListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind
    {
        finding,
        categoryHeading,
        sectionHeading,
        sectionBreak,
        image,
    };
    enum Role
    {
        KindRole = Qt::UserRole + 1,
        FindingIdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Every item in item order, when some item is not a finding; else the groups, each under its
    // category's heading (none for the trailing group of ungrouped findings).
    void setSequential(const QList<PanelItem>& items);
    void setGrouped(const QList<FindingGroup>& groups);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Kind kindAt(int row) const { return m_entries[row].kind; }
    const InteractiveFinding& findingAt(int row) const { return m_findings[m_entries[row].ref]; }
    const ImageItem& imageAt(int row) const { return m_images[m_entries[row].ref]; }
    const QString& textAt(int row) const { return m_texts[m_entries[row].ref]; }
    // The first row of a finding: two findings sharing an id share their answers, and a scroll
    // goes to the first. -1 when there is none.
    int rowOf(const QString& findingId) const { return m_firstRow.value(findingId, -1); }

private:
    struct Entry
    {
        Kind kind;
        int ref;
    };
    void clear();
    void addFinding(const InteractiveFinding& finding);
    void addText(Kind kind, const QString& text);

    std::vector<Entry> m_entries;
    QList<InteractiveFinding> m_findings;
    QList<ImageItem> m_images;
    QStringList m_texts;
    QHash<QString, int> m_firstRow;
};

// Makes the widget of an entry and tells its height at a width before it exists, so that only the
// entries on screen need widgets.
class FindingsRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    FindingsRowDelegate(QColor accent, InteractiveFindingsNotifier& store, SettingsManager& settings,
                        ImageCache& images, QObject* parent = nullptr);
    ~FindingsRowDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The height at option.rect's width; the width itself is the row's.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The rows are drawn by their widgets.
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    // Heights told so far are stale: the scores were revealed or hidden, the width changed.
    void forgetHeights() const { m_controlHeights.clear(); }

private:
    int findingHeight(const InteractiveFinding& finding, int width) const;
    int controlHeight(const InteractiveFinding& finding, int width) const;

    QColor m_accent;
    InteractiveFindingsNotifier& m_store;
    SettingsManager& m_settings;
    ImageCache& m_images;
    // Never shown: they measure wrapped texts as the rows' own labels lay them out.
    std::unique_ptr<QLabel> m_nameProbe;
    std::unique_ptr<QLabel> m_descriptionProbe;
    std::unique_ptr<QLabel> m_headingProbe;
    // Control heights by the shape of the control, at the last width asked.
    mutable QHash<QString, int> m_controlHeights;
    mutable int m_controlWidth = -1;
};

// The findings list: one column of entries 8 pixels apart inside a 10-pixel margin, scrolling
// vertically. Only the entries that are on screen have widgets; the others are known by their
// heights, so a list of any length opens and redraws in the time of one screen.
class FindingsListView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kMargin = 10;
    static constexpr int kSpacing = 8;

    explicit FindingsListView(QWidget* parent = nullptr);

    // Shows model's entries with the widgets of delegate; both stay with the caller.
    void setModel(FindingsListModel* model, FindingsRowDelegate* delegate);
    FindingsListModel* model() const { return m_model; }

    // The rows of findings that have widgets now, in list order.
    QList<FindingRow*> liveRows() const;
    // The widget of a finding's first row while it is on screen.
    FindingRow* rowFor(const QString& findingId) const;
    // Where an entry lies in the list's own coordinates (0 at the top of the first margin).
    QRect entryRect(int row) const;
    int contentHeight() const;
    // Scrolls so that the entry is on screen, and lays the screen out at once.
    void reveal(int row);
    // Reads the answers again into the widgets on screen.
    void refreshRows();
    // The heights told before are stale (the scores were revealed or hidden).
    void forgetHeights();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reset();
    // Deletes the widgets of the entries outside [from, to).
    void dropLiveOutside(int from, int to);
    void layoutEntries();
    int rowWidth() const;
    int measure(int row, QWidget* widget) const;
    void updateTops();

    FindingsListModel* m_model = nullptr;
    FindingsRowDelegate* m_delegate = nullptr;
    std::vector<int> m_heights; // -1: not known at this width
    std::vector<int> m_tops;
    bool m_topsStale = true;
    int m_heightsWidth = -1;
    QMap<int, QWidget*> m_live;
    // The rows on screen to measure at the next layout (new, or their content asked for a layout).
    QSet<const QObject*> m_remeasure;
    bool m_laying = false;
    bool m_layoutAgain = false;
};

} // namespace qb

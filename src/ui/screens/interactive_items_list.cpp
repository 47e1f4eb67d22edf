/*
 * Shows the items of an interactive panel as a list of row widgets. The model compares each new
 * item list with the old one and reports the narrowest change it can find: a data refresh, an
 * insertion, a removal, a single move, scattered removals, or a reset. The delegate builds one row
 * widget per item, fills it from the model and measures row heights once per kind. The view places
 * rows from running sums of those heights and keeps widgets only for rows near the visible part of
 * the enclosing scroll area, plus one pinned row; model signals make it remap those widgets by row
 * before it lays out again. Rows answer user actions through the hooks, and a drag on a row's
 * handle asks the view for a drop gap before calling moveItem.
 */
#include "ui/screens/interactive_items_list.h"

#include "l10n/generated/app_localizations.h"
#include "services/panel_image_service.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyphs.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace qb {

namespace {

// Rows built beyond each edge of the screen, so that a step of the wheel finds them ready.
constexpr int kOverscanRows = 2;

// Two items count as the same when kind and id agree, even if their data differ, so a renamed
// heading is a data change rather than a removal and an insertion.
bool sameItem(const PanelItem& a, const PanelItem& b)
{
    return a.kind().index() == b.kind().index() && a.id() == b.id();
}

// A label that reports a click.
class ClickLabel : public QLabel
{
public:
    // onClick may be empty, as for the image name; a release then does nothing.
    ClickLabel(const char* name, std::function<void()> onClick) : m_onClick(std::move(onClick))
    {
        setObjectName(QLatin1String(name));
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        setFont(pixelFont(12));
    }

protected:
    // Fires only when the left button is released inside the label, so pressing and dragging off
    // the label cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) {
            m_onClick();
        }
    }

private:
    std::function<void()> m_onClick;
};

// The grey handle by which a row is dragged; it reports the pointer in its own coordinates.
class DragHandle : public QWidget
{
public:
    // Both receive points in the handle's own coordinates; the row maps them into the list.
    std::function<void(QPoint)> onMove;
    std::function<void(QPoint)> onDrop;

    DragHandle()
    {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedSize(16, 20);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    // The 20-pixel glyph box is shifted 2 pixels left, so it overhangs the 16-pixel-wide handle on
    // both sides.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        drawGlyph(p, Glyph::dragHandle, QRectF(-2, 0, 20, 20), themeColor(ColorRole::dragHandle));
    }
    // Only a left press arms the drag; moves that were not preceded by one are ignored.
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->button() == Qt::LeftButton; }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_pressed && onMove) {
            onMove(event->position().toPoint());
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release of any other button leaves the drag armed.
        if (m_pressed && event->button() == Qt::LeftButton) {
            m_pressed = false;
            if (onDrop) {
                onDrop(event->position().toPoint());
            }
        }
    }

private:
    bool m_pressed = false;
};

// The horizontal line of a section break, interrupted by its word.
class BreakLine : public QWidget
{
public:
    BreakLine()
    {
        setObjectName(QStringLiteral("sectionBreak"));
        setFixedHeight(18);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The word gets its width plus 12 pixels of padding in the middle, with a line from each edge
    // up to it. For example, a width of 200 and a word of 40 give textWidth 52 and left 74, so the
    // lines run 0–74 and 126–200.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QString word = AppLocalizations::of().sectionBreakLabel();
        p.setFont(pixelFont(10));
        const int textWidth = p.fontMetrics().horizontalAdvance(word) + 12;
        const int middle = height() / 2;
        const int left = (width() - textWidth) / 2;
        p.setPen(QPen(themeColor(ColorRole::editorCardBorder), 1));
        p.drawLine(0, middle, left, middle);
        p.drawLine(left + textWidth, middle, width(), middle);
        p.setPen(themeColor(ColorRole::sectionSecondaryText));
        p.drawText(QRect(left, 0, textWidth, height()), Qt::AlignCenter, word);
    }
};

// One row: the drag handle, the item's content by its kind, and the delete button. It holds the
// id of the item it was made for; the list gives it another row's item only of the same id.
class ItemRow : public QWidget
{
public:
    // Builds the content for the item's kind only once; later changes come through fill. Any item
    // that is not a finding, heading or break is treated as an image. m_hooks refers to the
    // delegate's hooks object.
    ItemRow(const InteractiveItemHooks& hooks, const PanelItem& item, QWidget* parent)
        : QWidget(parent), m_hooks(hooks), m_id(item.id())
    {
        const AppLocalizations& messages = AppLocalizations::of();
        setObjectName(QStringLiteral("itemRow"));
        setProperty("itemId", m_id);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(6);
        auto* handle = new DragHandle;
        // Moves the drop marker as the pointer moves, with the point mapped into the list's
        // coordinates.
        handle->onMove = [this, handle](QPoint p) {
            if (auto* list = listView()) {
                list->showDropAt(handle->mapTo(list, p).y());
            }
        };
        // The row is looked up when the drop happens, because rows may have shifted since the row
        // was built. Dropping into the gap just before or just after the row (row or row + 1)
        // keeps the order, so no move is asked for. For example, from row 3, gaps 3 and 4 do
        // nothing and gap 0 moves the item to the top.
        handle->onDrop = [this, handle](QPoint p) {
            auto* list = listView();
            if (!list) {
                return;
            }
            const int gap = list->showDropAt(handle->mapTo(list, p).y());
            list->hideDrop();
            const int row = list->rowOfWidget(this);
            if (row >= 0 && gap != row && gap != row + 1) {
                m_hooks.moveItem(row, gap);
            }
        };
        layout->addWidget(handle);
        if (item.as<FindingItem>()) {
            addFindingContent(layout, messages);
        } else if (item.as<SectionHeadingItem>()) {
            addHeadingContent(layout);
        } else if (item.as<SectionBreakItem>()) {
            layout->addWidget(new BreakLine, 1);
        } else {
            addImageContent(layout);
        }
        auto* remove =
            glyphButton(Glyph::bin, ColorRole::destructiveAction, messages.menuDelete(), "deleteItem", 16);
        // The delete button reports the id rather than the row, so it stays right after rows
        // shift.
        connect(remove, &QToolButton::clicked, this, [this] { m_hooks.deleteItem(m_id); });
        layout->addWidget(remove);
    }

    // Updates what the row shows without rebuilding it; setEditorData calls it on every data
    // change. editingHeading swaps the heading label for its field.
    void fill(const PanelItem& item, bool editingHeading)
    {
        const AppLocalizations& messages = AppLocalizations::of();
        if (const auto* finding = item.as<FindingItem>()) {
            // The state is set only when it differs, and under a signal blocker, so a refill does
            // not echo back to setIncluded.
            if (m_include->isChecked() != finding->finding.includeInOutput) {
                const QSignalBlocker block(m_include);
                m_include->setChecked(finding->finding.includeInOutput);
            }
            const QString name = finding->finding.testName;
            setElided(name.isEmpty() ? messages.untitledFindingPlaceholder() : name);
        } else if (const auto* heading = item.as<SectionHeadingItem>()) {
            // The raw title is kept as a property so that a click starts editing with the real
            // title, not the elided text or the placeholder. An empty title shows the placeholder
            // in normal weight and the secondary colour.
            m_text->setProperty("title", heading->title);
            m_text->setFont(pixelFont(12, heading->title.isEmpty() ? QFont::Normal : QFont::Bold));
            setColor(heading->title.isEmpty() ? ColorRole::sectionSecondaryText : ColorRole::sectionTitle);
            setElided(heading->title.isEmpty() ? messages.clickToSetHeadingPlaceholder() : heading->title);
            m_text->setVisible(!editingHeading);
            m_editor->setVisible(editingHeading);
        } else if (const auto* image = item.as<ImageItem>()) {
            // An image counts as set only when a path is present and not empty; only its last
            // component is shown.
            const bool set = image->imagePath && !image->imagePath->isEmpty();
            setColor(set ? ColorRole::sectionTitle : ColorRole::sectionSecondaryText);
            setElided(set ? PanelImageService::lastPathComponent(*image->imagePath)
                          : messages.noImageSetLabel());
            m_imageButton->setText(set ? messages.actionChange() : messages.actionAddImageEllipsis());
        }
    }

protected:
    // Elides the text again at the new width.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_text) {
            setElided(m_full);
        }
    }

private:
    // The parent is the list view when updateLive built the row; otherwise this is null and the
    // drag handlers do nothing.
    InteractiveItemsView* listView() const { return qobject_cast<InteractiveItemsView*>(parentWidget()); }

    void addFindingContent(QHBoxLayout* layout, const AppLocalizations& messages)
    {
        m_include = new QCheckBox;
        m_include->setObjectName(QStringLiteral("includeFinding"));
        // User toggles go to setIncluded; fill blocks this signal when it changes the state
        // itself.
        connect(m_include, &QCheckBox::toggled, this, [this](bool on) { m_hooks.setIncluded(m_id, on); });
        layout->addWidget(m_include);
        // Clicking the name and clicking the pencil both open the finding.
        m_text = new ClickLabel("findingName", [this] { m_hooks.editFinding(m_id); });
        m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(m_text, 1);
        auto* edit = glyphButton(Glyph::pencil, ColorRole::sectionTitle, messages.editFindingTooltip(),
                                 "editFinding", 16);
        connect(edit, &QToolButton::clicked, this, [this] { m_hooks.editFinding(m_id); });
        layout->addWidget(edit);
    }

    void addHeadingContent(QHBoxLayout* layout)
    {
        m_text = new ClickLabel(
            "headingTitle", [this] { m_hooks.beginHeadingEdit(m_id, m_text->property("title").toString()); });
        m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(m_text, 1);
        m_editor = new QLineEdit;
        m_editor->setObjectName(QStringLiteral("headingEditor"));
        m_editor->setFont(pixelFont(12, QFont::Bold));
        // textEdited fires only for user edits, not for setText, and every keystroke is forwarded.
        // Return commits with the row's id and the field's text.
        connect(m_editor, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_hooks.headingEdited(text); });
        connect(m_editor, &QLineEdit::returnPressed, this,
                [this] { m_hooks.commitHeadingEdit(m_id, m_editor->text()); });
        // The filter is optional and is installed only when the hooks provide one.
        if (m_hooks.headingFilter) {
            m_editor->installEventFilter(m_hooks.headingFilter);
        }
        layout->addWidget(m_editor, 1);
    }

    void addImageContent(QHBoxLayout* layout)
    {
        auto* icon = new QLabel;
        icon->setTextFormat(Qt::PlainText);
        icon->setPixmap(
            glyphIcon(Glyph::photo, themeColor(ColorRole::sectionSecondaryText), 16).pixmap(16, 16));
        layout->addWidget(icon);
        // The image name has no click action, and the arrow cursor replaces the pointer that
        // ClickLabel sets.
        m_text = new ClickLabel("imageName", nullptr);
        m_text->setCursor(Qt::ArrowCursor);
        m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(m_text, 1);
        m_imageButton = new QPushButton;
        m_imageButton->setObjectName(QStringLiteral("pickImage"));
        m_imageButton->setFlat(true);
        connect(m_imageButton, &QPushButton::clicked, this, [this] { m_hooks.pickImage(m_id); });
        layout->addWidget(m_imageButton);
    }

    // m_full holds the untruncated text, which is also exposed as the "fullText" property.
    // m_elidedWidth starts at -1, so the first call always elides. Eliding to at least 40 pixels
    // keeps some text visible while the label still has no width from layout.
    void setElided(const QString& text)
    {
        // A refill with an unchanged text at an unchanged width leaves the label alone.
        if (text == m_full && m_text->width() == m_elidedWidth && !m_text->text().isEmpty()) {
            return;
        }
        m_full = text;
        m_elidedWidth = m_text->width();
        m_text->setProperty("fullText", text);
        m_text->setText(
            m_text->fontMetrics().elidedText(text, Qt::ElideRight, std::max(m_text->width(), 40)));
    }
    // Only the WindowText role changes, which is the colour a QLabel draws its text in.
    void setColor(ColorRole color)
    {
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::WindowText, themeColor(color));
        m_text->setPalette(palette);
    }

    // m_include, m_editor and m_imageButton stay null for kinds that have no such control, and
    // m_text stays null for a break; resizeEvent relies on that check.
    const InteractiveItemHooks& m_hooks;
    QString m_id;
    QString m_full;
    int m_elidedWidth = -1;
    QCheckBox* m_include = nullptr;
    QLabel* m_text = nullptr;
    QLineEdit* m_editor = nullptr;
    QPushButton* m_imageButton = nullptr;
};

// Null when the index belongs to another model; the delegate then returns no widget and a zero
// height.
const InteractiveItemsModel* itemsModel(const QModelIndex& index)
{
    return qobject_cast<const InteractiveItemsModel*>(index.model());
}

} // namespace

// --- model ---

void InteractiveItemsModel::setItems(const QList<PanelItem>& items)
{
    // Compared through a const reference: the list shares its items with the interactive panel, and a
    // write access would copy every one of them.
    const QList<PanelItem>& old = m_items;
    // prefix counts the leading items that match; suffix counts the trailing items that match,
    // limited to what the prefix left so the two never overlap. For example, old [A,B] and new
    // [A,X,B] give prefix 1 and suffix 1; since prefix + suffix equals before, row 1 is reported
    // inserted.
    const qsizetype before = old.size();
    const qsizetype after = items.size();
    qsizetype prefix = 0;
    while (prefix < before && prefix < after && sameItem(old[prefix], items[prefix])) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < before - prefix && suffix < after - prefix &&
           sameItem(old[before - 1 - suffix], items[after - 1 - suffix])) {
        ++suffix;
    }
    // After any structural report, every row is refilled, because items that kept their place may
    // still carry new data.
    const auto refillAll = [this] {
        if (!m_items.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(static_cast<int>(m_items.size()) - 1));
        }
    };
    // Same items in the same order: only the data changed.
    if (prefix == before && prefix == after) {
        m_items = items;
        refillAll();
        return;
    }
    if (prefix + suffix == before) {
        beginInsertRows({}, static_cast<int>(prefix), static_cast<int>(after - suffix - 1));
        m_items = items;
        endInsertRows();
        refillAll();
        return;
    }
    if (prefix + suffix == after) {
        beginRemoveRows({}, static_cast<int>(prefix), static_cast<int>(before - suffix - 1));
        m_items = items;
        endRemoveRows();
        refillAll();
        return;
    }
    // For example, old [A,B,C,D] and new [B,C,A,D] give prefix 0, suffix 1 and last 2. old[0]
    // equals items[2] and B and C shifted up by one, so row 0 moves to destination 3, which in
    // Qt's terms means before old row 3. The reverse case, [C,A,B,D], moves row 2 to destination
    // 0.
    if (before == after) {
        // One item taken out of the changed stretch and put back at its other end.
        const qsizetype last = before - suffix - 1;
        const auto shifted = [&](qsizetype from, qsizetype to, qsizetype offset) {
            for (qsizetype i = from; i <= to; ++i) {
                if (!sameItem(old[i], items[i + offset])) {
                    return false;
                }
            }
            return true;
        };
        const int first = static_cast<int>(prefix);
        const int end = static_cast<int>(last);
        if (sameItem(old[prefix], items[last]) && shifted(prefix + 1, last, -1)) {
            beginMoveRows({}, first, first, {}, end + 1);
            m_items = items;
            endMoveRows();
            refillAll();
            return;
        }
        if (sameItem(old[last], items[prefix]) && shifted(prefix, last - 1, 1)) {
            beginMoveRows({}, end, end, {}, first);
            m_items = items;
            endMoveRows();
            refillAll();
            return;
        }
    }
    // Anything else that is not a pure removal is reported as a reset, which rebuilds every
    // widget.
    if (removeStretches(items)) {
        refillAll();
        return;
    }
    beginResetModel();
    m_items = items;
    endResetModel();
}

// Walks the old list, matching each item against the next kept one; an item that does not match
// joins the current removed stretch or starts a new one. For example, old [A,B,C,D,E] and new
// [A,C,E] give stretches (1,1) and (3,3). If the walk cannot match the whole new list, nothing is
// reported and false is returned.
bool InteractiveItemsModel::removeStretches(const QList<PanelItem>& items)
{
    // Items taken out here and there (every item of an id that several share): each stretch is
    // reported removed, from the last, so that the rows left keep their widgets.
    const QList<PanelItem>& old = m_items;
    if (items.size() >= old.size()) {
        return false;
    }
    QList<std::pair<int, int>> removed;
    qsizetype kept = 0;
    for (qsizetype row = 0; row < old.size(); ++row) {
        if (kept < items.size() && sameItem(old[row], items[kept])) {
            ++kept;
        } else if (!removed.isEmpty() && removed.last().second == row - 1) {
            removed.last().second = static_cast<int>(row);
        } else {
            removed.append({static_cast<int>(row), static_cast<int>(row)});
        }
    }
    if (kept != items.size()) {
        return false;
    }
    // Going from the last stretch keeps the row numbers of earlier stretches valid while the later
    // ones are removed.
    for (qsizetype i = removed.size(); i-- > 0;) {
        const auto [first, last] = removed[i];
        beginRemoveRows({}, first, last);
        // The first removal copies the list once; the others change that copy in place.
        m_items.remove(first, last - first + 1);
        endRemoveRows();
    }
    // The same items, in the list that was given: it shares them with the interactive panel.
    m_items = items;
    return true;
}

// A flat list: no index has children.
int InteractiveItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

// Rows past the end and invalid indexes give an empty value. A section break has no display text.
QVariant InteractiveItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size()) {
        return {};
    }
    const PanelItem& item = m_items[index.row()];
    switch (role) {
    case KindRole:
        // The kind is reported as the index of its alternative, as in rowHeight.
        return static_cast<int>(item.kind().index());
    case IdRole:
        return item.id();
    case Qt::DisplayRole:
        if (const auto* finding = item.as<FindingItem>()) {
            return finding->finding.testName;
        }
        if (const auto* heading = item.as<SectionHeadingItem>()) {
            return heading->title;
        }
        if (const auto* image = item.as<ImageItem>()) {
            return image->imagePath.value_or(QString());
        }
        return {};
    default:
        return {};
    }
}

// A linear scan; duplicate ids resolve to the earliest row.
int InteractiveItemsModel::rowOf(const QString& id) const
{
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items[row].id() == id) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// --- delegate ---

InteractiveItemsDelegate::InteractiveItemsDelegate(InteractiveItemHooks hooks, QObject* parent)
    : QStyledItemDelegate(parent), m_hooks(std::move(hooks))
{}

InteractiveItemsDelegate::~InteractiveItemsDelegate() = default;

// The style option is ignored; the row is built from the item now at that row.
QWidget* InteractiveItemsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const
{
    const InteractiveItemsModel* model = itemsModel(index);
    return model ? new ItemRow(m_hooks, model->itemAt(index.row()), parent) : nullptr;
}

void InteractiveItemsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const InteractiveItemsModel* model = itemsModel(index);
    auto* row = dynamic_cast<ItemRow*>(editor);
    if (!model || !row) {
        return;
    }
    const PanelItem& item = model->itemAt(index.row());
    // The heading field is open only for a heading item whose id the isEditingHeading hook, when
    // present, reports.
    row->fill(item, item.as<SectionHeadingItem>() && m_hooks.isEditingHeading &&
                        m_hooks.isEditingHeading(item.id()));
}

// The width is taken from the option and the height from the item's kind. The const_cast exists
// because rowHeight parents its probe rows to this widget.
QSize InteractiveItemsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const InteractiveItemsModel* model = itemsModel(index);
    auto* within = const_cast<QWidget*>(option.widget);
    return {option.rect.width(), model ? rowHeight(model->itemAt(index.row()).kind().index(), within) : 0};
}

// m_heights is indexed by kind index, so the samples have to be listed in kind order. An unknown
// kind gives 0.
int InteractiveItemsDelegate::rowHeight(size_t kind, QWidget* within) const
{
    if (m_heights.empty()) {
        // Measured once on a hidden row of each kind inside the list, so that the styles around it
        // apply; a heading is measured with its title and with its field, so that opening the field
        // moves nothing.
        const PanelItem samples[] = {FindingItem{}, SectionHeadingItem{}, SectionBreakItem{}, ImageItem{}};
        for (const PanelItem& sample : samples) {
            // Each probe is a temporary child of within and goes away at the end of its loop turn;
            // its hooks are never fired.
            ItemRow probe(m_hooks, sample, within);
            probe.hide();
            probe.fill(sample, false);
            int height = probe.sizeHint().height();
            if (sample.as<SectionHeadingItem>()) {
                probe.fill(sample, true);
                height = std::max(height, probe.sizeHint().height());
            }
            m_heights.push_back(height);
        }
    }
    return kind < m_heights.size() ? m_heights[kind] : 0;
}

// --- view ---

InteractiveItemsView::InteractiveItemsView(QWidget* parent) : QWidget(parent)
{
    // The vertical size is fixed because relayout sets the height to the sum of the rows. The drop
    // marker stays hidden until a drag.
    setObjectName(QStringLiteral("itemList"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_dropMarker = new QFrame(this);
    m_dropMarker->setObjectName(QStringLiteral("dropMarker"));
    m_dropMarker->setFixedHeight(2);
    m_dropMarker->setStyleSheet(
        QStringLiteral("background: %1;").arg(themeColor(ColorRole::inspectorAccent).name()));
    m_dropMarker->hide();
}

void InteractiveItemsView::setModel(InteractiveItemsModel* model, InteractiveItemsDelegate* delegate)
{
    // Only the old model's connections to this view are dropped. onReset then drops every widget
    // and builds the visible rows afresh.
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
    }
    m_model = model;
    m_delegate = delegate;
    connectModel();
    onReset();
}

void InteractiveItemsView::connectModel()
{
    if (!m_model) {
        return;
    }
    // Each structural signal is turned into a remap of the live widgets by row, followed by a
    // layout and an update of which rows are live.
    connect(m_model, &QAbstractItemModel::modelReset, this, &InteractiveItemsView::onReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { onRemoved(first, last); });
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                onMoved(first, last, destination);
            });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &InteractiveItemsView::onDataChanged);
}

void InteractiveItemsView::destroyRow(QWidget* widget)
{
    // Hidden at once, so the row leaves the screen before its deferred deletion.
    widget->hide();
    // The row may be going because of a click on its own delete button: Qt's views hand such an
    // editor back to the delegate, which lets it finish the event it is in.
    m_delegate->destroyEditor(widget, QModelIndex());
}

void InteractiveItemsView::onReset()
{
    // A reset keeps no widget and clears the pin, because row numbers no longer mean anything.
    for (QWidget* widget : std::as_const(m_live)) {
        destroyRow(widget);
    }
    m_live.clear();
    m_pinned = -1;
    relayout();
    updateLive();
}

void InteractiveItemsView::onInserted(int first, int last)
{
    // Keys at or after first move down by count. For example, an insertion of rows 2–3 leaves the
    // widget at row 1 where it is and moves the one at row 2 to row 4. The pinned row moves the
    // same way.
    const int count = last - first + 1;
    QMap<int, QWidget*> live;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        live.insert(it.key() >= first ? it.key() + count : it.key(), it.value());
    }
    m_live = live;
    if (m_pinned >= first) {
        m_pinned += count;
    }
    relayout();
    updateLive();
}

void InteractiveItemsView::onRemoved(int first, int last)
{
    // Widgets of removed rows are destroyed, and later keys move up by count. A pinned row that
    // was removed is unpinned.
    const int count = last - first + 1;
    QMap<int, QWidget*> live;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        if (it.key() < first) {
            live.insert(it.key(), it.value());
        } else if (it.key() > last) {
            live.insert(it.key() - count, it.value());
        } else {
            destroyRow(it.value());
        }
    }
    m_live = live;
    if (m_pinned > last) {
        m_pinned -= count;
    } else if (m_pinned >= first) {
        m_pinned = -1;
    }
    relayout();
    updateLive();
}

void InteractiveItemsView::onMoved(int first, int last, int destination)
{
    const int count = last - first + 1;
    // Where each row of the old order is now: a stretch moved down lands before destination.
    const auto now = [&](int row) {
        if (row >= first && row <= last) {
            return destination > last ? row - first + destination - count : row - first + destination;
        }
        if (destination > last && row > last && row < destination) {
            return row - count;
        }
        if (destination < first && row >= destination && row < first) {
            return row + count;
        }
        return row;
    };
    QMap<int, QWidget*> live;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        live.insert(now(it.key()), it.value());
    }
    m_live = live;
    if (m_pinned >= 0) {
        m_pinned = now(m_pinned);
    }
    relayout();
    updateLive();
}

void InteractiveItemsView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Only rows that have widgets are refilled; the others are filled when they are built.
    for (auto it = m_live.lowerBound(topLeft.row()); it != m_live.end() && it.key() <= bottomRight.row();
         ++it) {
        m_delegate->setEditorData(it.value(), m_model->index(it.key()));
    }
}

void InteractiveItemsView::refillRows()
{
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        m_delegate->setEditorData(it.value(), m_model->index(it.key()));
    }
}

// m_tops holds running sums, with kSpacing between rows but not after the last. For example,
// heights 24, 18 and 24 give tops 0, 26 and 46 and a height of 70. Live widgets are then moved to
// their new places.
void InteractiveItemsView::relayout()
{
    const int count = m_model ? m_model->rowCount() : 0;
    m_tops.assign(static_cast<size_t>(count) + 1, 0);
    int y = 0;
    for (int row = 0; row < count; ++row) {
        m_tops[static_cast<size_t>(row)] = y;
        y += heightOf(row) + (row + 1 < count ? kSpacing : 0);
    }
    m_tops[static_cast<size_t>(count)] = y;
    setFixedHeight(y);
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        placeRow(it.value(), it.key());
    }
}

int InteractiveItemsView::heightOf(int row) const
{
    // The delegate measures inside the list, where the inspector's styles reach.
    return m_delegate->rowHeight(m_model->itemAt(row).kind().index(),
                                 const_cast<InteractiveItemsView*>(this));
}

QRect InteractiveItemsView::rowRect(int row) const
{
    // m_tops has rowCount + 1 entries, so rows outside 0..rowCount-1, and any row before the first
    // layout, give a null rect.
    if (row < 0 || static_cast<size_t>(row) + 1 >= m_tops.size()) {
        return {};
    }
    const int top = m_tops[static_cast<size_t>(row)];
    const int height = heightOf(row);
    return {0, top, width(), height};
}

void InteractiveItemsView::placeRow(QWidget* widget, int row) const
{
    widget->setGeometry(rowRect(row));
}

// A linear scan of the live widgets; any other widget, such as a probe row, gives -1.
int InteractiveItemsView::rowOfWidget(const QWidget* widget) const
{
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        if (it.value() == widget) {
            return it.key();
        }
    }
    return -1;
}

int InteractiveItemsView::rowAtY(int y) const
{
    // The last row that starts at or above y.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::max(0, static_cast<int>(it - m_tops.begin()) - 1);
}

// Takes the nearest ancestor scroll area. UniqueConnection keeps repeated shows from stacking
// scroll connections.
void InteractiveItemsView::findScrollArea()
{
    m_scroll.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            m_scroll = area;
            break;
        }
    }
    if (m_scroll) {
        m_scroll->viewport()->installEventFilter(this);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &InteractiveItemsView::updateLive, Qt::UniqueConnection);
    }
}

QRect InteractiveItemsView::shownRect() const
{
    if (!isVisible()) {
        return {};
    }
    // Without a scroll area, the window stands in for the viewport. A hidden list shows nothing,
    // so updateLive then drops every widget except the pinned one.
    const QWidget* frame = m_scroll ? m_scroll->viewport() : window();
    return rect() & QRect(mapFrom(frame, QPoint(0, 0)), frame->size());
}

void InteractiveItemsView::updateLive()
{
    if (!m_model || !m_delegate || m_updating) {
        return;
    }
    // m_updating blocks re-entry while widgets are shown and placed, since that can fire events
    // that call back into this method.
    m_updating = true;
    const int count = m_model->rowCount();
    const QRect shown = shownRect();
    int from = 0;
    int to = 0;
    if (count > 0 && !shown.isEmpty()) {
        // Rows run from from up to, but not including, to, with kOverscanRows added on each side.
        // For example, a view from row 10 to row 14 gives rows 8 to 16, clamped to the count.
        from = std::max(0, rowAtY(shown.top()) - kOverscanRows);
        to = std::min(count, rowAtY(shown.bottom()) + 1 + kOverscanRows);
    }
    for (auto it = m_live.begin(); it != m_live.end();) {
        // The pinned row is never dropped here, wherever it has been scrolled to.
        if ((it.key() < from || it.key() >= to) && it.key() != m_pinned) {
            destroyRow(it.value());
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    const auto build = [this](int row) {
        if (m_live.contains(row)) {
            return;
        }
        const QModelIndex index = m_model->index(row);
        QWidget* widget = m_delegate->createEditor(this, QStyleOptionViewItem(), index);
        m_delegate->setEditorData(widget, index);
        placeRow(widget, row);
        widget->show();
        m_live.insert(row, widget);
    };
    for (int row = from; row < to; ++row) {
        build(row);
    }
    // The pinned row is built even when it is off screen.
    if (m_pinned >= 0 && m_pinned < count) {
        build(m_pinned);
    }
    m_updating = false;
}

void InteractiveItemsView::reveal(int row)
{
    const QRect rect = rowRect(row);
    if (rect.isNull()) {
        return;
    }
    // Scrolling needs a QScrollArea with a widget. ensureVisible is given the row's height as its
    // vertical margin around the row's centre.
    if (auto* area = qobject_cast<QScrollArea*>(m_scroll.data()); area && area->widget()) {
        const QPoint center = mapTo(area->widget(), rect.center());
        area->ensureVisible(center.x(), center.y(), 0, rect.height());
    }
    // Builds the row even when nothing scrolled, so its widget exists when this returns.
    updateLive();
}

void InteractiveItemsView::setPinnedRow(int row)
{
    // A previously pinned row that is now off screen loses its widget in updateLive.
    m_pinned = row;
    updateLive();
}

int InteractiveItemsView::showDropAt(int y)
{
    // The gap ranges from 0 to rowCount. For example, with tops 0, 26 and 46, y = 30 falls in row
    // 1, whose centre is at 34, so the gap is 1 and the marker sits at y 25. An empty list always
    // gives gap 0 with the marker at the top.
    const int count = m_model ? m_model->rowCount() : 0;
    int gap = 0;
    if (count > 0) {
        // Below the middle of a row, the gap after it.
        const int row = rowAtY(y);
        gap = y > rowRect(row).center().y() ? row + 1 : row;
    }
    int markerY = 0;
    if (count > 0) {
        markerY = gap < count ? m_tops[static_cast<size_t>(gap)] - 1 : rowRect(count - 1).bottom() + 1;
    }
    m_dropMarker->setGeometry(0, markerY, width(), 2);
    m_dropMarker->show();
    // Raised so the marker draws above the row widgets.
    m_dropMarker->raise();
    return gap;
}

void InteractiveItemsView::hideDrop()
{
    m_dropMarker->hide();
}

bool InteractiveItemsView::eventFilter(QObject* watched, QEvent* event)
{
    // A resize of the viewport changes which rows are shown. The event is passed on, never
    // consumed.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        updateLive();
    }
    return QWidget::eventFilter(watched, event);
}

// Each show looks up the enclosing scroll area again and builds the rows now on screen; while the
// list is hidden, shownRect is empty.
void InteractiveItemsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    findScrollArea();
    updateLive();
}

void InteractiveItemsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // rowRect takes the list's width, so a width change needs every live row placed again.
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        placeRow(it.value(), it.key());
    }
    updateLive();
}

void InteractiveItemsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Heights are measured by the delegate and cached, so a style or font change clears them and
    // lays the rows out again.
    if (m_delegate && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
        m_delegate->forgetHeights();
        relayout();
    }
}

// Moving within the parent changes which part of the list the scroll area shows.
void InteractiveItemsView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateLive();
}

// Draws nothing itself and builds nothing during the paint: an exposed row without a widget
// schedules one deferred updateLive, and m_updateQueued keeps further paints from queuing more.
void InteractiveItemsView::paintEvent(QPaintEvent* event)
{
    // The sections above the list can grow or shrink without the list itself moving in its own
    // parent: a part brought on screen that way is built in the next turn.
    if (m_updateQueued || !m_model || m_model->rowCount() == 0) {
        return;
    }
    const QRect exposed = event->rect();
    for (int row = rowAtY(exposed.top()); row <= std::min(m_model->rowCount() - 1, rowAtY(exposed.bottom()));
         ++row) {
        if (!m_live.contains(row)) {
            m_updateQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_updateQueued = false;
                updateLive();
            });
            return;
        }
    }
}

} // namespace qb

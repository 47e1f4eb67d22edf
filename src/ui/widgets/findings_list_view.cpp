/*
 * Shows a panel's entries as a scrolling column that builds widgets only for the rows on screen.
 * FindingsListModel turns either a sequence of panel items or a list of finding groups into one
 * flat list of rows, each tagged with a kind and an index into that kind's store.
 * FindingsRowDelegate builds each row's widget and estimates heights for rows not on screen, using
 * reusable probe labels and a per-width cache of control heights. FindingsListView keeps a height
 * and a top for each row, lays out the visible ones, and remeasures a row when its widget asks for
 * a new layout. A model reset, a resize or a scroll each lead to layoutEntries, which repeats
 * until the heights stop changing.
 */
#include "ui/widgets/findings_list_view.h"

#include "stores/interactive_findings_store.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/finding_rows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qb {

namespace {

void setWindowTextColor(QWidget* widget, QColor color)
{
    // The label's text follows the WindowText role, so the colour is set through a copy of its
    // palette.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QLabel* makeSectionHeading(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("sectionHeading"));
    // Plain text keeps markup in a panel's title from being read as rich text; word wrap makes the
    // height depend on the width, so it is measured through heightForWidth.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(pixelFont(16, QFont::Bold));
    setWindowTextColor(title, themeColor(ColorRole::findingsText));
    return title;
}

QLabel* makeCategoryHeading(const QString& category, QColor accent, QWidget* parent)
{
    // Written as the panel writes it: a category's case can carry meaning ("mRS").
    auto* heading = new QLabel(category, parent);
    heading->setObjectName(QStringLiteral("categoryHeading"));
    heading->setTextFormat(Qt::PlainText);
    QFont font = pixelFont(11, QFont::Bold);
    // One pixel of extra space between letters, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    heading->setFont(font);
    setWindowTextColor(heading, accent);
    return heading;
}

// A thin line with 12 pixels above and below, counting the list's own spacing.
constexpr int kBreakPadding = 12 - FindingsListView::kSpacing;

QWidget* makeSectionBreak(QWidget* parent)
{
    // The holder adds kBreakPadding above and below the 1-pixel line, so with the list's spacing
    // on each side the line has 12 pixels of space around it.
    auto* holder = new QWidget(parent);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, kBreakPadding, 0, kBreakPadding);
    auto* divider = new QFrame(holder);
    divider->setObjectName(QStringLiteral("sectionBreak"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    // Only the background paints the line, with border and margin removed so the fixed height of 1
    // stays exactly one pixel.
    divider->setStyleSheet(QStringLiteral("background: %1; border: none; margin: 0px;")
                               .arg(themeColor(ColorRole::findingsCardBorder).name()));
    box->addWidget(divider);
    return holder;
}

// The height a widget takes at a width in a column that gives every entry what it asks for.
int heightAt(const QWidget* widget, int width)
{
    // A minimum or maximum height overrides the wanted height. For example, a hint of 14 with a
    // minimum height of 20 gives 20.
    const int wanted =
        widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::clamp(wanted, widget->minimumHeight(), widget->maximumHeight());
}

// What makes two controls equally tall at one width.
QString controlShape(const InteractiveFinding& finding, bool scoresVisible)
{
    // The returned text is a cache key for control heights. Findings with equal keys are measured
    // once per width.
    const auto& kind = finding.input.kind();
    // Side-select and yes/no controls share one key, so their height is assumed not to depend on
    // the finding.
    if (std::holds_alternative<SideSelectInput>(kind) || std::holds_alternative<YesNoInput>(kind)) {
        return QStringLiteral("choices");
    }
    QString shape;
    if (const auto* graded = finding.input.as<GradedBySideInput>()) {
        shape = QStringLiteral("bySide");
        // Each failure-type label is added after a separator character, so differently labelled
        // lists get different keys.
        for (const GradedFailureType& type : graded->failureTypes) {
            shape += QChar(0x1f) + type.label;
        }
        return shape;
    }
    // A finding without graded responses falls back to the same key as the plain choice controls.
    if (!InteractiveFindingsNotifier::hasGradedResponses(finding)) {
        return QStringLiteral("choices");
    }
    // Tiles show their score keys only while scores are visible, so visibility is part of the key.
    // Only response descriptions follow, so responses that differ only in key share a height.
    shape = scoresVisible ? QStringLiteral("graded+") : QStringLiteral("graded-");
    for (const auto& [key, response] : *finding.gradedResponses) {
        shape += QChar(0x1f) + response.description.value_or(QString());
    }
    return shape;
}

} // namespace

// --- FindingsListModel

void FindingsListModel::clear()
{
    // Entries index into the other stores by position, so all of them are emptied together.
    m_entries.clear();
    m_findings.clear();
    m_images.clear();
    m_texts.clear();
    m_firstRow.clear();
}

void FindingsListModel::addFinding(const InteractiveFinding& finding)
{
    // With duplicate ids only the first row is recorded.
    if (!m_firstRow.contains(finding.id)) {
        m_firstRow.insert(finding.id, static_cast<int>(m_entries.size()));
    }
    // Each entry stores its kind and its position in m_findings.
    m_entries.push_back({Kind::finding, static_cast<int>(m_findings.size())});
    m_findings.append(finding);
}

void FindingsListModel::addText(Kind kind, const QString& text)
{
    // Section breaks store an empty text, so every text-kind entry has its own slot in m_texts.
    m_entries.push_back({kind, static_cast<int>(m_texts.size())});
    m_texts.append(text);
}

void FindingsListModel::setSequential(const QList<PanelItem>& items)
{
    // The reset brackets let the connected view rebuild through reset(). Items of any other type
    // are skipped.
    beginResetModel();
    clear();
    for (const PanelItem& item : items) {
        if (const auto* finding = item.as<FindingItem>()) {
            addFinding(finding->finding);
        } else if (const auto* image = item.as<ImageItem>()) {
            m_entries.push_back({Kind::image, static_cast<int>(m_images.size())});
            m_images.append(*image);
        } else if (item.as<SectionBreakItem>()) {
            addText(Kind::sectionBreak, {});
        } else if (const auto* heading = item.as<SectionHeadingItem>()) {
            addText(Kind::sectionHeading, heading->title);
        }
    }
    endResetModel();
}

void FindingsListModel::setGrouped(const QList<FindingGroup>& groups)
{
    beginResetModel();
    clear();
    for (const FindingGroup& group : groups) {
        // A group with an empty category gets no heading, but its findings are still listed.
        if (!group.category.isEmpty()) {
            addText(Kind::categoryHeading, group.category);
        }
        for (const InteractiveFinding& finding : group.findings) {
            addFinding(finding);
        }
    }
    endResetModel();
}

int FindingsListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant FindingsListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an invalid QVariant for every role.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    switch (role) {
    case KindRole:
        return static_cast<int>(kindAt(row));
    case FindingIdRole:
        // Only finding rows carry an id; every other kind gives an invalid QVariant.
        return kindAt(row) == Kind::finding ? QVariant(findingAt(row).id) : QVariant();
    case Qt::DisplayRole:
        switch (kindAt(row)) {
        case Kind::finding:
            return findingAt(row).testName;
        case Kind::categoryHeading:
        case Kind::sectionHeading:
            return textAt(row);
        case Kind::image:
            return imageAt(row).imagePath.value_or(QString());
        case Kind::sectionBreak:
            return {};
        }
        return {};
    default:
        return {};
    }
}

// --- FindingsRowDelegate

FindingsRowDelegate::FindingsRowDelegate(QColor accent, InteractiveFindingsNotifier& store,
                                         SettingsManager& settings, ImageCache& images, QObject* parent)
    : QStyledItemDelegate(parent), m_accent(accent), m_store(store), m_settings(settings), m_images(images)
{
    // The probes are unparented, never shown and reused by sizeHint. Only their text changes
    // before each measurement, so no real row has to be built to estimate text heights.
    InteractiveFinding named;
    m_nameProbe.reset(makeFindingNameLabel(named, nullptr));
    m_descriptionProbe.reset(makeFindingDescriptionLabel({}, nullptr));
    m_headingProbe.reset(makeSectionHeading({}, nullptr));
}

FindingsRowDelegate::~FindingsRowDelegate() = default;

QWidget* FindingsRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
    const auto* model = qobject_cast<const FindingsListModel*>(index.model());
    const int row = index.row();
    // Each kind gets its own widget, parented to the given widget, and the caller owns it.
    switch (model->kindAt(row)) {
    case FindingsListModel::Kind::finding:
        return new FindingRow(model->findingAt(row), m_accent, m_store, m_settings, m_images, parent);
    case FindingsListModel::Kind::categoryHeading:
        return makeCategoryHeading(model->textAt(row), m_accent, parent);
    case FindingsListModel::Kind::sectionHeading:
        return makeSectionHeading(model->textAt(row), parent);
    case FindingsListModel::Kind::sectionBreak:
        return makeSectionBreak(parent);
    case FindingsListModel::Kind::image:
        return new PanelImageItemView(model->imageAt(row), m_images, parent);
    }
    // Reached only for a kind value outside the enum.
    return new QWidget(parent);
}

QSize FindingsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const FindingsListModel*>(index.model());
    const int row = index.row();
    // Only the option's width is used; the height is always computed.
    const int width = option.rect.width();
    switch (model->kindAt(row)) {
    case FindingsListModel::Kind::finding:
        return {width, findingHeight(model->findingAt(row), width)};
    case FindingsListModel::Kind::sectionHeading:
        m_headingProbe->setText(model->textAt(row));
        return {width, heightAt(m_headingProbe.get(), width)};
    case FindingsListModel::Kind::categoryHeading:
    case FindingsListModel::Kind::sectionBreak:
    case FindingsListModel::Kind::image: {
        // Few of these in any list: measured on the widget itself.
        const std::unique_ptr<QWidget> widget(createEditor(nullptr, option, index));
        return {width, heightAt(widget.get(), width)};
    }
    }
    return {width, 0};
}

int FindingsRowDelegate::findingHeight(const InteractiveFinding& finding, int width) const
{
    // Example: width 400 gives inner 376, and a 20-pixel name, no description and a 40-pixel
    // control give 2*10 + 20 + 6 + 40 = 86.
    const int inner = std::max(0, width - 2 * FindingRow::kPaddingX);
    m_nameProbe->setText(findingTitle(finding));
    int height = 2 * FindingRow::kPaddingY + heightAt(m_nameProbe.get(), inner) + FindingRow::kSpacing;
    // A blank description adds no line and no spacing.
    if (!finding.findingDescription.trimmed().isEmpty()) {
        m_descriptionProbe->setText(finding.findingDescription);
        height += heightAt(m_descriptionProbe.get(), inner) + FindingRow::kSpacing;
    }
    return height + controlHeight(finding, inner);
}

int FindingsRowDelegate::controlHeight(const InteractiveFinding& finding, int width) const
{
    // The cache holds heights for one width only, so a new width empties it.
    if (width != m_controlWidth) {
        m_controlHeights.clear();
        m_controlWidth = width;
    }
    const QString shape = controlShape(finding, m_store.scoresVisible());
    const auto known = m_controlHeights.constFind(shape);
    if (known != m_controlHeights.constEnd()) {
        return *known;
    }
    const std::unique_ptr<QWidget> control(
        makeFindingControl(finding, m_accent, m_store, m_settings, m_images, nullptr, /*toMeasure=*/true));
    const int height = heightAt(control.get(), width);
    m_controlHeights.insert(shape, height);
    return height;
}

// --- FindingsListView

FindingsListView::FindingsListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Rows always span the viewport's width less the margins, so there is nothing to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setObjectName(QStringLiteral("findingsContent"));
}

void FindingsListView::setModel(FindingsListModel* model, FindingsRowDelegate* delegate)
{
    if (m_model) {
        // Model and delegate are kept as plain pointers and not owned; only the old model's
        // signals to this view are cut.
        disconnect(m_model, nullptr, this, nullptr);
    }
    m_model = model;
    m_delegate = delegate;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &FindingsListView::reset);
    }
    reset();
}

void FindingsListView::reset()
{
    for (QWidget* widget : std::as_const(m_live)) {
        // Live widgets are children of the viewport and are deleted here. m_remeasure is cleared
        // next because it points at them.
        delete widget;
    }
    m_live.clear();
    m_remeasure.clear();
    const int count = m_model ? m_model->rowCount() : 0;
    // -1 marks a row as not yet measured. m_tops has one more entry than there are rows, giving
    // the end of the last row.
    m_heights.assign(count, -1);
    m_tops.assign(count + 1, 0);
    m_topsStale = true;
    if (m_delegate) {
        m_delegate->forgetHeights();
    }
    // A new model starts at the top.
    verticalScrollBar()->setValue(0);
    layoutEntries();
}

void FindingsListView::forgetHeights()
{
    // Live widgets stay, but every row is measured again on the next layout.
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_topsStale = true;
    if (m_delegate) {
        m_delegate->forgetHeights();
    }
    layoutEntries();
}

int FindingsListView::rowWidth() const
{
    // Never negative, even when the viewport is narrower than both margins.
    return std::max(0, viewport()->width() - 2 * kMargin);
}

int FindingsListView::measure(int row, QWidget* widget) const
{
    // A live widget is measured as it is; any other row gets the delegate's estimate at the
    // current row width.
    if (widget) {
        return heightAt(widget, rowWidth());
    }
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, rowWidth(), 0);
    return m_delegate->sizeHint(option, m_model->index(row)).height();
}

void FindingsListView::updateTops()
{
    // The tops are rebuilt lazily, and any unmeasured row, visible or not, is measured on the way.
    // Example: heights 50 and 30 give tops kMargin, kMargin + 50 + kSpacing, then kMargin + 80 +
    // 2*kSpacing.
    if (!m_topsStale) {
        return;
    }
    const int count = static_cast<int>(m_heights.size());
    m_tops.resize(count + 1);
    int y = kMargin;
    for (int i = 0; i < count; ++i) {
        if (m_heights[i] < 0) {
            m_heights[i] = measure(i, m_live.value(i, nullptr));
        }
        m_tops[i] = y;
        y += m_heights[i] + kSpacing;
    }
    m_tops[count] = y;
    m_topsStale = false;
}

int FindingsListView::contentHeight() const
{
    // The const accessors rebuild the tops on demand, hence the const_cast.
    const_cast<FindingsListView*>(this)->updateTops();
    if (m_heights.empty()) {
        return 2 * kMargin;
    }
    // The last top includes one trailing kSpacing, which is swapped for the bottom margin. An
    // empty list is just the two margins.
    return m_tops.back() - kSpacing + kMargin;
}

QRect FindingsListView::entryRect(int row) const
{
    const_cast<FindingsListView*>(this)->updateTops();
    // Out-of-range rows give a null rect, which reveal takes as nothing to do.
    if (row < 0 || row >= static_cast<int>(m_heights.size())) {
        return {};
    }
    return {kMargin, m_tops[row], rowWidth(), m_heights[row]};
}

void FindingsListView::dropLiveOutside(int from, int to)
{
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it.key() < from || it.key() >= to) {
            // The widget leaves m_remeasure before it is deleted, so the set never holds a deleted
            // widget. erase returns the next position.
            m_remeasure.remove(it.value());
            delete it.value();
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
}

void FindingsListView::layoutEntries()
{
    if (!m_model || !m_delegate) {
        return;
    }
    if (m_laying) {
        // Showing or hiding the scroll bar resizes the viewport in the middle of a layout.
        m_layoutAgain = true;
        return;
    }
    m_laying = true;
    QScrollBar* bar = verticalScrollBar();
    // The widgets on screen may turn out taller or shorter than told, and the scroll bar may come
    // or go: the layout is redone until it holds (a few passes unless a row keeps changing).
    for (int pass = 0; pass < 6; ++pass) {
        m_layoutAgain = false;
        const int width = rowWidth();
        // A new width makes every stored height stale.
        if (width != m_heightsWidth) {
            std::fill(m_heights.begin(), m_heights.end(), -1);
            m_heightsWidth = width;
            m_topsStale = true;
        }
        updateTops();
        const int viewHeight = viewport()->height();
        bar->setPageStep(viewHeight);
        bar->setRange(0, std::max(0, contentHeight() - viewHeight));
        // Setting the range can show or hide the scroll bar, which resizes the viewport and
        // re-enters here through resizeEvent. The pass then starts again at the new width.
        if (m_layoutAgain) {
            continue;
        }
        const int top = bar->value();
        const int bottom = top + viewHeight;
        // Entries from the first that ends below the top to the last that starts above the bottom.
        const auto first = std::upper_bound(m_tops.begin() + 1, m_tops.end(), top) - m_tops.begin() - 1;
        // This is the first row starting at or below the bottom, an exclusive end. With the tops
        // above and bottom 90, the search over [8, 58] ends at 2, so rows 0 and 1 are shown.
        const auto last = std::lower_bound(m_tops.begin(), m_tops.end() - 1, bottom) - m_tops.begin();
        const int from = static_cast<int>(std::max<qsizetype>(0, first));
        const int to = static_cast<int>(std::min<qsizetype>(last, static_cast<qsizetype>(m_heights.size())));
        dropLiveOutside(from, to);
        bool changed = false;
        for (int row = from; row < to; ++row) {
            QWidget* widget = m_live.value(row, nullptr);
            if (!widget) {
                QStyleOptionViewItem option;
                option.rect = QRect(0, 0, width, m_heights[row]);
                // A new widget is watched for layout requests and marked for measuring, since its
                // stored height was only the delegate's estimate.
                widget = m_delegate->createEditor(viewport(), option, m_model->index(row));
                widget->installEventFilter(this);
                m_live.insert(row, widget);
                m_remeasure.insert(widget);
            }
            // Measuring a row lays its texts out again: only a new row, one whose content asked
            // for a new layout, or any at a new width.
            int height = m_heights[row];
            // Removing from the set both tests and clears the mark. When the height is already -1
            // the removal is skipped and the mark stays for a later pass.
            if (height < 0 || m_remeasure.remove(widget)) {
                height = measure(row, widget);
            }
            if (height != m_heights[row]) {
                m_heights[row] = height;
                m_topsStale = true;
                changed = true;
            }
            // Positions are in viewport coordinates: the content top less the scroll value. After
            // a change, later rows still use the old tops, and the next pass corrects them.
            widget->setGeometry(kMargin, m_tops[row] - top, width, m_heights[row]);
            widget->show();
        }
        // A pass that changed no height and saw no resize ends the loop; otherwise it runs at most
        // six times.
        if (!changed && !m_layoutAgain) {
            break;
        }
    }
    m_laying = false;
}

QList<FindingRow*> FindingsListView::liveRows() const
{
    QList<FindingRow*> rows;
    for (QWidget* widget : m_live) {
        // Only finding cards are returned; headings, breaks and images are skipped.
        if (auto* row = qobject_cast<FindingRow*>(widget)) {
            rows.append(row);
        }
    }
    return rows;
}

FindingRow* FindingsListView::rowFor(const QString& findingId) const
{
    if (!m_model) {
        return nullptr;
    }
    // Gives a row only while it has a live widget; off-screen rows give null.
    return qobject_cast<FindingRow*>(m_live.value(m_model->rowOf(findingId), nullptr));
}

void FindingsListView::reveal(int row)
{
    const QRect rect = entryRect(row);
    if (rect.isNull()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Scrolls the least distance needed. QRect's bottom is top + height - 1: a rect at 500 with
    // height 100 in a 300-pixel viewport sets the value to 300.
    if (rect.top() < bar->value()) {
        bar->setValue(rect.top());
    } else if (rect.bottom() >= bar->value() + viewport()->height()) {
        bar->setValue(rect.bottom() + 1 - viewport()->height());
    }
    // Setting the value re-lays out through scrollContentsBy only when it changes, so the layout
    // is also run here.
    layoutEntries();
}

void FindingsListView::refreshRows()
{
    // Each live finding card reads the answers again. Off-screen rows get fresh widgets when they
    // are next shown.
    for (FindingRow* row : liveRows()) {
        row->refresh();
    }
    // A control that changed size tells its row through the event queue, one level of layout at
    // a time; the rows are measured once they all know.
    for (int depth = 0; depth < 4; ++depth) {
        // Flushes pending layout requests so the event filter marks the changed rows before the
        // layout runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    layoutEntries();
}

void FindingsListView::resizeEvent(QResizeEvent* event)
{
    // The base class updates the viewport first, so rowWidth sees the new size.
    QAbstractScrollArea::resizeEvent(event);
    layoutEntries();
}

// The offsets are ignored: every visible row is placed again from the tops and the scroll value.
void FindingsListView::scrollContentsBy(int, int)
{
    layoutEntries();
}

bool FindingsListView::eventFilter(QObject* watched, QEvent* event)
{
    // A row's content changed size: its next layout measures it again.
    if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
        // The widget is only marked here; measuring waits for the next layoutEntries, and the
        // event still goes to the base class.
        m_remeasure.insert(watched);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool FindingsListView::viewportEvent(QEvent* event)
{
    // A row that grew or shrank on its own (its pictures arrived) takes its new height.
    if (event->type() == QEvent::LayoutRequest) {
        layoutEntries();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace qb

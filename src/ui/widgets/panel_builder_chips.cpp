/*
 * Provides the panel builder's template picker as two list views. The chips view lays same-sized
 * chips out in wrapping rows; its delegate paints each chip from the model's colour, font and
 * label roles. Pressing a chip and moving past the drag distance starts a drag that carries the
 * template's drag text and the grab offset, with the source chip dimmed until the drag ends. The
 * categories view lists "All", then a divider row, then each category with its count, and reports
 * a click on any row except the divider.
 */
#include "ui/widgets/panel_builder_chips.h"

#include "models/color_string.h"
#include "services/template_filter.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/panel_canvas.h"
#include "ui/widgets/shown_text.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Row heights that TemplateCategoryDelegate::sizeHint gives to category rows and to the divider
// row.
constexpr int kCategoryRowHeight = 30;
constexpr int kDividerRowHeight = 3;

// Label pixel size per preset; standard, and any other value, gets 11.
double labelPixels(ButtonSizePreset::Value preset)
{
    switch (preset) {
    case ButtonSizePreset::small:
        return 9;
    case ButtonSizePreset::large:
        return 13;
    case ButtonSizePreset::standard:
        break;
    }
    return 11;
}

} // namespace

// Weighs the rounded 0–255 channels by 0.299, 0.587 and 0.114 over 255: yellow (255, 255, 0) gives
// 0.886 and is light, while pure blue gives 0.114 and is dark.
bool isLightColor(const QColor& color)
{
    const auto channel = [](float value) {
        return std::clamp(static_cast<int>(std::lround(value * 255)), 0, 255);
    };
    const double luminance =
        (0.299 * channel(color.redF()) + 0.587 * channel(color.greenF()) + 0.114 * channel(color.blueF())) /
        255;
    return luminance > 0.5;
}

// Background comes from the template's hex if it parses, else the default chip colour. A given
// text hex that fails to parse falls back to light text, and with no text hex the text contrasts
// with the background, dark on light.
ChipColors chipColors(const ButtonTemplate& buttonTemplate)
{
    ChipColors colors;
    const std::optional<QColor> background =
        buttonTemplate.colorHex() ? parseTemplateColorString(*buttonTemplate.colorHex()) : std::nullopt;
    colors.background = background.value_or(themeColor(ColorRole::builderChipDefault));
    if (buttonTemplate.textColorHex()) {
        colors.text = parseTemplateColorString(*buttonTemplate.textColorHex())
                          .value_or(themeColor(ColorRole::builderChipLightText));
    } else {
        colors.text = themeColor(isLightColor(colors.background) ? ColorRole::builderChipDarkText
                                                                 : ColorRole::builderChipLightText);
    }
    return colors;
}

// --- Chips

void TemplateChipsModel::setTemplates(Catalogue catalogue, std::vector<const ButtonTemplate*> shown,
                                      ButtonSizePreset::Value preset)
{
    // The reset makes attached views drop all indexes before the pointers change.
    beginResetModel();
    // The new pointers are taken with their catalogue; the old one goes only after both are replaced.
    m_shown = std::move(shown);
    m_catalogue = std::move(catalogue);
    m_preset = preset;
    endResetModel();
}

int TemplateChipsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant TemplateChipsModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end, which an index from before a reset can name, give an empty value.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ButtonTemplate& t = templateAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return t.label();
    case Qt::ToolTipRole:
        // Cut before it is shown: an output can be of any length.
        return dataToolTip(t.output());
    case Qt::BackgroundRole:
        return chipColors(t).background;
    case Qt::ForegroundRole:
        return chipColors(t).text;
    case Qt::FontRole:
        return pixelFont(labelPixels(m_preset), QFont::Medium);
    case Qt::SizeHintRole:
        // Every chip has the same preset size, which the view's uniform item sizes rely on.
        return chipSize();
    default:
        return {};
    }
}

QSize TemplateChipsModel::chipSize() const
{
    return {static_cast<int>(ButtonSizePreset::width(m_preset)),
            static_cast<int>(ButtonSizePreset::height(m_preset))};
}

// Takes every look from model roles, so the same code paints the list item and the drag image.
void TemplateChipDelegate::paintChip(QPainter* painter, const QRectF& rect, const QModelIndex& index)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(Qt::BackgroundRole).value<QColor>());
    painter->drawRoundedRect(rect, 6, 6);
    painter->setFont(index.data(Qt::FontRole).value<QFont>());
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    // The label is inset 3 pixels on each side and elided with an ellipsis to fit that width.
    const QRectF box = rect.adjusted(3, 0, -3, 0);
    painter->drawText(box, Qt::AlignCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, static_cast<int>(box.width())));
}

void TemplateChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    painter->save();
    // The chip being dragged paints at 30% opacity; save and restore keep the opacity from
    // reaching other rows.
    if (index.row() == m_draggedRow) {
        painter->setOpacity(0.3);
    }
    paintChip(painter, QRectF(option.rect), index);
    painter->restore();
}

QSize TemplateChipDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return index.data(Qt::SizeHintRole).toSize();
}

TemplateChipsView::TemplateChipsView(QWidget* parent)
    : QListView(parent), m_model(new TemplateChipsModel(this)), m_delegate(new TemplateChipDelegate(this))
{
    setObjectName(QStringLiteral("templateChips"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Every chip has the preset's size: the layout asks one chip, not thousands.
    setUniformItemSizes(true);
    // The view puts its spacing on every side of each chip: half the gap between two chips.
    constexpr int half = kSpacing / 2;
    // With half the gap on each side of every chip, neighbours end up a full gap apart; the
    // margins are reduced by the same half so the outer chips sit kMargin from the edge.
    setSpacing(half);
    setViewportMargins(kMargin - half, kMargin - half, kMargin - half, kMargin - half);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list's own drag handling is off; mouseMoveEvent starts drags itself.
    setDragEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // No horizontal scrolling: wrapping and Adjust reflow the chips into rows as the width
    // changes.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setItemDelegate(m_delegate);
    setModel(m_model);
}

QRect TemplateChipsView::chipRect(int row) const
{
    return visualRect(m_model->index(row));
}

QMimeData* TemplateChipsView::dragData(int row, QPointF grabbedAt) const
{
    const ButtonSizePreset::Value preset = m_model->preset();
    auto* mime = new QMimeData;
    mime->setText(m_model->templateAt(row).toDragData(ButtonSizePreset::width(preset),
                                                      ButtonSizePreset::height(preset)));
    // The grab offset, in the canvas's format, lets a drop land where the chip was held.
    mime->setData(PanelCanvas::kGrabOffsetFormat, PanelCanvas::grabOffsetData(grabbedAt));
    return mime;
}

void TemplateChipsView::mousePressEvent(QMouseEvent* event)
{
    // Every press drops any pending drag; only a left press on a chip arms a new one.
    m_press.reset();
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            m_press = event->position().toPoint();
            m_pressedRow = index.row();
        }
    }
    // Accepted without calling the base class, so the list does no selection or click handling on
    // press.
    event->accept();
}

void TemplateChipsView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A drag starts once the left button is held and the pointer has moved the drag distance from
    // the press: from (10, 10) to (13, 12) is a distance of 5.
    if (m_press && (event->buttons() & Qt::LeftButton) &&
        (at - *m_press).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressedRow;
        // The press point relative to the chip: a press at (50, 20) on a chip at (40, 12) gives
        // (10, 8), used as the image's hot spot.
        const QPointF grabbedAt = *m_press - chipRect(row).topLeft();
        // Cleared before the drag runs, so moves after the drop do not start a second drag.
        m_press.reset();
        m_pressedRow = -1;
        startChipDrag(row, grabbedAt);
        return;
    }
    // The open hand shows only while no button is held and the pointer is over a chip.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (indexAt(at).isValid()) {
            viewport()->setCursor(Qt::OpenHandCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    event->accept();
}

void TemplateChipsView::mouseReleaseEvent(QMouseEvent* event)
{
    // A chip does nothing when clicked.
    m_press.reset();
    m_pressedRow = -1;
    event->accept();
}

bool TemplateChipsView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        viewport()->unsetCursor();
    }
    return QListView::viewportEvent(event);
}

void TemplateChipsView::setDraggedRow(int row)
{
    m_draggedRow = row;
    m_delegate->setDraggedRow(row);
    // Repaints so the dimming appears or clears at once.
    viewport()->update();
}

void TemplateChipsView::startChipDrag(int row, QPointF grabbedAt)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // The image under the pointer: the chip, a little transparent, held where it was grabbed.
    const QSize size = m_model->chipSize();
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels with the ratio set, so it draws at the chip's logical size.
    QPixmap image(size * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setOpacity(0.9);
        TemplateChipDelegate::paintChip(&p, QRectF(QPointF(), QSizeF(size)), m_model->index(row));
    }
    // exec runs its own event loop, during which the view can be destroyed; the guard then skips
    // the reset.
    QPointer<TemplateChipsView> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(row, grabbedAt));
    drag->setPixmap(image);
    drag->setHotSpot(grabbedAt.toPoint());
    setDraggedRow(row);
    // Blocks until the drop or cancel; only a copy is offered.
    drag->exec(Qt::CopyAction);
    if (self) {
        setDraggedRow(-1);
    }
}

// --- Categories

void TemplateCategoriesModel::setCategories(const QStringList& categories, const QList<int>& counts,
                                            int total)
{
    beginResetModel();
    // Both lists stay aligned by index: categories {A, B} with counts {3, 5} and total 8 give
    // names {All, A, B} and counts {8, 3, 5}; rows are All, divider, A, B.
    m_names = QStringList{TemplateFilter::kAll} + categories;
    m_counts = QList<int>{total} + counts;
    endResetModel();
}

void TemplateCategoriesModel::setSelected(const QString& category)
{
    m_selected = category;
    // Only the selection role changes, so delegates repaint highlights; an empty model signals
    // nothing.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    }
}

int TemplateCategoriesModel::rowCount(const QModelIndex& parent) const
{
    // The divider stands after "All".
    return parent.isValid() || m_names.isEmpty() ? 0 : static_cast<int>(m_names.size()) + 1;
}

QString TemplateCategoriesModel::nameAt(int row) const
{
    // Row 0 is "All", row 1 (the divider) is empty, and later rows shift back by one; an
    // out-of-range row gives an empty string.
    if (row == 0) {
        return m_names.value(0);
    }
    return row == 1 ? QString() : m_names.value(row - 1);
}

int TemplateCategoriesModel::rowOf(const QString& category) const
{
    // The inverse of nameAt: name index 0 is row 0 and index k > 0 is row k + 1, so "B" at index 2
    // is row 3; an unknown name gives -1.
    const qsizetype at = m_names.indexOf(category);
    return at < 0 ? -1 : static_cast<int>(at == 0 ? 0 : at + 1);
}

QVariant TemplateCategoriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    // The divider row answers only DividerRole, with true.
    if (row == 1) {
        return role == DividerRole ? QVariant(true) : QVariant();
    }
    const int at = row == 0 ? 0 : row - 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_names[at];
    case CountRole:
        return m_counts[at];
    case SelectedRole:
        return m_names[at] == m_selected;
    case DividerRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags TemplateCategoriesModel::flags(const QModelIndex& index) const
{
    // The divider row and invalid indexes get no flags; every other row is only enabled.
    if (!index.isValid() || index.row() == 1) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled;
}

void TemplateCategoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The divider is a 1-pixel line across the row's middle, inset 8 pixels on each side.
    if (index.data(TemplateCategoriesModel::DividerRole).toBool()) {
        painter->fillRect(
            QRect(option.rect.left() + 8, option.rect.center().y(), option.rect.width() - 16, 1),
            themeColor(ColorRole::sectionDivider));
        painter->restore();
        return;
    }
    const bool selected = index.data(TemplateCategoriesModel::SelectedRole).toBool();
    const QRectF box = QRectF(option.rect).adjusted(4, 1, -4, -1);
    QColor text = themeColor(ColorRole::sectionTitle);
    QColor count = themeColor(ColorRole::builderMutedText);
    // A selected row is filled with the primary colour, its count drawn in the on-primary colour
    // at 80% alpha; a hovered row gets the section box colour.
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(themeColor(ColorRole::builderPrimary));
        painter->drawRoundedRect(box, 6, 6);
        text = themeColor(ColorRole::builderOnPrimary);
        count = withAlpha(text, 0.8);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(themeColor(ColorRole::sectionBox));
        painter->drawRoundedRect(box, 6, 6);
    }
    const QRectF inner = box.adjusted(8, 0, -8, 0);
    const QString number = index.data(TemplateCategoriesModel::CountRole).toString();
    painter->setFont(pixelFont(11));
    // The count is drawn right-aligned first, and its measured width shortens the name's box so
    // the name, elided if needed, ends 6 pixels before it.
    const qreal numberWidth = painter->fontMetrics().horizontalAdvance(number);
    painter->setPen(count);
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, number);
    painter->setFont(pixelFont(12, selected ? QFont::DemiBold : QFont::Normal));
    painter->setPen(text);
    const QRectF nameBox = inner.adjusted(0, 0, -(numberWidth + 6), 0);
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, static_cast<int>(nameBox.width())));
    painter->restore();
}

QSize TemplateCategoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool divider = index.data(TemplateCategoriesModel::DividerRole).toBool();
    // As wide as the list: a row never asks for more than the column it sits in.
    return {std::max(option.rect.width(), 1), divider ? kDividerRowHeight : kCategoryRowHeight};
}

TemplateCategoriesView::TemplateCategoriesView(QWidget* parent)
    : QListView(parent), m_model(new TemplateCategoriesModel(this))
{
    setObjectName(QStringLiteral("categoryList"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSpacing(0);
    setViewportMargins(0, 6, 0, 6);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    setItemDelegate(new TemplateCategoryDelegate(this));
    setModel(m_model);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // A click on the divider is ignored; any other row emits its name, with row 0 giving
        // TemplateFilter::kAll.
        if (!index.data(TemplateCategoriesModel::DividerRole).toBool()) {
            Q_EMIT categoryClicked(m_model->nameAt(index.row()));
        }
    });
}

} // namespace qb

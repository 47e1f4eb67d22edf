#include "ui/widgets/quick_actions_bar.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/output_service.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/dialog_in_front.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/danger_menu.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qb {

namespace {

QIcon menuIcon(bool swap, const QColor& color)
{
    QPixmap pixmap(QSize(16, 16) * qApp->devicePixelRatio());
    pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (swap) {
        p.drawLine(QPointF(3, 5), QPointF(13, 5));
        p.drawPolyline(QPolygonF({{10, 2}, {13, 5}, {10, 8}}));
        p.drawLine(QPointF(13, 11), QPointF(3, 11));
        p.drawPolyline(QPolygonF({{6, 8}, {3, 11}, {6, 14}}));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pixmap);
}

void drawCalendar(QPainter& p, const QString& inner)
{
    p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
    p.drawLine(QPointF(3, 10), QPointF(21, 10));
    p.drawLine(QPointF(8, 3), QPointF(8, 7));
    p.drawLine(QPointF(16, 3), QPointF(16, 7));
    if (!inner.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(3, 10, 18, 11), Qt::AlignCenter, inner);
    }
}

void drawClock(QPainter& p, bool twentyFour)
{
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.drawLine(QPointF(12, 12), QPointF(12, 7));
    p.drawLine(QPointF(12, 12), twentyFour ? QPointF(16, 14) : QPointF(15.5, 12));
}

} // namespace

// NOLINTNEXTLINE(readability-function-size)
void drawQuickActionIcon(QPainter& painter, QuickActionType kind, const QRectF& box, const QColor& color)
{
    using Q = QuickActionType;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto text = [&](const QString& glyph, int pixels = 18) {
        QFont font = painter.font();
        font.setPixelSize(pixels);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, glyph);
    };
    switch (kind) {
    case Q::date:
    case Q::dateShort:
        drawCalendar(painter, {});
        break;
    case Q::dateLong:
        drawCalendar(painter, QStringLiteral("\u2022\u2022"));
        break;
    case Q::day:
        drawCalendar(painter, QStringLiteral("1"));
        break;
    case Q::month:
        drawCalendar(painter, QStringLiteral("\u2013"));
        break;
    case Q::year:
        drawCalendar(painter, QStringLiteral("\u2022"));
        break;
    case Q::dateTime:
        drawCalendar(painter, QStringLiteral("\u2713"));
        break;
    case Q::time:
        drawClock(painter, false);
        break;
    case Q::time24h:
        drawClock(painter, true);
        break;
    case Q::newLine:
        painter.drawPolyline(QPolygonF({{19, 5}, {19, 14}, {5, 14}}));
        painter.drawPolyline(QPolygonF({{9, 10}, {5, 14}, {9, 18}}));
        break;
    case Q::tab:
        painter.drawLine(QPointF(3, 12), QPointF(17, 12));
        painter.drawPolyline(QPolygonF({{13, 8}, {17, 12}, {13, 16}}));
        painter.drawLine(QPointF(21, 6), QPointF(21, 18));
        break;
    case Q::space:
        painter.drawPolyline(QPolygonF({{4, 10}, {4, 15}, {20, 15}, {20, 10}}));
        break;
    case Q::comma:
        text(QStringLiteral("\u201D"), 24);
        break;
    case Q::fullStop:
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case Q::colon:
    case Q::semicolon:
        painter.setBrush(color);
        for (double y : {6.0, 12.0, 18.0}) {
            painter.drawEllipse(QPointF(12, y), 1.2, 1.2);
        }
        break;
    case Q::dash:
    case Q::separator:
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Q::openBracket:
        painter.drawPolyline(QPolygonF({{9, 6}, {15, 12}, {9, 18}}));
        break;
    case Q::closeBracket:
        painter.drawPolyline(QPolygonF({{15, 6}, {9, 12}, {15, 18}}));
        break;
    case Q::forwardSlash:
    case Q::right:
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        painter.drawPolyline(QPolygonF({{14, 6}, {20, 12}, {14, 18}}));
        break;
    case Q::left:
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        painter.drawPolyline(QPolygonF({{10, 6}, {4, 12}, {10, 18}}));
        break;
    case Q::plus:
    case Q::none:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Q::equals:
        painter.drawLine(QPointF(5, 9), QPointF(19, 9));
        painter.drawLine(QPointF(5, 15), QPointF(19, 15));
        break;
    case Q::hash:
        text(QStringLiteral("#"));
        break;
    case Q::at:
        text(QStringLiteral("@"));
        break;
    case Q::bilateral:
        painter.drawLine(QPointF(4, 8), QPointF(18, 8));
        painter.drawPolyline(QPolygonF({{15, 5}, {18, 8}, {15, 11}}));
        painter.drawLine(QPointF(20, 16), QPointF(6, 16));
        painter.drawPolyline(QPolygonF({{9, 13}, {6, 16}, {9, 19}}));
        break;
    case Q::doubleSeparator:
        painter.setBrush(color);
        for (double x : {6.0, 12.0, 18.0}) {
            painter.drawEllipse(QPointF(x, 12), 1.2, 1.2);
        }
        break;
    case Q::bullet:
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 12), 5, 5);
        break;
    case Q::numberDot:
        text(QStringLiteral("1."), 14);
        break;
    case Q::undo:
        painter.drawArc(QRectF(6, 7, 14, 12), 270 * 16 - 30 * 16, 240 * 16);
        painter.drawPolyline(QPolygonF({{5, 6}, {6, 11}, {11, 10}}));
        break;
    case Q::custom1:
    case Q::custom2:
    case Q::custom3:
        text(QStringLiteral("T"));
        break;
    }
    painter.restore();
}

// --- Slot button

QuickActionSlotButton::QuickActionSlotButton(int slot, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quickActionSlot%1").arg(slot));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, true);
    m_longPress = new QTimer(this);
    m_longPress->setObjectName(QStringLiteral("longPressTimer"));
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        Q_EMIT menuRequested();
    });
}

void QuickActionSlotButton::setKind(QuickActionType kind)
{
    m_kind = kind;
    setProperty("kind", QuickActionTypeX::name(kind));
    update();
}

void QuickActionSlotButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kSize, kSize);
    if (m_kind == QuickActionType::none) {
        const QColor color =
            themeColor(m_hovered ? ColorRole::quickSlotEmptyHovered : ColorRole::quickSlotEmpty);
        QPen pen(color, 1.5);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // Twelve dashes, each over the first 70 % of its 30-degree sector, the first from 3 o'clock.
        const double radius = kSize / 2.0 - 1.5;
        const QRectF circle(box.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        for (int dash = 0; dash < 12; ++dash) {
            // Qt counts angles anticlockwise in sixteenths of a degree; the dashes run clockwise.
            p.drawArc(circle, static_cast<int>(-dash * 30 * 16), static_cast<int>(-21 * 16));
        }
        drawQuickActionIcon(p, QuickActionType::none, QRectF(9, 9, 14, 14), color);
        return;
    }
    p.setPen(QPen(themeColor(ColorRole::quickSlotBorder), 1));
    p.setBrush(themeColor(m_hovered ? ColorRole::quickSlotHovered : ColorRole::quickSlotFill));
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    drawQuickActionIcon(p, m_kind, QRectF(8.5, 8.5, 15, 15), themeColor(ColorRole::quickSlotIcon));
}

void QuickActionSlotButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void QuickActionSlotButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void QuickActionSlotButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_longPressed = false;
        m_longPress->start();
    }
}

void QuickActionSlotButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_longPress->stop();
    if (event->button() == Qt::RightButton) {
        Q_EMIT menuRequested();
        return;
    }
    if (event->button() == Qt::LeftButton && std::exchange(m_pressed, false) && !m_longPressed &&
        rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

// --- Bar

QuickActionsBar::QuickActionsBar(Collaborators collaborators, QWidget* parent)
    : QWidget(parent),
      m_store(collaborators.quickActions ? *collaborators.quickActions : QuickActionsStore::instance()),
      m_settings(collaborators.settings ? *collaborators.settings : SettingsManager::instance()),
      m_showNotice(std::move(collaborators.showNotice)), m_showPicker(std::move(collaborators.showPicker))
{
    setObjectName(QStringLiteral("quickActionsBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#quickActionsBar { background: %1; }").arg(themeCss(ColorRole::surface)));
    if (!m_showPicker) {
        m_showPicker = [this](int slot) {
            return QuickActionPickerDialog::show(this, slot, m_store);
        };
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(0);
    for (int slot = 0; slot < QuickActionsState::kSlotCount; ++slot) {
        auto* cell = new QWidget(this);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* button = new QuickActionSlotButton(slot, cell);
        cellLayout->addWidget(button, 0, Qt::AlignCenter);
        row->addWidget(cell, 1);
        m_slots.append(button);
        connect(button, &QuickActionSlotButton::clicked, this, [this, slot, button] {
            if (button->kind() == QuickActionType::none) {
                showPicker(slot);
            } else {
                executeAction(slot, button->kind());
            }
        });
        connect(button, &QuickActionSlotButton::menuRequested, this, [this, slot] { showContextMenu(slot); });
    }
    m_store.watch(this, [this](const QuickActionsState&) { refresh(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &QuickActionsBar::refresh);
    refresh();
}

void QuickActionsBar::refresh()
{
    const AppLocalizations& messages = AppLocalizations::of();
    const QList<QuickActionType>& actions = m_store.state().actions;
    for (int slot = 0; slot < m_slots.size(); ++slot) {
        const QuickActionType kind = actions.value(slot, QuickActionType::none);
        m_slots[slot]->setKind(kind);
        m_slots[slot]->setToolTip(kind == QuickActionType::none ? messages.actionAddQuickAction()
                                                                : QuickActionTypeX::label(kind, messages));
    }
}

QFuture<void> QuickActionsBar::executeAction(int slot, QuickActionType kind)
{
    if (kind == QuickActionType::none) {
        return showPicker(slot);
    }
    QuickActionsStore* store = &m_store;
    SettingsManager* settings = &m_settings;
    OutputJob job;
    job.kind = kind == QuickActionType::undo ? OutputJob::Kind::undo : OutputJob::Kind::text;
    job.text = [store, slot, kind] {
        return QuickActionTypeX::isCustom(kind) ? store->getCustomText(slot) : QuickActionTypeX::output(kind);
    };
    job.pace = [settings] {
        return settings->state().outputPace();
    };
    QPointer<QuickActionsBar> self(this);
    return OutputService::instance().run(std::move(job), [self](const QString&) {
        if (self && self->m_showNotice) {
            self->m_showNotice({AppLocalizations::of().genericErrorOccurred(), NoticeKind::failure,
                                Notice::kDefaultDuration});
        }
    });
}

QFuture<void> QuickActionsBar::showPicker(int slot)
{
    QPointer<QuickActionsBar> self(this);
    return m_showPicker(slot).then(uiContext(), [self](QFuture<void> done) {
        if (!tryLogged(lcUi, "Error showing the quick-action picker: ", [&] { done.waitForFinished(); }) &&
            self && self->m_showNotice) {
            self->m_showNotice({AppLocalizations::of().genericErrorOccurred(), NoticeKind::failure,
                                Notice::kDefaultDuration});
        }
    });
}

QMenu* QuickActionsBar::showContextMenu(int slot)
{
    if (m_menu) {
        m_menu->close();
    }
    const AppLocalizations& messages = AppLocalizations::of();
    auto* menu = new DangerMenu(ColorRole::quickActionDanger, this);
    menu->setObjectName(QStringLiteral("quickActionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* change =
        menu->addAction(menuIcon(true, themeColor(ColorRole::menuText)), messages.actionChangeAction());
    change->setObjectName(QStringLiteral("change"));
    QAction* clear = menu->addAction(menuIcon(false, themeColor(ColorRole::quickActionDanger)),
                                     messages.actionClearSlot());
    clear->setObjectName(QStringLiteral("clear"));
    DangerMenu::markDanger(clear);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 40px; }"));
    connect(change, &QAction::triggered, this, [this, slot] { showPicker(slot); });
    connect(clear, &QAction::triggered, this,
            [this, slot] { m_store.updateAction(slot, QuickActionType::none); });
    m_menu = menu;
    QWidget* anchor = m_slots.value(slot, nullptr);
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0)));
    return menu;
}

// --- Picker

namespace {

// One kind in the picker: icon, label, the slot's text for a custom kind, and a check on the
// slot's current kind.
class ActionRow : public QAbstractButton
{
public:
    ActionRow(QuickActionType kind, const QString& second, bool current, QWidget* parent)
        : QAbstractButton(parent), m_kind(kind), m_second(second), m_current(current)
    {
        setObjectName(QStringLiteral("actionRow_") + QuickActionTypeX::name(kind));
        setText(QuickActionTypeX::label(kind, AppLocalizations::of()));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover, true);
        setFixedHeight(second.isEmpty() ? 36 : 46);
        setProperty("current", current);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.fillRect(rect(), themeColor(ColorRole::menuHighlight));
        }
        const bool danger = m_kind == QuickActionType::none;
        const QColor ink = themeColor(danger ? ColorRole::quickActionDanger : ColorRole::quickSlotIcon);
        drawQuickActionIcon(p, m_kind, QRectF(16, (height() - 18) / 2.0, 18, 18), ink);
        const int textLeft = 46;
        const int right = width() - (m_current ? 40 : 16);
        p.setFont(pixelFont(13));
        p.setPen(danger ? ink : themeColor(ColorRole::sectionTitle));
        if (m_second.isEmpty()) {
            p.drawText(QRect(textLeft, 0, right - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       text());
        } else {
            p.drawText(QRect(textLeft, 5, right - textLeft, 20), Qt::AlignLeft | Qt::AlignVCenter, text());
            p.setFont(pixelFont(11));
            p.setPen(themeColor(ColorRole::quickActionQuietText));
            p.drawText(QRect(textLeft, 24, right - textLeft, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(m_second.simplified(), Qt::ElideRight, right - textLeft));
        }
        if (m_current) {
            QPen pen(themeColor(ColorRole::builderPrimary), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            const double x = width() - 32;
            const double y = height() / 2.0;
            p.drawPolyline(QPolygonF({{x, y}, {x + 4, y + 4}, {x + 12, y - 4}}));
        }
    }

private:
    QuickActionType m_kind;
    QString m_second;
    bool m_current;
};

} // namespace

QFuture<void> QuickActionPickerDialog::show(QWidget* context, int slot, QuickActionsStore& store)
{
    QuickActionsStore* storePtr = &store;
    return showInFront(context, DialogShow::asSet, [slot, storePtr](QWidget* window) {
        return new QuickActionPickerDialog(slot, *storePtr, window);
    });
}

QuickActionPickerDialog::QuickActionPickerDialog(int slot, QuickActionsStore& store, QWidget* parent)
    : QDialog(parent), m_slot(slot), m_store(store)
{
    setObjectName(QStringLiteral("quickActionPicker"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    const AppLocalizations& messages = AppLocalizations::of();
    const QuickActionType current = store.state().actions.value(slot, QuickActionType::none);
    const QString customText = store.getCustomText(slot);
    m_pendingCustomType = current;
    setWindowTitle(messages.quickActionSlotTitle(slot + 1));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(messages.quickActionSlotTitle(slot + 1), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    title->setFont(pixelFont(16, QFont::DemiBold));
    title->setContentsMargins(16, 14, 16, 12);
    column->addWidget(title);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(themeCss(ColorRole::sectionDivider)));
    column->addWidget(line);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 8);
    rows->setSpacing(0);
    for (QuickActionGroup group : kQuickActionGroups) {
        auto* header = new QLabel(QuickActionGroupX::label(group, messages).toUpper(), list);
        QFont font = pixelFont(11, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        header->setFont(font);
        header->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::quickActionQuietText)));
        header->setContentsMargins(16, 12, 16, 4);
        rows->addWidget(header);
        for (QuickActionType kind : QuickActionGroupX::kinds(group)) {
            auto* row = new ActionRow(kind, QuickActionTypeX::isCustom(kind) ? customText : QString(),
                                      kind == current, list);
            connect(row, &QAbstractButton::clicked, this, [this, kind] { select(kind); });
            rows->addWidget(row);
        }
    }
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    m_customEntry = new QWidget(this);
    m_customEntry->setObjectName(QStringLiteral("customTextEntry"));
    auto* entry = new QVBoxLayout(m_customEntry);
    entry->setContentsMargins(16, 8, 16, 12);
    m_field = new QLineEdit(customText, m_customEntry);
    m_field->setObjectName(QStringLiteral("customTextField"));
    m_field->setPlaceholderText(messages.customTextLabel());
    m_field->setToolTip(messages.customTextLabel());
    m_field->setFont(pixelFont(13));
    connect(m_field, &QLineEdit::returnPressed, this, &QuickActionPickerDialog::saveCustom);
    entry->addWidget(m_field);
    auto* save = new QPushButton(messages.actionSave(), m_customEntry);
    save->setObjectName(QStringLiteral("customTextSave"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &QuickActionPickerDialog::saveCustom);
    entry->addWidget(save, 0, Qt::AlignRight);
    column->addWidget(m_customEntry);
    setCustomEntryShown(QuickActionTypeX::isCustom(current));
}

void QuickActionPickerDialog::setCustomEntryShown(bool shown)
{
    m_customShown = shown;
    m_customEntry->setVisible(shown);
    if (shown) {
        m_field->setFocus();
    }
}

void QuickActionPickerDialog::select(QuickActionType kind)
{
    if (QuickActionTypeX::isCustom(kind)) {
        m_pendingCustomType = kind;
        setCustomEntryShown(true);
        return;
    }
    m_store.updateAction(m_slot, kind);
    accept();
}

void QuickActionPickerDialog::saveCustom()
{
    if (!QuickActionTypeX::isCustom(m_pendingCustomType)) {
        return;
    }
    m_store.updateAction(m_slot, m_pendingCustomType);
    m_store.setCustomText(m_slot, m_field->text().trimmed());
    accept();
}

} // namespace qb

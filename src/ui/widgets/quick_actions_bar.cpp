/*
 * Implements the quick-actions bar, its round slot buttons and the picker dialog for choosing a
 * slot's action. The bar builds one button per slot and watches the store and the localization
 * scope. Its refresh pushes each slot's kind and tooltip into the buttons. Clicking a filled slot
 * builds an OutputJob whose text and pace are given as functions, then runs it on the output
 * service. Clicking an empty slot, the menu's Change entry or a long press leads to the picker or
 * the menu. In the picker, choosing an ordinary kind stores it at once. Choosing a custom kind
 * first slides in a text entry, and saveCustom stores the kind and then its trimmed text.
 */
#include "ui/widgets/quick_actions_bar.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/output_service.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/dialog_in_front.h"
#include "ui/dialogs/outside_click.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/material_icons.h"
#include "ui/widgets/danger_menu.h"
#include "ui/widgets/exact_text.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qb {

namespace {

// This is the minimum pixel height of each slot-menu entry, applied through the menu's style
// sheet.
constexpr int kSlotMenuEntryHeight = 48;

// The slot menu's entries: "swap" for changing the action, "clear" for clearing the slot.
QIcon menuIcon(bool swap, const QColor& color)
{
    // The pixmap is sized in device pixels and tagged with the ratio so the 16-unit glyph stays
    // sharp. At a ratio of 2 it is 32×32 pixels.
    QPixmap pixmap(QSize(16, 16) * qApp->devicePixelRatio());
    pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
    // A new pixmap's contents are undefined, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawMaterialIcon(p, swap ? MaterialIcon::swapHoriz : MaterialIcon::clear, QRectF(0, 0, 16, 16), color);
    return QIcon(pixmap);
}

// Several kinds share a glyph. For example, date and dateShort both show the calendar, and plus
// and none both show the plus sign.
MaterialIcon quickActionIcon(QuickActionType kind)
{
    using Q = QuickActionType;
    using M = MaterialIcon;
    switch (kind) {
    case Q::date:
    case Q::dateShort:
        return M::calendarToday;
    case Q::dateLong:
        return M::event;
    case Q::time:
        return M::accessTime;
    case Q::time24h:
        return M::schedule;
    case Q::day:
        return M::today;
    case Q::month:
        return M::dateRange;
    case Q::year:
        return M::calendarMonth;
    case Q::dateTime:
        return M::eventAvailable;
    case Q::newLine:
        return M::keyboardReturn;
    case Q::tab:
        return M::keyboardTab;
    case Q::space:
        return M::spaceBar;
    case Q::comma:
        return M::formatQuote;
    case Q::fullStop:
        return M::adjust;
    case Q::colon:
    case Q::semicolon:
        return M::moreVert;
    case Q::dash:
    case Q::separator:
        return M::horizontalRule;
    case Q::openBracket:
        return M::chevronRight;
    case Q::closeBracket:
        return M::chevronLeft;
    case Q::forwardSlash:
    case Q::right:
        return M::arrowForward;
    case Q::plus:
    case Q::none:
        return M::add;
    case Q::equals:
        return M::dragHandle;
    case Q::hash:
        return M::tag;
    case Q::at:
        return M::alternateEmail;
    case Q::left:
        return M::arrowBack;
    case Q::bilateral:
        return M::compareArrows;
    case Q::doubleSeparator:
        return M::moreHoriz;
    case Q::bullet:
        return M::fiberManualRecord;
    case Q::numberDot:
        return M::formatListNumbered;
    case Q::undo:
        return M::undo;
    case Q::custom1:
    case Q::custom2:
    case Q::custom3:
        return M::textFields;
    }
    // This is reached only for a value the switch does not list, and it falls back to the plus
    // glyph.
    return M::add;
}

} // namespace

void drawQuickActionIcon(QPainter& painter, QuickActionType kind, const QRectF& box, const QColor& color)
{
    drawMaterialIcon(painter, quickActionIcon(kind), box, color);
}

// --- Slot button

QuickActionSlotButton::QuickActionSlotButton(int slot, QWidget* parent) : QWidget(parent)
{
    // Each slot gets a distinct object name, e.g. quickActionSlot2 for slot 2.
    setObjectName(QStringLiteral("quickActionSlot%1").arg(slot));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // The button never takes keyboard focus, so clicking a slot leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, true);
    m_longPress = new QTimer(this);
    m_longPress->setObjectName(QStringLiteral("longPressTimer"));
    m_longPress->setSingleShot(true);
    // The long-press delay follows the platform's press-and-hold interval rather than a fixed
    // time.
    m_longPress->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // A held press sets m_longPressed before opening the menu, so the release that follows is not
    // also taken as a click.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        Q_EMIT menuRequested();
    });
    m_tooltipDelay = new QTimer(this);
    m_tooltipDelay->setObjectName(QStringLiteral("tooltipDelay"));
    m_tooltipDelay->setSingleShot(true);
    m_tooltipDelay->setInterval(kTooltipDelay);
    connect(m_tooltipDelay, &QTimer::timeout, this, [this] {
        // Nothing is shown if the pointer has left or the slot has no label by the time the delay
        // ends.
        if (m_hovered && !toolTip().isEmpty()) {
            QToolTip::showText(QCursor::pos(), toolTip(), this);
        }
    });
    // This eases the fill between the normal and hovered colours over kHoverFillTime. paintEvent
    // blends the two by its value.
    m_hoverFill = new Fade(this, kHoverFillTime);
    m_hoverFill->setObjectName(QStringLiteral("hoverFill"));
}

bool QuickActionSlotButton::event(QEvent* event)
{
    // Qt's own tooltip would come after its default delay; ours comes from m_tooltipDelay.
    if (event->type() == QEvent::ToolTip) {
        // The event is consumed so QWidget never shows its own tooltip.
        return true;
    }
    return QWidget::event(event);
}

void QuickActionSlotButton::setKind(QuickActionType kind)
{
    m_kind = kind;
    // The kind's name is mirrored into the "kind" property so it can be read from outside the
    // widget.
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
        // The plus is centred in the circle: 9 + 14/2 = 16, the middle of the 32-pixel box.
        drawQuickActionIcon(p, QuickActionType::none, QRectF(9, 9, 14, 14), color);
        return;
    }
    p.setPen(QPen(themeColor(ColorRole::quickSlotBorder), 1));
    p.setBrush(Fade::blend(themeColor(ColorRole::quickSlotFill), themeColor(ColorRole::quickSlotHovered),
                           m_hoverFill->value()));
    // The ellipse is inset by half of the 1-pixel pen so the border stroke stays within the
    // widget.
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    // The 15-pixel icon is centred: 8.5 + 15/2 = 16.
    drawQuickActionIcon(p, m_kind, QRectF(8.5, 8.5, 15, 15), themeColor(ColorRole::quickSlotIcon));
}

void QuickActionSlotButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hoverFill->setOn(true);
    // The tooltip waits kTooltipDelay from the moment the pointer enters.
    m_tooltipDelay->start();
}

void QuickActionSlotButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hoverFill->setOn(false);
    m_tooltipDelay->stop();
    // This hides any label the delay timer has already shown.
    QToolTip::hideText();
}

void QuickActionSlotButton::mousePressEvent(QMouseEvent* event)
{
    // Only the left button arms the long press; the right button acts on release.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_longPressed = false;
        m_longPress->start();
    }
}

void QuickActionSlotButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Every release stops the long-press timer, so a press shorter than the interval never opens
    // the menu that way.
    m_longPress->stop();
    if (event->button() == Qt::RightButton) {
        Q_EMIT menuRequested();
        return;
    }
    // std::exchange reads and clears m_pressed in one step, so one press gives at most one click.
    // A release after a long press, or outside the button, emits nothing.
    if (event->button() == Qt::LeftButton && std::exchange(m_pressed, false) && !m_longPressed &&
        rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

// --- Bar

QuickActionsBar::QuickActionsBar(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_store(collaborators.quickActions), m_settings(collaborators.settings),
      m_output(collaborators.output), m_windowModes(collaborators.windowModes),
      m_showNotice(std::move(collaborators.showNotice)), m_showPicker(std::move(collaborators.showPicker))
{
    setObjectName(QStringLiteral("quickActionsBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#quickActionsBar { background: %1; }").arg(themeCss(ColorRole::surface)));
    // When no picker is supplied, the default opens the picker dialog through the window-mode
    // manager over this bar.
    if (!m_showPicker) {
        m_showPicker = [this](int slot) {
            return QuickActionPickerDialog::show(m_windowModes, this, slot, m_store);
        };
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(0);
    // Each button sits centred in an equally stretched cell, so the slots spread evenly across the
    // row.
    for (int slot = 0; slot < QuickActionsState::kSlotCount; ++slot) {
        auto* cell = new QWidget(this);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* button = new QuickActionSlotButton(slot, cell);
        cellLayout->addWidget(button, 0, Qt::AlignCenter);
        row->addWidget(cell, 1);
        m_slots.append(button);
        // The kind is read from the button when it is clicked, so the latest refresh decides
        // between running an action and opening the picker.
        connect(button, &QuickActionSlotButton::clicked, this, [this, slot, button] {
            if (button->kind() == QuickActionType::none) {
                showPicker(slot);
            } else {
                executeAction(slot, button->kind());
            }
        });
        connect(button, &QuickActionSlotButton::menuRequested, this, [this, slot] { showContextMenu(slot); });
    }
    // Any store change refreshes every slot, because refresh reads the whole state rather than the
    // change.
    m_store.watch(this, [this](const QuickActionsState&) { refresh(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &QuickActionsBar::refresh);
    // This fills the slots once now, before any store change arrives.
    refresh();
}

void QuickActionsBar::refresh()
{
    const AppLocalizations& messages = AppLocalizations::of();
    const QList<QuickActionType>& actions = m_store.state().actions;
    for (int slot = 0; slot < m_slots.size(); ++slot) {
        // A slot beyond the stored list counts as empty, so a shorter list leaves the remaining
        // slots as dashed circles.
        const QuickActionType kind = actions.value(slot, QuickActionType::none);
        m_slots[slot]->setKind(kind);
        m_slots[slot]->setToolTip(kind == QuickActionType::none ? messages.actionAddQuickAction()
                                                                : QuickActionTypeX::label(kind, messages));
    }
}

QFuture<void> QuickActionsBar::executeAction(int slot, QuickActionType kind)
{
    // An empty kind opens the picker instead of queuing a job.
    if (kind == QuickActionType::none) {
        return showPicker(slot);
    }
    QuickActionsStore* store = &m_store;
    SettingsManager* settings = &m_settings;
    OutputJob job;
    // Undo is sent as its own job kind, and every other kind is sent as text.
    job.kind = kind == QuickActionType::undo ? OutputJob::Kind::undo : OutputJob::Kind::text;
    // Text and pace are functions for the output service to call. A custom kind's text comes from
    // the store for this slot, and any other kind gives its fixed output.
    job.text = [store, slot, kind] {
        return QuickActionTypeX::isCustom(kind) ? store->getCustomText(slot) : QuickActionTypeX::output(kind);
    };
    job.pace = [settings] {
        return settings->state().outputPace();
    };
    // The failure callback checks this QPointer, so no notice is shown once the bar is gone.
    QPointer<QuickActionsBar> self(this);
    // The error string passed to the callback is ignored, and the user sees only the generic
    // failure notice.
    return m_output.run(std::move(job), [self](const QString&) {
        if (self && self->m_showNotice) {
            self->m_showNotice({AppLocalizations::of().genericErrorOccurred(), NoticeKind::failure,
                                Notice::kDefaultDuration});
        }
    });
}

QFuture<void> QuickActionsBar::showPicker(int slot)
{
    QPointer<QuickActionsBar> self(this);
    // The continuation runs in the UI context. If tryLogged, which logs under lcUi with the given
    // prefix, returns false while waiting on the picker's future, the generic failure notice is
    // shown.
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
    // Only one slot menu is open at a time. m_menu is a QPointer, so it is null once a previous
    // menu has deleted itself on close.
    if (m_menu) {
        m_menu->close();
    }
    const AppLocalizations& messages = AppLocalizations::of();
    auto* menu = new DangerMenu(ColorRole::quickActionDanger, this);
    menu->setObjectName(QStringLiteral("quickActionMenu"));
    // The menu deletes itself when closed, which is what clears m_menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* change =
        menu->addAction(menuIcon(true, themeColor(ColorRole::menuText)), messages.actionChangeAction());
    change->setObjectName(QStringLiteral("change"));
    QAction* clear = menu->addAction(menuIcon(false, themeColor(ColorRole::quickActionDanger)),
                                     messages.actionClearSlot());
    clear->setObjectName(QStringLiteral("clear"));
    // This flags Clear for DangerMenu, which was given quickActionDanger as its danger colour.
    DangerMenu::markDanger(clear);
    menu->setStyleSheet(
        QStringLiteral("QMenu::item { padding: 0px 12px; min-height: %1px; }").arg(kSlotMenuEntryHeight));
    connect(change, &QAction::triggered, this, [this, slot] { showPicker(slot); });
    connect(clear, &QAction::triggered, this,
            [this, slot] { m_store.updateAction(slot, QuickActionType::none); });
    m_menu = menu;
    QWidget* anchor = m_slots.value(slot, nullptr);
    // The menu pops up at the slot's top-left corner, or at the bar's corner when the index has no
    // button.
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
        // Rows with a second line are taller, 46 pixels instead of 36.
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
        // The none row is drawn in the danger colour, both its icon and its label.
        const bool danger = m_kind == QuickActionType::none;
        const QColor ink = themeColor(danger ? ColorRole::quickActionDanger : ColorRole::quickSlotIcon);
        // The 18-pixel icon is centred vertically; in a 36-pixel row its top is at 9.
        drawQuickActionIcon(p, m_kind, QRectF(16, (height() - 18) / 2.0, 18, 18), ink);
        const int textLeft = 46;
        // The text stops 40 pixels from the right edge when the check mark is drawn, and 16 pixels
        // otherwise.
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
            // The check mark starts 32 pixels from the right edge, goes down 4 and then up 8,
            // ending 20 pixels from the edge.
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

QFuture<void> QuickActionPickerDialog::show(WindowModeManager& windowModes, QWidget* context, int slot,
                                            QuickActionsStore& store)
{
    QuickActionsStore* storePtr = &store;
    // The lambda keeps a pointer to the store so showInFront can build the dialog later for the
    // window it opens over.
    return showInFront(windowModes, context, DialogShow::asSet, [slot, storePtr](QWidget* window) {
        return new QuickActionPickerDialog(slot, *storePtr, window);
    });
}

QuickActionPickerDialog::QuickActionPickerDialog(int slot, QuickActionsStore& store, QWidget* parent)
    : QDialog(parent), m_slot(slot), m_store(store)
{
    setObjectName(QStringLiteral("quickActionPicker"));
    // A click outside closes the picker and stores nothing, as Escape does.
    new OutsideClickCloser(*this);
    setFixedSize(kWidth, kHeight);
    const AppLocalizations& messages = AppLocalizations::of();
    // A slot beyond the stored list reads as empty.
    const QuickActionType current = store.state().actions.value(slot, QuickActionType::none);
    const QString customText = store.getCustomText(slot);
    // This starts as the slot's current kind, so on an already-custom slot Enter or Save stores
    // the text without choosing the kind again.
    m_pendingCustomType = current;
    // Slots are titled counting from one, so slot 0 gets the title for 1.
    setWindowTitle(messages.quickActionSlotTitle(slot + 1));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(messages.quickActionSlotTitle(slot + 1), this);
    title->setTextFormat(Qt::PlainText);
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
        header->setTextFormat(Qt::PlainText);
        QFont font = pixelFont(11, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        header->setFont(font);
        header->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::quickActionQuietText)));
        header->setContentsMargins(16, 12, 16, 4);
        rows->addWidget(header);
        for (QuickActionType kind : QuickActionGroupX::kinds(group)) {
            // Every custom row shows the slot's single custom text as its second line, and other
            // rows have none.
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
    m_field = newTextLine(customText, m_customEntry);
    m_field->setObjectName(QStringLiteral("customTextField"));
    m_field->setPlaceholderText(messages.customTextLabel());
    m_field->setToolTip(messages.customTextLabel());
    m_field->setFont(pixelFont(13));
    connect(m_field, &QLineEdit::returnPressed, this, &QuickActionPickerDialog::saveCustom);
    entry->addWidget(m_field);
    auto* save = new QPushButton(messages.actionSave(), m_customEntry);
    save->setObjectName(QStringLiteral("customTextSave"));
    // Save is kept from becoming the dialog's default button, so Enter reaches saveCustom only
    // through the field's returnPressed.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &QuickActionPickerDialog::saveCustom);
    entry->addWidget(save, 0, Qt::AlignRight);
    column->addWidget(m_customEntry);

    // The entry grows from the bottom edge and the list above gives it the room.
    m_entryAnimation = new QVariantAnimation(this);
    m_entryAnimation->setDuration(static_cast<int>(kCustomEntryTime.count()));
    m_entryAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_entryAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& height) { m_customEntry->setFixedHeight(height.toInt()); });
    connect(m_entryAnimation, &QVariantAnimation::finished, this, [this] {
        // After a closing animation the entry is hidden so it takes no room; after an opening one
        // it stays shown.
        if (!m_customShown) {
            m_customEntry->hide();
        }
    });
    // At opening the entry is there at once, or not at all.
    m_customShown = QuickActionTypeX::isCustom(current);
    m_customEntry->setVisible(m_customShown);
    if (m_customShown) {
        m_field->setFocus();
    }
}

void QuickActionPickerDialog::setCustomEntryShown(bool shown)
{
    // A request matching the current state starts no animation.
    if (shown == m_customShown) {
        return;
    }
    m_customShown = shown;
    // The animation starts from the visible height, so a reversal mid-way continues from there,
    // e.g. from 30 back to 0, instead of jumping.
    const int from = m_customEntry->isVisible() ? m_customEntry->height() : 0;
    const int to = shown ? m_customEntry->sizeHint().height() : 0;
    m_entryAnimation->stop();
    // The height is fixed to the start value before show(), so the entry appears at that height
    // rather than its natural one.
    m_customEntry->setFixedHeight(from);
    m_customEntry->show();
    m_entryAnimation->setStartValue(from);
    m_entryAnimation->setEndValue(to);
    m_entryAnimation->start();
    if (shown) {
        m_field->setFocus();
    }
}

void QuickActionPickerDialog::select(QuickActionType kind)
{
    // A custom kind is not stored yet. It only reveals the text entry, and saveCustom stores it
    // together with its text.
    if (QuickActionTypeX::isCustom(kind)) {
        m_pendingCustomType = kind;
        setCustomEntryShown(true);
        return;
    }
    // Any other kind is stored at once and closes the picker.
    m_store.updateAction(m_slot, kind);
    accept();
}

void QuickActionPickerDialog::saveCustom()
{
    // With no custom kind pending, Enter and Save do nothing and the picker stays open.
    if (!QuickActionTypeX::isCustom(m_pendingCustomType)) {
        return;
    }
    // A kind the disk refused takes no text either: the bar has already said why once.
    if (m_store.updateAction(m_slot, m_pendingCustomType)) {
        // The text is trimmed before it is stored for the slot.
        m_store.setCustomText(m_slot, m_field->text().trimmed());
    }
    // The picker closes whether or not the store took the kind.
    accept();
}

} // namespace qb

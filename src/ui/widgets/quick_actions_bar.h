#pragma once

#include "models/quick_action_type.h"
#include "ui/widgets/fade.h"
#include "ui/widgets/notice_bar.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QVariantAnimation;

namespace qb {

class OutputService;
class QuickActionsStore;
class SettingsManager;
class WindowModeManager;
class QuickActionSlotButton;

// Six circular slots between the panel tabs and the canvas. A click on a filled slot types its
// quick action into the program that has the keyboard focus through the output queue, one job
// per click; an empty slot, or its menu's "Change Action...", opens the picker.
class QuickActionsBar : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        QuickActionsStore& quickActions;
        SettingsManager& settings;
        // Runs a slot's job on the injection queue.
        OutputService& output;
        // The picker takes the keyboard focus through them.
        WindowModeManager& windowModes;
        // The window's notice bar, for a quick action that failed.
        std::function<void(const Notice&)> showNotice = {};
        // Opens the picker for a slot; the picker dialog inside the keyboard-focus state unless
        // replaced.
        std::function<QFuture<void>(int slot)> showPicker = {};
    };

    explicit QuickActionsBar(Collaborators collaborators, QWidget* parent = nullptr);

    // Queues the slot's job; the future finishes once it ran. A failure is logged and shown, never
    // passed on.
    QFuture<void> executeAction(int slot, QuickActionType kind);
    QFuture<void> showPicker(int slot);
    // The slot menu laid over the slot; the menu shown, or null.
    QMenu* showContextMenu(int slot);

    QuickActionSlotButton* slotButton(int slot) const { return m_slots.value(slot); }

private:
    void refresh();

    QuickActionsStore& m_store;
    SettingsManager& m_settings;
    OutputService& m_output;
    WindowModeManager& m_windowModes;
    std::function<void(const Notice&)> m_showNotice;
    std::function<QFuture<void>(int)> m_showPicker;
    QList<QuickActionSlotButton*> m_slots;
    QPointer<QMenu> m_menu;
};

// One slot: a filled circle with the kind's icon, or a dashed circle with a plus when empty.
class QuickActionSlotButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 32;
    static constexpr std::chrono::milliseconds kHoverFillTime{120};
    static constexpr std::chrono::milliseconds kTooltipDelay{600};

    QuickActionSlotButton(int slot, QWidget* parent = nullptr);

    void setKind(QuickActionType kind);
    QuickActionType kind() const { return m_kind; }
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void clicked();
    // A right-click or a long press.
    void menuRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QuickActionType m_kind = QuickActionType::none;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_longPressed = false;
    QTimer* m_longPress;
    // The label shows after the pointer rested this long, not after Qt's own delay.
    QTimer* m_tooltipDelay;
    Fade* m_hoverFill;
};

// The picker of a slot's quick action: the kinds by group, and a custom text for the custom kinds.
class QuickActionPickerDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 500;
    // The custom-text entry's appearing and going.
    static constexpr std::chrono::milliseconds kCustomEntryTime{200};

    // Opens the picker over the context's window with the window able to take the keyboard focus;
    // finishes once it has closed.
    static QFuture<void> show(WindowModeManager& windowModes, QWidget* context, int slot,
                              QuickActionsStore& store);
    using QDialog::show;

    QuickActionPickerDialog(int slot, QuickActionsStore& store, QWidget* parent = nullptr);

    // A click on a kind's row.
    void select(QuickActionType kind);
    void saveCustom();
    QuickActionType pendingCustomType() const { return m_pendingCustomType; }
    bool isCustomEntryShown() const { return m_customShown; }
    QLineEdit* customTextField() const { return m_field; }
    QWidget* customTextEntry() const { return m_customEntry; }

private:
    void setCustomEntryShown(bool shown);

    int m_slot;
    QuickActionsStore& m_store;
    QuickActionType m_pendingCustomType;
    bool m_customShown = false;
    QWidget* m_customEntry = nullptr;
    QLineEdit* m_field = nullptr;
    QVariantAnimation* m_entryAnimation = nullptr;
};

// The kind's icon drawn in a square box.
void drawQuickActionIcon(QPainter& painter, QuickActionType kind, const QRectF& box, const QColor& color);

} // namespace qb

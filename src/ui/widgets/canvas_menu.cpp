/*
 * Builds and runs the canvas's right-click menu. openMenu records the target button id (none for
 * the empty canvas) and the canvas position, swaps any earlier menu for a new DangerMenu, fills it
 * through build and sets which entries are enabled through refresh. A watch on the store repeats
 * refresh while the menu is visible. Each slot checks that its target is still among the displayed
 * buttons, asks the store for the ids to act on and calls one PanelsStore edit. Notices, and the
 * dialog after adding a button, only go out while the canvas still exists.
 */
#include "ui/widgets/canvas_menu.h"

#include "l10n/generated/app_localizations.h"
#include "models/quick_edit_choices.h"
#include "stores/panels_store.h"
#include "ui/dialogs/custom_color_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/material_icons.h"
#include "ui/widgets/danger_menu.h"
#include "ui/widgets/panel_canvas.h"
#include "utils/async.h"

#include <QAction>
#include <QPainter>

#include <algorithm>

namespace qb {

namespace {

// Starting colour of the custom-colour dialog when the target is not among the displayed buttons.
const QColor kDefaultCustomStart = NamedButtonColor::color(NamedButtonColor::standard);

// The menu's own names for its icons; menuIcon maps each to a MaterialIcon.
enum class Glyph
{
    add,
    paste,
    undo,
    edit,
    palette,
    resize,
    move,
    duplicate,
    copy,
    remove,
};

MaterialIcon menuIcon(Glyph glyph)
{
    using M = MaterialIcon;
    switch (glyph) {
    case Glyph::add:
        return M::add;
    case Glyph::paste:
        return M::contentPaste;
    case Glyph::undo:
        return M::undo;
    case Glyph::edit:
        return M::edit;
    case Glyph::palette:
        return M::palette;
    case Glyph::resize:
        return M::aspectRatio;
    case Glyph::move:
        return M::openWith;
    case Glyph::duplicate:
        return M::controlPointDuplicate;
    case Glyph::copy:
        return M::contentCopy;
    case Glyph::remove:
        return M::deleteIcon;
    }
    // Only reached for a value outside the enum, which then gets the add icon.
    return M::add;
}

// The entry's icon in its colour, sharp at twice the size.
QIcon glyphIcon(Glyph glyph, const QColor& color)
{
    // 32 device pixels at ratio 2 make a 16-pixel icon with twice the detail, and the glyph fills
    // the whole logical 16 by 16.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawMaterialIcon(p, menuIcon(glyph), QRectF(0, 0, 16, 16), color);
    p.end();
    return QIcon(pixmap);
}

// A 12-pixel filled circle of a colour.
QIcon colorDot(const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The 12-pixel circle sits 2 pixels in from each side of the 16-pixel logical icon.
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

} // namespace

CanvasMenu::CanvasMenu(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_panels(collaborators.panels), m_windowModes(collaborators.windowModes),
      m_canvas(collaborators.canvas), m_toast(std::move(collaborators.toast)),
      m_editButton(std::move(collaborators.editButton)), m_pickColor(std::move(collaborators.pickColor))
{
    // Without an injected picker, CustomColorDialog is used and is given the window modes and the
    // canvas.
    if (!m_pickColor) {
        m_pickColor = [this](const QColor& start) {
            return CustomColorDialog::pick(m_windowModes, m_canvas, start);
        };
    }
    // Store changes re-enable entries only while a menu is open; a closed menu is not touched,
    // since it is deleted on close.
    m_panels.watch(this, [this](const PanelsState& state) {
        if (m_menu && m_menu->isVisible()) {
            refresh(state);
        }
    });
}

CanvasMenu::~CanvasMenu()
{
    // m_menu is a QPointer, so a menu already freed on close reads as null here and deleting it
    // does nothing.
    delete m_menu;
}

void CanvasMenu::openMenu(const std::optional<QString>& target, QPointF canvasPos)
{
    m_target = target;
    m_position = canvasPos;
    // Only one menu is open at a time: the previous one is closed and its deletion is deferred to
    // the event loop.
    if (m_menu) {
        m_menu->close();
        m_menu->deleteLater();
    }
    // With no canvas the menu gets no host, and the canvas position is used unchanged as the
    // global screen position.
    QWidget* host = m_canvas ? m_canvas->area() : nullptr;
    auto* menu = new DangerMenu(ColorRole::menuDanger, host);
    menu->setObjectName(QStringLiteral("canvasMenu"));
    // Closing frees the menu, which turns m_menu null, so refresh and the store's watch stop
    // reaching it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    build(menu);
    // Enabling is set before the menu appears, from the store's state at the moment of opening.
    refresh(m_panels.state());
    const QPoint global = host ? host->mapToGlobal(canvasPos.toPoint()) : canvasPos.toPoint();
    // A click outside the open menu only closes it.
    menu->popup(global);
}

void CanvasMenu::build(QMenu* menu)
{
    const AppLocalizations& l10n = AppLocalizations::of();
    const QColor ink = themeColor(ColorRole::menuText);
    // Each entry's object name is what refresh looks it up by; its icon is tinted in the menu's
    // text colour.
    const auto add = [&](const QString& name, const QString& text, Glyph glyph, auto slot) {
        QAction* action = menu->addAction(glyphIcon(glyph, ink), text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const auto divider = [&] {
        menu->addSeparator();
    };

    // On the empty canvas only add, paste and undo are offered.
    if (!m_target) {
        add(QStringLiteral("menuAddNewButton"), l10n.menuAddNewButton(), Glyph::add,
            &CanvasMenu::addNewButton);
        divider();
        add(QStringLiteral("menuPasteButton"), l10n.menuPasteButton(), Glyph::paste, &CanvasMenu::paste);
        add(QStringLiteral("menuUndo"), l10n.menuUndo(), Glyph::undo, [this] { m_panels.quickUndo(); });
        return;
    }

    add(QStringLiteral("menuEditText"), l10n.menuEditText(), Glyph::edit, &CanvasMenu::editText);
    divider();

    QMenu* colors = menu->addMenu(glyphIcon(Glyph::palette, ink), l10n.menuColor());
    colors->setObjectName(QStringLiteral("menuColorSubmenu"));
    colors->menuAction()->setObjectName(QStringLiteral("menuColor"));
    // colorNames is indexed by the NamedButtonColor value, so its order has to follow that enum's
    // order.
    const QString colorNames[] = {l10n.colorBlue(), l10n.colorGreen(), l10n.colorTeal(),   l10n.colorOrange(),
                                  l10n.colorRed(),  l10n.colorPink(),  l10n.colorPurple(), l10n.colorGray()};
    for (NamedButtonColor::Value color : NamedButtonColor::all()) {
        const QString colorString = NamedButtonColor::colorString(color);
        QAction* action = colors->addAction(colorDot(NamedButtonColor::color(color)), colorNames[color]);
        // The colour string is captured by value, so each entry keeps its own colour for whenever
        // it is chosen.
        connect(action, &QAction::triggered, this, [this, colorString] { setColor(colorString); });
        action->setObjectName(QStringLiteral("color:") + colorString);
    }
    colors->addSeparator();
    QAction* custom = colors->addAction(l10n.menuCustomColor());
    custom->setObjectName(QStringLiteral("menuCustomColor"));
    connect(custom, &QAction::triggered, this, &CanvasMenu::chooseCustomColor);

    QMenu* sizes = menu->addMenu(glyphIcon(Glyph::resize, ink), l10n.menuSize());
    sizes->setObjectName(QStringLiteral("menuSizeSubmenu"));
    sizes->menuAction()->setObjectName(QStringLiteral("menuSize"));
    // sizeNames is indexed by the QuickButtonSize value; each entry shows the size's name with its
    // width and height rounded, and is named "size:WxH".
    const QString sizeNames[] = {l10n.sizeSmall(), l10n.sizeMedium(), l10n.sizeLarge()};
    for (QuickButtonSize::Value value : QuickButtonSize::all()) {
        const QSizeF size = QuickButtonSize::size(value);
        QAction* action = sizes->addAction(
            l10n.menuSizeItem(sizeNames[value], qRound(size.width()), qRound(size.height())));
        connect(action, &QAction::triggered, this, [this, size] { resize(size); });
        action->setObjectName(QStringLiteral("size:%1x%2").arg(size.width()).arg(size.height()));
    }

    add(QStringLiteral("menuMove"), l10n.menuMove(), Glyph::move, &CanvasMenu::move);
    divider();
    add(QStringLiteral("menuDuplicate"), l10n.menuDuplicate(), Glyph::duplicate, &CanvasMenu::duplicate);
    add(QStringLiteral("menuCopyButton"), l10n.menuCopyButton(), Glyph::copy, &CanvasMenu::copy);
    add(QStringLiteral("menuPasteButton"), l10n.menuPasteButton(), Glyph::paste, &CanvasMenu::paste);
    divider();
    add(QStringLiteral("menuUndo"), l10n.menuUndo(), Glyph::undo, [this] { m_panels.quickUndo(); });
    divider();
    QAction* remove =
        menu->addAction(glyphIcon(Glyph::remove, themeColor(ColorRole::menuDanger)), l10n.menuDelete());
    connect(remove, &QAction::triggered, this, &CanvasMenu::remove);
    remove->setObjectName(QStringLiteral("menuDelete"));
    DangerMenu::markDanger(remove);
}

void CanvasMenu::refresh(const PanelsState& state)
{
    if (!m_menu) {
        return;
    }
    // Entries on a button do nothing once it is gone (deleted by another route meanwhile).
    const bool onButton = m_target.has_value();
    const bool shown = targetShown();
    // Only top-level actions are visited; the colour and size submenus are reached through their
    // menu actions, and disabling those disables the whole submenu.
    for (QAction* action : m_menu->actions()) {
        const QString name = action->objectName();
        // Paste depends on the clipboard alone, so it stays usable even when the clicked button is
        // gone.
        if (name == QLatin1String("menuPasteButton")) {
            action->setEnabled(!state.clipboard.isEmpty());
        } else if (name == QLatin1String("menuUndo")) {
            action->setEnabled(state.canQuickUndo());
        } else if (name == QLatin1String("menuMove")) {
            // Move is offered in view mode only, and is enabled only while the target is still
            // shown.
            action->setVisible(!state.isEditing);
            action->setEnabled(shown);
        } else if (onButton && !action->isSeparator()) {
            action->setEnabled(shown);
        }
    }
}

bool CanvasMenu::targetShown() const
{
    if (!m_target) {
        return false;
    }
    const QList<PanelButton> buttons = m_panels.state().displayButtons();
    return std::any_of(buttons.begin(), buttons.end(),
                       [&](const PanelButton& b) { return b.id() == *m_target; });
}

std::optional<QSet<QString>> CanvasMenu::takeTargets()
{
    if (!targetShown()) {
        return std::nullopt;
    }
    // The set of ids comes from the store for this target, taken at the moment an entry is chosen.
    return m_panels.menuTargets(*m_target);
}

void CanvasMenu::toast(const QString& text)
{
    // Notices need both the canvas and a callback; if either is missing, the notice is dropped.
    if (m_canvas && m_toast) {
        m_toast(text);
    }
}

void CanvasMenu::addNewButton()
{
    // The mode is read before the add, so the editor opens only when the menu was used in view
    // mode.
    const bool wasEditing = m_panels.state().isEditing;
    const QString id = m_panels.quickAddButtonAt(m_position);
    if (!wasEditing && m_canvas && m_editButton) {
        m_editButton(id);
    }
}

void CanvasMenu::paste()
{
    const PanelsState& state = m_panels.state();
    if (state.clipboard.isEmpty()) {
        return;
    }
    // The notice appears only in view mode, and only when the clipboard holds exactly one button.
    if (!state.isEditing && state.clipboard.size() == 1) {
        toast(AppLocalizations::of().toastPlaceButton());
    }
    m_panels.pasteButtonsAt(m_position);
}

void CanvasMenu::editText()
{
    if (!targetShown()) {
        return;
    }
    const QString id = *m_target;
    // In edit mode the button is selected first, and the editor then opens for it.
    if (m_panels.state().isEditing) {
        m_panels.selectButton(id);
    }
    if (m_editButton) {
        m_editButton(id);
    }
}

void CanvasMenu::setColor(const QString& colorString)
{
    if (const auto targets = takeTargets()) {
        m_panels.quickSetColor(*targets, colorString);
    }
}

void CanvasMenu::chooseCustomColor()
{
    if (const auto targets = takeTargets()) {
        // The targets are fixed when the entry is chosen; the dialog's answer is applied to that
        // set even if the store's state changes while the dialog is open.
        customColor(*m_target, *targets);
    }
}

void CanvasMenu::customColor(const QString& target, const QSet<QString>& targets)
{
    QColor start = kDefaultCustomStart;
    for (const PanelButton& b : m_panels.state().displayButtons()) {
        if (b.id() == target) {
            start = b.color();
            break;
        }
    }
    // The dialog's future can finish after this menu object is gone; the QPointer then turns the
    // late answer into nothing.
    QPointer<CanvasMenu> self(this);
    m_pickColor(start).then(uiContext(), [self, targets](const std::optional<QColor>& picked) {
        if (self && picked) {
            // A cancelled dialog gives no colour and changes nothing; a picked colour is stored as
            // an upper-case colour string.
            self->m_panels.quickSetColor(targets, upperCaseColorString(*picked));
        }
    });
}

void CanvasMenu::resize(QSizeF size)
{
    if (const auto targets = takeTargets()) {
        // The clicked button's id is passed along with the set of targets.
        m_panels.quickResize(*targets, size, *m_target);
    }
}

void CanvasMenu::move()
{
    if (!targetShown()) {
        return;
    }
    // Placing starts for the clicked button alone, not for the set that menuTargets would give.
    m_panels.beginPlacing(*m_target);
    toast(AppLocalizations::of().toastPlaceButton());
}

void CanvasMenu::duplicate()
{
    const auto targets = takeTargets();
    if (!targets) {
        return;
    }
    if (!m_panels.state().isEditing) {
        toast(AppLocalizations::of().toastPlaceCopy());
    }
    m_panels.quickDuplicate(*targets);
}

void CanvasMenu::copy()
{
    const auto targets = takeTargets();
    if (!targets) {
        return;
    }
    const int copied = m_panels.copyButtonsToClipboard(*targets);
    // A copy that took no buttons shows no notice; otherwise the notice gives the count.
    if (copied > 0) {
        toast(AppLocalizations::of().toastButtonsCopied(copied));
    }
}

void CanvasMenu::remove()
{
    if (const auto targets = takeTargets()) {
        m_panels.quickDelete(*targets);
    }
}

} // namespace qb

/*
 * Builds panel title rows: an icon, a plain-text title, a stretch, then a close button, with extra
 * icon buttons inserted just before close so close stays rightmost. PanelBuilderHeader adds undo,
 * redo and delete-selected buttons that call the panel store, refreshes their enabled state and
 * the delete icon's tint on every store change, and resets the title and tooltips when the
 * localization scope changes.
 */
#include "ui/widgets/panel_header.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "stores/panels_store.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace qb {

namespace {

// The shared look of header buttons: flat until hovered, an 18-pixel icon and at least 28 by 28
// pixels to click.
QToolButton* compactButton(QWidget* parent, const QString& name, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setMinimumSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

PanelHeader::PanelHeader(Glyph icon, const QString& title, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panelHeader"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 6, 6, 7);
    m_row->setSpacing(6);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(glyphIcon(icon, themeColor(ColorRole::panelHeaderIcon), 18).pixmap(18, 18));
    m_row->addWidget(iconLabel);
    m_title = new QLabel(title, this);
    // Plain text, so a title is never read as rich-text markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("panelHeaderTitle"));
    m_title->setFont(pixelFont(14, QFont::DemiBold));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, themeColor(ColorRole::sectionTitle));
    m_title->setPalette(palette);
    m_row->addWidget(m_title);
    m_row->addStretch();
    m_close = compactButton(this, QStringLiteral("panelCloseButton"),
                            glyphIcon(Glyph::close, themeColor(ColorRole::panelHeaderIcon)));
    // The callback is moved into the lambda; an empty one makes the click do nothing.
    connect(m_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) {
            onClose();
        }
    });
    m_row->addWidget(m_close);
}

void PanelHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

QToolButton* PanelHeader::addIconButton(const QString& name, Glyph glyph, const QString& toolTip)
{
    QToolButton* button = compactButton(this, name, glyphIcon(glyph, themeColor(ColorRole::panelHeaderIcon)));
    button->setToolTip(toolTip);
    // Looking up the close button's index each time puts buttons left of it in the order added:
    // undo, redo, then delete.
    m_row->insertWidget(m_row->indexOf(m_close), button);
    return button;
}

void PanelHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(ColorRole::panelHeader));
    // A one-pixel hairline along the bottom row separates the header from the content below.
    painter.fillRect(QRect(0, height() - 1, width(), 1), themeColor(ColorRole::hairline));
}

PanelBuilderHeader::PanelBuilderHeader(PanelsStore& panels, std::function<void()> onClose, QWidget* parent)
    : PanelHeader(Glyph::dashboard, AppLocalizations::of().actionPanelBuilder(), std::move(onClose), parent),
      m_panels(panels)
{
    const AppLocalizations& messages = AppLocalizations::of();
    m_undo = addIconButton(QStringLiteral("builderUndoButton"), Glyph::undo, messages.qaLabelUndo());
    m_redo = addIconButton(QStringLiteral("builderRedoButton"), Glyph::redo, messages.actionRedo());
    m_delete =
        addIconButton(QStringLiteral("builderDeleteButton"), Glyph::bin, messages.actionDeleteSelected());
    connect(m_undo, &QToolButton::clicked, this, [this] { m_panels.undo(); });
    connect(m_redo, &QToolButton::clicked, this, [this] { m_panels.redo(); });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        // One undo step for the whole deletion.
        const QStringList ids = m_panels.state().selection;
        m_panels.recordUndo();
        for (const QString& id : ids) {
            m_panels.deleteButton(id);
        }
    });
    // Every store change re-runs refresh, which also runs once at the end of the constructor for
    // the starting state.
    m_panels.watch(this, [this](const PanelsState&) { refresh(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        const AppLocalizations& m = AppLocalizations::of();
        setTitle(m.actionPanelBuilder());
        m_undo->setToolTip(m.qaLabelUndo());
        m_redo->setToolTip(m.actionRedo());
        m_delete->setToolTip(m.actionDeleteSelected());
    });
    refresh();
}

void PanelBuilderHeader::refresh()
{
    const PanelsState& state = m_panels.state();
    // Outside edit mode undo and redo stay disabled even when the store has history.
    m_undo->setEnabled(state.isEditing && state.canUndo());
    m_redo->setEnabled(state.isEditing && state.canRedo());
    const bool selected = state.isEditing && !state.selection.isEmpty();
    m_delete->setEnabled(selected);
    // Compared with the tint last applied, so the icon is regenerated only when the armed state
    // flips, not on every store change.
    if (selected != m_deleteRed) {
        m_deleteRed = selected;
        m_delete->setIcon(glyphIcon(Glyph::bin, themeColor(selected ? ColorRole::panelHeaderDeleteArmed
                                                                    : ColorRole::panelHeaderIcon)));
    }
}

} // namespace qb

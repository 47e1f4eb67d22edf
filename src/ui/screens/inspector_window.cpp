/*
 * Builds the inspector: a scrolling column of sections for the selected panel, its interactive
 * sections, the button tools, resizing and a selected button's properties. These act on the
 * PanelsStore and, for custom sizes, on the settings. The store is watched through
 * InspectorUIState::from(), a compact snapshot whose operator== decides when anything changed.
 * Each new snapshot is kept in m_ui, and refresh() then enables, hides and fills the controls from
 * it. Custom size tiles come from the settings' customSizes and are redrawn by
 * refreshCustomSizes() on settings changes and within every refresh(). Action button labels are
 * elided by an event filter installed once all sections exist.
 */
#include "ui/screens/inspector_window.h"

#include "l10n/generated/app_localizations.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/screens/button_property_controls.h"
#include "ui/screens/button_text_fields.h"
#include "ui/screens/interactive_panel_sections.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/color_picker_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/exact_text.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/mac_section.h"
#include "ui/widgets/panel_header.h"
#include "ui/widgets/vertical_scroll_area.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace qb {

namespace {

// The same tune glyph at 15 px heads each section built here.
QIcon sectionIcon()
{
    return glyphIcon(Glyph::tune, themeColor(ColorRole::sectionTitle), 15);
}

// Keeps the full text in the fullText property and in the tooltip. The horizontal Ignored policy
// lets a button row give the button less width than its text needs; ElidingFilter then shortens
// the text with an ellipsis.
QPushButton* actionButton(const QString& text, const char* name, QWidget* parent,
                          std::optional<Glyph> icon = {}, ColorRole iconColor = ColorRole::sectionTitle)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("fullText", text);
    button->setToolTip(text);
    if (icon) {
        button->setIcon(glyphIcon(*icon, themeColor(iconColor), 16));
    }
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setText(text);
    return button;
}

// Puts the ellipsis into labels that do not fit their button.
class ElidingFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // On each resize the text is re-elided from fullText into the width left after 20 px of
        // padding and 22 px for an icon. For example, a 120 px button with an icon has 78 px, and
        // a very narrow one never gets less than 10 px. Returning false lets the resize continue
        // to the button.
        if (event->type() == QEvent::Resize) {
            // The cast assumes the filter is installed only on QPushButtons, as the constructor
            // does.
            auto* button = static_cast<QPushButton*>(watched);
            const QString full = button->property("fullText").toString();
            const int room = button->width() - 20 - (button->icon().isNull() ? 0 : 22);
            button->setText(button->fontMetrics().elidedText(full, Qt::ElideRight, std::max(room, 10)));
        }
        return false;
    }
};

QLabel* plainLabel(const QString& text, QWidget* parent, const char* name, double size = 12,
                   ColorRole color = ColorRole::sectionTitle)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setFont(pixelFont(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColor(color));
    label->setPalette(palette);
    return label;
}

// With stretchFirst, the first widget takes all spare width and the rest sit at the right;
// otherwise a trailing stretch packs all widgets to the left, 8 px apart.
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets, bool stretchFirst = false)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int i = 0; i < widgets.size(); ++i) {
        layout->addWidget(widgets[i], stretchFirst && i == 0 ? 1 : 0);
    }
    if (!stretchFirst) {
        layout->addStretch();
    }
    return line;
}

// A size tile: a box drawn at the size it stands for, its caption below, and an optional second
// caption; paler while disabled. An empty slot draws an outline only.
class SizeTile : public QPushButton
{
public:
    SizeTile(const char* name, QWidget* parent) : QPushButton(parent)
    {
        setObjectName(QLatin1String(name));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0; min-height: 0;"));
    }
    // The width is the box plus 2 px on either side; the height, set in setTile(), fits the box
    // and one or two caption lines.
    QSize sizeHint() const override { return {static_cast<int>(m_box.width()) + 4, m_height}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setTile(QSizeF box, const QString& caption, const QString& size, bool empty)
    {
        m_box = box;
        m_caption = caption;
        m_size = size;
        m_empty = empty;
        // 22 px for the caption alone, 36 px when a size line follows. For example, the 40×20
        // small preset is 42 px tall, and a custom tile drawn at 80×30 with its size line is 66 px
        // tall.
        m_height = static_cast<int>(box.height()) + (size.isEmpty() ? 22 : 36);
        setFixedHeight(m_height);
        setMinimumWidth(static_cast<int>(box.width()) + 4);
        updateGeometry();
        setProperty("tileSize", box);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box((width() - m_box.width()) / 2.0, 2, m_box.width(), m_box.height());
        if (m_empty) {
            p.setPen(QPen(themeColor(ColorRole::sizeTileEmptyOutline), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(themeColor(isEnabled() ? ColorRole::sizeTile : ColorRole::sizeTileDisabled));
        }
        // Inset by half a pixel, so the 1 px outline lies on whole pixels instead of blurring
        // across two.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setFont(pixelFont(11));
        p.setPen(
            themeColor(m_empty || !isEnabled() ? ColorRole::sectionSecondaryText : ColorRole::sectionTitle));
        p.drawText(QRectF(0, box.bottom() + 2, width(), 16), Qt::AlignHCenter | Qt::AlignTop, m_caption);
        if (!m_size.isEmpty()) {
            p.setPen(themeColor(ColorRole::sectionSecondaryText));
            p.drawText(QRectF(0, box.bottom() + 16, width(), 16), Qt::AlignHCenter | Qt::AlignTop, m_size);
        }
    }

private:
    QSizeF m_box;
    QString m_caption;
    QString m_size;
    bool m_empty = false;
    int m_height = 0;
};

// The accent swatch: a circle in the panel's accent colour.
class AccentSwatch : public QToolButton
{
public:
    static constexpr int kDiameter = 22;

    explicit AccentSwatch(QWidget* parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("accentSwatch"));
        // Bare button style at the swatch size, so paintEvent() alone draws the circle.
        setStyleSheet(macBareButtonStyle(QSize(kDiameter, kDiameter)));
        setFixedSize(kDiameter, kDiameter);
        setCursor(Qt::PointingHandCursor);
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        setProperty("color", color);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(themeColor(ColorRole::swatchBorder), 1));
        p.setBrush(m_color);
        // The circle is inset half a pixel, so the 1 px border stays inside the 22 px square.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor m_color;
};

QString whole(double value)
{
    // Truncates toward zero before printing; for example, 79.9 gives "79" and −2.5 gives "-2".
    return QString::number(static_cast<long long>(std::trunc(value)));
}

} // namespace

InspectorUIState InspectorUIState::from(const PanelsState& state)
{
    // With no matching panel, the accent is a blank PanelDefinition's colour, and the title, index
    // and interactive flag keep their defaults.
    InspectorUIState ui;
    ui.panelCount = static_cast<int>(state.panels.size());
    ui.selectedPanelId = state.selectedPanelId;
    ui.accentColor = PanelDefinition(std::nullopt, QString(), std::nullopt, {}).accentColor();
    for (int i = 0; i < state.panels.size(); ++i) {
        const PanelDefinition& panel = state.panels[i];
        if (state.selectedPanelId && panel.id() == *state.selectedPanelId) {
            ui.title = panel.title();
            ui.accentColor = panel.accentColor();
            ui.selectedIndex = i;
            ui.isInteractive = panel.isInteractive();
            break;
        }
    }
    ui.selection = state.selection;
    ui.buttonCount = static_cast<int>(state.workingButtons.size());
    ui.canUndo = state.canUndo();
    ui.canRedo = state.canRedo();
    ui.clipboardCount = static_cast<int>(state.clipboard.size());
    ui.lastEditedButtonID = state.lastEditedButtonID;
    // singleSelectedId is set only for exactly one selected id; with two selected there is no
    // single id, so no width or height either.
    if (state.selection.size() == 1) {
        ui.singleSelectedId = state.selection.first();
    }
    // One pass fills both the last edited button's label and the single selection's size. A
    // selected id missing from workingButtons leaves the size unset, which hides the save row.
    for (const PanelButton& button : state.workingButtons) {
        if (state.lastEditedButtonID && button.id() == *state.lastEditedButtonID) {
            ui.lastEditedLabel = button.label();
        }
        if (ui.singleSelectedId && button.id() == *ui.singleSelectedId) {
            ui.singleSelectedWidth = button.width();
            ui.singleSelectedHeight = button.height();
        }
    }
    return ui;
}

bool InspectorUIState::operator==(const InspectorUIState& other) const
{
    // Selection is compared as a set plus its size. The same ids in another order count as equal,
    // so [a, b] and [b, a] cause no refresh, while the size check separates [a, a] from [a].
    // Accents compare by rgba value.
    const auto asSet = [](const QStringList& ids) {
        return QSet<QString>(ids.begin(), ids.end());
    };
    return panelCount == other.panelCount && selectedPanelId == other.selectedPanelId &&
           title == other.title && accentColor.rgba() == other.accentColor.rgba() &&
           selectedIndex == other.selectedIndex && selection.size() == other.selection.size() &&
           asSet(selection) == asSet(other.selection) && buttonCount == other.buttonCount &&
           canUndo == other.canUndo && canRedo == other.canRedo && clipboardCount == other.clipboardCount &&
           lastEditedButtonID == other.lastEditedButtonID && lastEditedLabel == other.lastEditedLabel &&
           singleSelectedId == other.singleSelectedId && singleSelectedWidth == other.singleSelectedWidth &&
           singleSelectedHeight == other.singleSelectedHeight && isInteractive == other.isInteractive;
}

InspectorWindow::InspectorWindow(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_panels(collaborators.panels), m_settings(collaborators.settings),
      m_imageCache(collaborators.imageCache), m_dialogs(collaborators.dialogs),
      m_showNotice(std::move(collaborators.showNotice))
{
    setObjectName(QStringLiteral("inspectorWindow"));
    // Without a given dialogs service the window creates its own and owns it through m_ownDialogs.
    // This must happen before the sections are built, because InteractivePanelSections and
    // ButtonTextFields take *m_dialogs.
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtFileDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // Filled before any section is built, so the refresh() at the end of construction works from
    // the current store state.
    m_ui = InspectorUIState::from(m_panels.state());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleBar = new PanelHeader(Glyph::tune, AppLocalizations::of().actionInspector(), nullptr, this);
    titleBar->closeButton()->hide();
    column->addWidget(titleBar);

    auto* scroll = new VerticalScrollArea(this);
    scroll->setObjectName(QStringLiteral("inspectorScroll"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("inspectorContent"));
    // Setting the style on the content widget styles the push buttons of every section placed
    // inside it.
    content->setStyleSheet(macButtonStyle());
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(12, 12, 12, 12);
    sections->setSpacing(kSectionGap);
    sections->addWidget(buildPanelSection());
    InteractivePanelSections::Collaborators interactive{.panels = m_panels,
                                                        .findings = collaborators.findings,
                                                        .dialogs = *m_dialogs,
                                                        .images = collaborators.images};
    interactive.showNotice = [this](const Notice& notice) {
        notify(notice);
    };
    m_interactiveSections = new InteractivePanelSections(std::move(interactive), content);
    sections->addWidget(m_interactiveSections);
    m_buttonsSection = buildButtonsSection();
    sections->addWidget(m_buttonsSection);
    m_resizeSection = buildResizeSection();
    sections->addWidget(m_resizeSection);
    m_propertiesSection = buildPropertiesSection();
    sections->addWidget(m_propertiesSection);
    sections->addStretch();
    scroll->setContent(content);
    column->addWidget(scroll, 1);

    // Installed after every section is built, so findChildren() reaches buttons created without a
    // parent and later placed into content. A button is filtered only if actionButton() gave it a
    // fullText property.
    auto* eliding = new ElidingFilter(this);
    for (QPushButton* button : content->findChildren<QPushButton*>()) {
        if (button->property("fullText").isValid()) {
            button->installEventFilter(eliding);
        }
    }

    // Every store change is reduced to an InspectorUIState; the callback stores it in m_ui before
    // refresh(), which reads only m_ui.
    m_panels.select(
        this, [](const PanelsState& state) { return InspectorUIState::from(state); },
        [this](const InspectorUIState& ui) {
            m_ui = ui;
            refresh();
        });
    // Settings are watched only for customSizes, and any change redraws the three custom tiles.
    m_settings.select(
        this, [](const SettingsState& s) { return s.customSizes; },
        [this](const QMap<int, CustomSize>&) { refreshCustomSizes(); });
    refresh();
    refreshCustomSizes();
}

InspectorWindow::~InspectorWindow() = default;

void InspectorWindow::notify(const Notice& notice)
{
    // Without a notice callback, notices are dropped.
    if (m_showNotice) {
        m_showNotice(notice);
    }
}

QWidget* InspectorWindow::buildPanelSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    QList<QWidget*> children;
    auto* titleBox = new QWidget;
    // Across the whole box, so the field is as wide as the section.
    titleBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    titleColumn->addWidget(
        plainLabel(messages.titleLabel(), titleBox, "titleCaption", 11, ColorRole::sectionSecondaryText));
    m_title = newTextLine(QString(), titleBox);
    m_title->setObjectName(QStringLiteral("panelTitleField"));
    // Each keystroke renames the panel; the store saves at once.
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_panels.setSelectedPanelTitle(text); });
    titleColumn->addWidget(m_title);
    children.append(titleBox);

    // Created without a parent, like the other widgets in these sections; row() and MacSection
    // place it, and refresh() sets its colour.
    m_accent = new AccentSwatch(nullptr);
    connect(m_accent, &QToolButton::clicked, this, &InspectorWindow::pickAccent);
    children.append(
        row(nullptr, {plainLabel(messages.accentLabel(), nullptr, "accentCaption"), m_accent}, true));

    children.append(new MacDivider);
    m_position = new MacCaption(QString());
    m_position->setObjectName(QStringLiteral("panelPosition"));
    children.append(row(nullptr, {new MacCaption(messages.reorderLabel()), m_position}, true));
    // The move buttons are enabled by refresh(): Left is disabled on the first panel and Right on
    // the last.
    m_moveLeft = actionButton(messages.movePanelLeftTooltip(), "movePanelLeft", nullptr, Glyph::arrowLeft);
    m_moveRight =
        actionButton(messages.movePanelRightTooltip(), "movePanelRight", nullptr, Glyph::arrowRight);
    connect(m_moveLeft, &QPushButton::clicked, this, [this] { m_panels.moveSelectedPanelLeft(); });
    connect(m_moveRight, &QPushButton::clicked, this, [this] { m_panels.moveSelectedPanelRight(); });
    children.append(new MacButtonRow({m_moveLeft, m_moveRight}));

    children.append(new MacDivider);
    auto* addPanel = actionButton(messages.actionAddPanel(), "addPanel", nullptr);
    auto* addInteractive = actionButton(messages.actionNewInteractivePanel(), "addInteractivePanel", nullptr);
    connect(addPanel, &QPushButton::clicked, this, [this] { m_panels.newPanel(); });
    connect(addInteractive, &QPushButton::clicked, this, [this] { m_panels.newInteractivePanel(); });
    children.append(new MacButtonRow({addPanel, addInteractive}));

    m_deletePanel =
        actionButton(messages.menuDelete(), "deletePanel", nullptr, Glyph::bin, ColorRole::destructiveAction);
    connect(m_deletePanel, &QPushButton::clicked, this, &InspectorWindow::confirmDelete);
    auto* save = actionButton(messages.actionSave(), "savePanel", nullptr);
    connect(save, &QPushButton::clicked, this, [this] {
        m_panels.savePanelsImmediately();
        notify({AppLocalizations::of().panelSavedMsg()});
    });
    children.append(new MacButtonRow({m_deletePanel, save}));

    auto* import = actionButton(messages.actionImport(), "importPanel", nullptr);
    connect(import, &QPushButton::clicked, this, [this] {
        // A cancelled dialog and a failed import show nothing.
        const FileDialogRequest request = importPanelRequest();
        // importPanel() receives the dialog's optional path directly, and the notice shows only
        // when importPanel() returns true.
        if (m_panels.importPanel(m_dialogs->openFile(request.title, request.extensions))) {
            notify({AppLocalizations::of().panelImportedMsg()});
        }
    });
    auto* exportPanel = actionButton(messages.actionExport(), "exportPanel", nullptr);
    connect(exportPanel, &QPushButton::clicked, this, [this] {
        // A cancelled dialog or a failed write is not an export.
        const std::optional<PanelDefinition> panel = m_panels.state().selectedPanel();
        // Without a selected panel no dialog opens.
        if (!panel) {
            return;
        }
        const FileDialogRequest request = exportPanelRequest(*panel);
        const std::optional<QString> path =
            m_dialogs->saveFile(request.title, request.suggestedName, request.extensions);
        // The path, nullopt when the dialog was cancelled, goes straight to exportCurrentPanel();
        // only the exported outcome brings the notice.
        if (m_panels.exportCurrentPanel(path) == PanelsStore::ExportOutcome::exported) {
            notify({AppLocalizations::of().panelExportedMsg()});
        }
    });
    children.append(new MacButtonRow({import, exportPanel}));

    // Shared by both template buttons: shows a short plain notice, skipped when the message is
    // empty.
    const auto templateAction = [this](const QString& message) {
        if (!message.isEmpty()) {
            notify({message, NoticeKind::plain, Notice::kShortDuration});
        }
    };
    auto* toTemplates = actionButton(messages.actionToTemplates(), "toTemplates", nullptr);
    connect(toTemplates, &QPushButton::clicked, this,
            [this, templateAction] { templateAction(m_panels.exportPanelToTemplates()); });
    auto* allToTemplates = actionButton(messages.actionAllToTemplates(), "allToTemplates", nullptr);
    connect(allToTemplates, &QPushButton::clicked, this, [this, templateAction] {
        // Written in steps behind the window; the message comes once the last panel is written.
        m_panels.exportAllToTemplates().then(this, templateAction);
    });
    children.append(new MacButtonRow({toTemplates, allToTemplates}));

    auto* section = new MacSection(messages.panelSectionTitle(), children, sectionIcon());
    section->setObjectName(QStringLiteral("panelSection"));
    return section;
}

QWidget* InspectorWindow::buildButtonsSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Created without parents; each pair becomes one MacButtonRow below, and refresh() sets which
    // buttons are enabled.
    auto* add = actionButton(messages.actionAddNew(), "addButton", nullptr);
    m_selectAll = actionButton(messages.actionSelectAll(), "selectAllButtons", nullptr);
    m_deselect = actionButton(messages.actionDeselect(), "deselectButtons", nullptr);
    m_deleteButtons = actionButton(messages.menuDelete(), "deleteButtons", nullptr, Glyph::bin,
                                   ColorRole::destructiveAction);
    m_cut = actionButton(messages.actionCut(), "cutButtons", nullptr);
    m_copy = actionButton(messages.actionCopy(), "copyButtons", nullptr);
    m_paste = actionButton(messages.actionPaste(), "pasteButtons", nullptr);
    m_duplicate = actionButton(messages.actionDuplicate(), "duplicateButton", nullptr);
    m_undo = actionButton(messages.qaLabelUndo(), "undoButton", nullptr, Glyph::undo);
    m_redo = actionButton(messages.actionRedo(), "redoButton", nullptr, Glyph::redo);
    connect(add, &QPushButton::clicked, this, [this] { m_panels.addButton(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_panels.selectAll(); });
    connect(m_deselect, &QPushButton::clicked, this, [this] { m_panels.clearSelection(); });
    connect(m_deleteButtons, &QPushButton::clicked, this, [this] { m_panels.deleteSelectedButtons(); });
    connect(m_cut, &QPushButton::clicked, this, [this] { m_panels.cutSelectedButtons(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_panels.copySelectedButtons(); });
    connect(m_paste, &QPushButton::clicked, this, [this] { m_panels.pasteButtons(); });
    connect(m_duplicate, &QPushButton::clicked, this, [this] {
        // Duplicates only a single selection held in m_ui; otherwise the click does nothing.
        if (m_ui.singleSelectedId) {
            m_panels.duplicateButton(*m_ui.singleSelectedId);
        }
    });
    connect(m_undo, &QPushButton::clicked, this, [this] { m_panels.undo(); });
    connect(m_redo, &QPushButton::clicked, this, [this] { m_panels.redo(); });
    // The count label goes into the section's header slot, where refresh() writes selected/total.
    m_clipboard = plainLabel(QString(), nullptr, "clipboardCount", 11, ColorRole::clipboardCount);
    m_buttonCount = new QLabel;
    m_buttonCount->setTextFormat(Qt::PlainText);
    m_buttonCount->setObjectName(QStringLiteral("buttonCount"));
    auto* section =
        new MacSection(messages.buttonsSectionTitle(),
                       {new MacButtonRow({add, m_selectAll}), new MacButtonRow({m_deselect, m_deleteButtons}),
                        new MacButtonRow({m_cut, m_copy}), new MacButtonRow({m_paste, m_duplicate}),
                        new MacButtonRow({m_undo, m_redo}), m_clipboard},
                       sectionIcon(), m_buttonCount);
    section->setObjectName(QStringLiteral("buttonsSection"));
    return section;
}

// NOLINTNEXTLINE(readability-function-size)
QWidget* InspectorWindow::buildResizeSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    QList<QWidget*> children;

    // Each preset ties a tile name, a caption and a drawn box to the store method that resizes the
    // selection; the box is only what the tile draws.
    struct Preset
    {
        const char* name;
        QString caption;
        QSizeF size;
        void (PanelsStore::*resize)();
    };
    const Preset presets[] = {
        {"resizeSmallTile", messages.resizeSmall(), {40, 20}, &PanelsStore::resizeSelectionToSmall},
        {"resizeMediumTile", messages.resizeMedium(), {60, 20}, &PanelsStore::resizeSelectionToMedium},
        {"resizeLargeTile", messages.resizeLarge(), {80, 20}, &PanelsStore::resizeSelectionToLarge},
    };
    QList<QWidget*> presetTiles;
    for (const Preset& preset : presets) {
        auto* tile = new SizeTile(preset.name, nullptr);
        // Preset tiles have no size line, so each is its box height plus 22 px tall.
        tile->setTile(preset.size, preset.caption, {}, false);
        const auto resize = preset.resize;
        // Through std::invoke, never as (m_panels.*resize)(): GCC 12's vptr sanitizer miscompiles a
        // call through a pointer to member made on a member of the captured this (it checks a
        // register it loaded on one branch only), and the sanitizer build then fails the click.
        connect(tile, &QPushButton::clicked, this, [this, resize] { std::invoke(resize, m_panels); });
        m_presetTiles.append(tile);
        presetTiles.append(tile);
    }
    children.append(new MacButtonRow(presetTiles));
    children.append(new MacDivider);

    QList<QWidget*> customTiles;
    // Three custom slots, numbered 1 to 3 both here and in the settings map; the slot number is
    // stored on the tile for refreshCustomSizes().
    for (int slot = 1; slot <= 3; ++slot) {
        auto* tile = new SizeTile("customSizeTile", nullptr);
        tile->setProperty("slot", slot);
        connect(tile, &QPushButton::clicked, this, [this, slot] {
            // The size is looked up at click time, so a slot saved after construction resizes to
            // its newest value; an empty slot does nothing.
            const auto found = m_settings.state().customSizes.find(slot);
            if (found != m_settings.state().customSizes.end()) {
                // The stored size as it is; only the tile's drawing is clamped.
                m_panels.resizeSelection(found->width, found->height);
            }
        });
        m_customTiles.append(tile);
        customTiles.append(tile);
    }
    children.append(new MacButtonRow(customTiles));

    m_saveRow = new QWidget;
    m_saveRow->setObjectName(QStringLiteral("saveToSlotRow"));
    // Across the whole box: at its own width the row squeezed its text behind the chips.
    m_saveRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* saveLayout = new QHBoxLayout(m_saveRow);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    m_saveLabel = plainLabel(QString(), m_saveRow, "saveToSlotLabel", 11);
    saveLayout->addWidget(m_saveLabel, 1);
    for (int slot = 1; slot <= 3; ++slot) {
        // The chip captions reuse the C1–C3 names of the custom tiles they fill.
        auto* chip = new QPushButton(QStringLiteral("C%1").arg(slot), m_saveRow);
        chip->setObjectName(QStringLiteral("saveToSlot%1").arg(slot));
        chip->setFixedWidth(40);
        connect(chip, &QPushButton::clicked, this, [this, slot] {
            // Saves only when the snapshot knows the single selected button's width and height;
            // refresh() hides the row otherwise.
            if (m_ui.singleSelectedWidth && m_ui.singleSelectedHeight) {
                m_settings.saveCustomSize(slot, *m_ui.singleSelectedWidth, *m_ui.singleSelectedHeight);
            }
        });
        saveLayout->addWidget(chip);
    }
    children.append(m_saveRow);
    children.append(new MacDivider);

    // The reference button's label, which can be of any length, ends in an ellipsis.
    m_badge = new ElidedLabel;
    m_badge->setObjectName(QStringLiteral("matchBadge"));
    m_badge->setFont(pixelFont(11));
    QPalette badgePalette = m_badge->palette();
    badgePalette.setColor(QPalette::WindowText, themeColor(ColorRole::referenceBadgeText));
    m_badge->setPalette(badgePalette);
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 1px 6px;")
                               .arg(themeColor(ColorRole::referenceBadge).name()));
    children.append(
        row(nullptr, {plainLabel(messages.matchSizeToEdited(), nullptr, "matchCaption"), m_badge}, true));
    // Like Preset, but the store call returns a message to show, or nullopt for nothing.
    struct Match
    {
        const char* name;
        QString text;
        std::optional<PanelsStore::MatchResult> (PanelsStore::*run)();
    };
    const Match matches[] = {
        {"matchWidth", messages.widthLabel(), &PanelsStore::matchWidthToEdited},
        {"matchHeight", messages.heightLabel(), &PanelsStore::matchHeightToEdited},
        {"matchBoth", messages.bothLabel(), &PanelsStore::matchSizeToEdited},
    };
    QList<QWidget*> matchButtons;
    for (const Match& match : matches) {
        auto* button = actionButton(match.text, match.name, nullptr);
        const auto run = match.run;
        connect(button, &QPushButton::clicked, this, [this, button, run] {
            // Disabled below two selected buttons; a click sent to it then matches nothing.
            if (!button->isEnabled()) {
                return;
            }
            const auto result = std::invoke(run, m_panels);
            if (result) {
                // A warning result is shown as a warning notice in the warning colour; any other
                // result is shown as a success.
                const bool warning = result->isWarning;
                notify({result->message, warning ? NoticeKind::warning : NoticeKind::success,
                        Notice::kDefaultDuration,
                        warning ? ColorRole::matchWarning : ColorRole::matchSuccess});
            }
        });
        m_matchButtons.append(button);
        matchButtons.append(button);
    }
    children.append(new MacButtonRow(matchButtons));
    // A caption fills the row and so is as tall as its wrapped lines; a label that keeps its own
    // width is given the height of fewer lines than it draws, and runs into the section below.
    m_matchHint = new MacCaption(QString());
    m_matchHint->setObjectName(QStringLiteral("matchHint"));
    QFont italic = m_matchHint->font();
    italic.setItalic(true);
    m_matchHint->setFont(italic);
    children.append(m_matchHint);

    auto* section = new MacSection(messages.resizeSectionTitle(), children, sectionIcon());
    section->setObjectName(QStringLiteral("resizeSection"));
    return section;
}

QWidget* InspectorWindow::buildPropertiesSection()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Built with *m_dialogs, so it shares the window's file dialogs, whether owned or given.
    m_textFields = new ButtonTextFields(m_panels, *m_dialogs, m_imageCache);
    // The banner takes the place of the text fields when two or more buttons are selected;
    // refresh() switches between them.
    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("multiselectBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground, true);
    m_banner->setStyleSheet(QStringLiteral("#multiselectBanner { background: %1; border-radius: 6px; }")
                                .arg(themeColor(ColorRole::infoBanner).name()));
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(8, 8, 8, 8);
    auto* info = new QLabel(m_banner);
    info->setPixmap(glyphIcon(Glyph::info, themeColor(ColorRole::infoBannerText), 18).pixmap(18, 18));
    bannerRow->addWidget(info, 0, Qt::AlignTop);
    m_bannerText = plainLabel(QString(), m_banner, "multiselectBannerText", 11, ColorRole::infoBannerText);
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    m_propertyControls = new ButtonPropertyControls(m_panels);
    auto* section = new MacSection(messages.propertiesSectionTitle(),
                                   {m_textFields, m_banner, m_propertyControls}, sectionIcon());
    section->setObjectName(QStringLiteral("propertiesSection"));
    return section;
}

void InspectorWindow::refresh()
{
    const AppLocalizations& messages = AppLocalizations::of();
    const InspectorUIState& ui = m_ui;

    // The field is reset only when another panel becomes selected. Typing renames the panel, the
    // store reports a new snapshot, and rewriting the field at that point would move the cursor.
    // With no title the field keeps its text.
    if (ui.title && ui.selectedPanelId != m_titlePanelId) {
        m_titlePanelId = ui.selectedPanelId;
        m_title->setText(*ui.title);
    }
    m_title->setEnabled(ui.selectedPanelId.has_value());
    static_cast<AccentSwatch*>(m_accent)->setColor(ui.accentColor);
    m_position->setVisible(ui.selectedIndex != -1);
    // One-based position; for example, index 0 of 3 panels reads "1 / 3". The label is hidden when
    // no panel is selected.
    m_position->setText(QStringLiteral("%1 / %2").arg(ui.selectedIndex + 1).arg(ui.panelCount));
    m_moveLeft->setEnabled(ui.selectedIndex >= 1);
    // Right needs a selected panel that is not the last; with 3 panels, only indexes 0 and 1
    // enable it.
    m_moveRight->setEnabled(ui.selectedIndex >= 0 && ui.selectedIndex < ui.panelCount - 1);
    // The last remaining panel cannot be deleted.
    const bool canDelete = ui.panelCount >= 2;
    m_deletePanel->setEnabled(canDelete);

    // An interactive panel has sections of its own in place of these.
    m_buttonsSection->setVisible(!ui.isInteractive);
    m_resizeSection->setVisible(!ui.isInteractive);
    m_propertiesSection->setVisible(!ui.isInteractive);
    m_interactiveSections->setVisible(ui.isInteractive);

    const int selected = static_cast<int>(ui.selection.size());
    const bool any = selected > 0;
    // The header count reads selected/total, for example "2/5".
    m_buttonCount->setText(QStringLiteral("%1/%2").arg(selected).arg(ui.buttonCount));
    m_selectAll->setEnabled(ui.buttonCount >= 1);
    m_deselect->setEnabled(any);
    m_deleteButtons->setEnabled(any);
    m_cut->setEnabled(any);
    m_copy->setEnabled(any);
    m_paste->setEnabled(ui.clipboardCount >= 1);
    m_duplicate->setEnabled(selected == 1);
    m_undo->setEnabled(ui.canUndo);
    m_redo->setEnabled(ui.canRedo);
    m_clipboard->setVisible(ui.clipboardCount > 0);
    m_clipboard->setText(messages.clipboardCountLabel(ui.clipboardCount));

    // Preset tiles need a selection. Custom tiles also need a stored size, so refreshCustomSizes()
    // handles them.
    for (QPushButton* tile : std::as_const(m_presetTiles)) {
        tile->setEnabled(any);
    }
    refreshCustomSizes();
    const bool sizeKnown = ui.singleSelectedWidth && ui.singleSelectedHeight;
    m_saveRow->setVisible(selected == 1 && sizeKnown);
    if (sizeKnown) {
        // Passed as truncated whole numbers; for example, 79.9 becomes 79.
        m_saveLabel->setText(
            messages.saveSizeToSlotLabel(static_cast<int>(std::trunc(*ui.singleSelectedWidth)),
                                         static_cast<int>(std::trunc(*ui.singleSelectedHeight))));
    }
    // The reference is the last edited button, and it counts only while it is part of the
    // selection. The hint then shows the primary text, and otherwise the secondary one.
    const bool referenceSelected = ui.lastEditedButtonID && ui.selection.contains(*ui.lastEditedButtonID);
    m_badge->setVisible(referenceSelected);
    m_badge->setFullText(QStringLiteral("● ") + ui.lastEditedLabel.value_or(QString()));
    for (QPushButton* button : std::as_const(m_matchButtons)) {
        // Matching needs at least two selected buttons.
        button->setEnabled(selected > 1);
    }
    m_matchHint->setVisible(selected > 1);
    m_matchHint->setText(referenceSelected ? messages.matchSizeHintPrimary()
                                           : messages.matchSizeHintSecondary());

    // The fields show for zero or one selected button, but setButton() enables them only for
    // exactly one. With none selected the id is nullopt, and the fields stay disabled and empty.
    m_textFields->setVisible(selected < 2);
    m_textFields->setButton(ui.singleSelectedId, selected == 1);
    m_banner->setVisible(selected >= 2);
    m_bannerText->setText(messages.multiselectBannerText(selected));
}

void InspectorWindow::refreshCustomSizes()
{
    // Reads the settings directly, so it gives the same result whether a settings change or a
    // panels refresh called it.
    const QMap<int, CustomSize>& sizes = m_settings.state().customSizes;
    const bool any = !m_ui.selection.isEmpty();
    for (QPushButton* button : std::as_const(m_customTiles)) {
        auto* tile = static_cast<SizeTile*>(button);
        const int slot = tile->property("slot").toInt();
        const QString caption = QStringLiteral("C%1").arg(slot);
        const auto found = sizes.find(slot);
        // An empty slot draws a dashed 50×24 outline and cannot be clicked.
        if (found == sizes.end()) {
            tile->setTile({50, 24}, caption, {}, true);
            tile->setEnabled(false);
            continue;
        }
        // Only the drawn box is clamped, to 36–120 by 20–60, while the size line shows the stored
        // size in whole numbers. For example, 200.7 by 15 draws a 120×20 box captioned "200×15".
        tile->setTile({std::clamp(found->width, 36.0, 120.0), std::clamp(found->height, 20.0, 60.0)}, caption,
                      whole(found->width) + QStringLiteral("×") + whole(found->height), false);
        // A stored slot is clickable only while some button is selected.
        tile->setEnabled(any);
    }
}

void InspectorWindow::confirmDelete()
{
    const AppLocalizations& messages = AppLocalizations::of();
    // Parented to the window and deleted when closed. open() shows it window-modal and returns at
    // once, so the deletion happens only in the confirm handler.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("deletePanelDialog"));
    dialog->setWindowTitle(messages.deletePanelConfirmTitle());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = plainLabel(messages.deletePanelConfirmTitle(), dialog, "deletePanelTitle", 15);
    heading->setFont(pixelFont(15, QFont::DemiBold));
    column->addWidget(heading);
    column->addWidget(plainLabel(messages.actionCannotBeUndone(), dialog, "deletePanelText"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(messages.actionCancel(), dialog);
    cancel->setObjectName(QStringLiteral("deleteCancelButton"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* confirm = new QPushButton(messages.menuDelete(), dialog);
    confirm->setObjectName(QStringLiteral("deleteConfirmButton"));
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(themeColor(ColorRole::destructiveAction).name()));
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog] {
        // The panel is deleted before the dialog is accepted and closed; Cancel only rejects.
        m_panels.deleteCurrentPanel();
        dialog->accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    dialog->open();
}

void InspectorWindow::pickAccent()
{
    // One colour dialog at a time, and none without a selected panel.
    if (m_accentDialog || !m_ui.selectedPanelId) {
        return;
    }
    m_accentDialog = new ColorPickerDialog(m_ui.accentColor, this);
    ColorPickerDialog* dialog = m_accentDialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The colour is written only on accept, as ColorPickerDialog's colour string of the chosen
        // colour; a rejected dialog changes nothing.
        m_panels.setSelectedPanelAccentHex(ColorPickerDialog::colorString(dialog->currentColor()));
    });
    dialog->open();
}

} // namespace qb

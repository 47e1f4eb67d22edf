/*
 * The panel builder's main widget: a fixed-width category sidebar, a one-pixel divider, and a main
 * column holding the header, the template chips and a collapsible variables table. Templates
 * arrive through a callback, either from the collaborators' loader or from a worker the view
 * creates. Each load carries a generation number, so only the newest result reaches takeTemplates,
 * which rebuilds the sidebar and the body. The filter, size preset and catalogue are shared state.
 * Every setter changes one of them and then calls rebuildBody, which filters the catalogue again
 * and picks the chips page or the "none found" page. Dropping .pnx files imports them and reloads
 * the templates.
 */
#include "ui/widgets/panel_builder_view.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/fade.h"
#include "ui/widgets/shown_text.h"
#include "ui/widgets/vertical_scroll_area.h"
#include "utils/async.h"
#include "utils/log.h"
#include "variables_system/variables_system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace qb {

namespace {

// Width of the category sidebar in pixels, fixed so the main column takes the rest of the row.
constexpr int kSidebarWidth = 160;
// Tallest the variables table may grow; past this its scroll area holds the extra rows.
constexpr int kVariablesTableHeight = 260;
// Width of each row's Insert button, also given to the blank at the end of the heading row so the
// two columns line up.
constexpr int kInsertWidth = 80;
constexpr int kVariableCellSpacing = 8;
// How long the variables table takes to fade in or out.
constexpr std::chrono::milliseconds kVariablesFade{200};

enum class Icon
{
    refresh,
    inbox,
    folder,
    checkOn,
    checkOff,
    searchOff,
    download,
    code,
    arrowUp,
    arrowDown,
};

// Draws on a 24-unit grid scaled to size with a 2-unit round pen, into a pixmap of size times the
// device pixel ratio. For example, size 16 at ratio 2 gives a 32x32 pixmap scaled by 16/24, so the
// grid fills 16 logical pixels and stays sharp.
QPixmap drawIcon(Icon icon, const QColor& color, int size)
{
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    switch (icon) {
    case Icon::refresh:
        // Qt arcs take angles in sixteenths of a degree: the arc starts at 60 degrees and runs
        // 300, leaving a 60-degree gap where the arrowhead is drawn.
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({{15, 3}, {19, 6}, {15, 9}}));
        break;
    case Icon::inbox:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(QPolygonF({{3, 14}, {8, 14}, {9.5, 17}, {14.5, 17}, {16, 14}, {21, 14}}));
        break;
    case Icon::folder:
        p.drawPolygon(QPolygonF({{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}}));
        break;
    case Icon::checkOn:
        // The filled circle is drawn in the given colour, then the tick in the on-primary colour
        // so it stands out against the fill.
        p.setBrush(color);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.setPen(
            QPen(themeColor(ColorRole::builderOnPrimary), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}}));
        break;
    case Icon::checkOff:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        break;
    case Icon::searchOff:
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
        // The diagonal across the whole grid strikes through the magnifier.
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Icon::download:
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        p.drawPolyline(QPolygonF({{7, 10}, {12, 15}, {17, 10}}));
        p.drawLine(QPointF(5, 20), QPointF(19, 20));
        break;
    case Icon::code:
        p.drawPolyline(QPolygonF({{8, 7}, {3, 12}, {8, 17}}));
        p.drawPolyline(QPolygonF({{16, 7}, {21, 12}, {16, 17}}));
        break;
    case Icon::arrowUp:
        p.drawPolyline(QPolygonF({{6, 15}, {12, 9}, {18, 15}}));
        break;
    case Icon::arrowDown:
        p.drawPolyline(QPolygonF({{6, 9}, {12, 15}, {18, 9}}));
        break;
    }
    return pixmap;
}

// A centred label showing drawIcon's pixmap in the theme colour of role.
QLabel* iconLabel(Icon icon, ColorRole role, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setPixmap(drawIcon(icon, themeColor(role), size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Plain text format, so a template or file name is never read as rich text. The colour comes from
// a style sheet with the theme colour of role.
QLabel* textLabel(const QString& text, double pixels, QFont::Weight weight, ColorRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(role)));
    return label;
}

// A one-pixel line across its parent's layout.
QWidget* thinLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(themeCss(ColorRole::sectionDivider)));
    return line;
}

// Monospace font for variable texts: the families are tried in order, and the style hint picks a
// monospace face when none of them is installed.
QFont codeFont(double pixels)
{
    QFont font = pixelFont(pixels);
    font.setFamilies(
        {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

// --- Panel builder

PanelBuilderView::PanelBuilderView(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_collaborators(std::move(collaborators))
{
    // The object name scopes the style-sheet background to this widget alone, so its children do
    // not inherit it.
    setObjectName(QStringLiteral("panelBuilderView"));
    setAcceptDrops(true);
    // A plain QWidget paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#panelBuilderView { background: %1; }").arg(themeCss(ColorRole::surface)));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCategorySidebar());
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(themeCss(ColorRole::sectionDivider)));
    row->addWidget(divider);
    // Stretch 1 gives the main column all the width the sidebar and divider leave.
    row->addWidget(buildMainContent(), 1);

    // The overlay is a child outside the layout, so it can cover the whole view. It lets mouse
    // events through and stays hidden until setDragging shows it and sizes it to the view.
    m_dropOverlay = new QWidget(this);
    m_dropOverlay->setObjectName(QStringLiteral("builderDropOverlay"));
    m_dropOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropOverlay->setAttribute(Qt::WA_StyledBackground, true);
    m_dropOverlay->setStyleSheet(
        QStringLiteral("#builderDropOverlay { background: %1; }").arg(themeCss(ColorRole::builderDropTint)));
    auto* overlay = new QVBoxLayout(m_dropOverlay);
    overlay->addStretch();
    overlay->addWidget(iconLabel(Icon::download, ColorRole::builderPrimary, 48, m_dropOverlay));
    auto* overlayText = textLabel(QStringLiteral("Drop .pnx file to add as template"), 16, QFont::DemiBold,
                                  ColorRole::builderPrimary, m_dropOverlay);
    overlayText->setAlignment(Qt::AlignCenter);
    overlay->addWidget(overlayText);
    overlay->addStretch();
    m_dropOverlay->hide();

    // Draws the sidebar and body for the current state first; refreshTemplates then switches the
    // sidebar to the spinner until the load callback arrives.
    rebuildCategoryList();
    rebuildBody();
    refreshTemplates();
}

PanelBuilderView::~PanelBuilderView() = default;

// Builds the header with a refresh button, then a stack of three pages (spinner, category list,
// empty notice); rebuildCategoryList chooses which page is shown.
QWidget* PanelBuilderView::buildCategorySidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("categorySidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(sidebar);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 6, 8);
    headerRow->addWidget(
        textLabel(QStringLiteral("Templates"), 13, QFont::DemiBold, ColorRole::sectionTitle, header));
    headerRow->addStretch();
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("refreshTemplatesButton"));
    refresh->setAutoRaise(true);
    refresh->setFocusPolicy(Qt::NoFocus);
    refresh->setIcon(QIcon(drawIcon(Icon::refresh, themeColor(ColorRole::sectionIcon), 16)));
    refresh->setToolTip(QStringLiteral("Refresh templates"));
    connect(refresh, &QToolButton::clicked, this, &PanelBuilderView::refreshTemplates);
    headerRow->addWidget(refresh);
    column->addWidget(header);
    column->addWidget(thinLine(sidebar));

    m_sidebarContent = new QStackedWidget(sidebar);
    m_spinner = new QWidget(m_sidebarContent);
    m_spinner->setObjectName(QStringLiteral("templatesSpinner"));
    auto* spinnerLayout = new QVBoxLayout(m_spinner);
    auto* progress = new QProgressBar(m_spinner);
    // A range of 0 to 0 makes QProgressBar show an endless busy bar instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(60, 6);
    spinnerLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_sidebarContent->addWidget(m_spinner);

    m_categoryList = new TemplateCategoriesView(m_sidebarContent);
    connect(m_categoryList, &TemplateCategoriesView::categoryClicked, this,
            &PanelBuilderView::setSelectedCategory);
    m_sidebarContent->addWidget(m_categoryList);

    m_emptyCategories = buildEmptyCategories();
    m_sidebarContent->addWidget(m_emptyCategories);
    column->addWidget(m_sidebarContent, 1);
    return sidebar;
}

// The sidebar page shown when the catalogue has no categories, with a button that opens the
// templates folder.
QWidget* PanelBuilderView::buildEmptyCategories()
{
    auto* empty = new QWidget(m_sidebarContent);
    empty->setObjectName(QStringLiteral("emptyCategories"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(12, 12, 12, 12);
    column->addStretch();
    column->addWidget(iconLabel(Icon::inbox, ColorRole::builderMutedText, 32, empty));
    auto* title =
        textLabel(QStringLiteral("No Templates"), 13, QFont::DemiBold, ColorRole::sectionTitle, empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* caption = textLabel(QStringLiteral("Add .pnx panel files to the Templates folder"), 11,
                              QFont::Normal, ColorRole::builderMutedText, empty);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    column->addWidget(caption);
    auto* open = new QPushButton(QIcon(drawIcon(Icon::folder, themeColor(ColorRole::builderPrimary), 16)),
                                 QStringLiteral("Open Folder"), empty);
    open->setObjectName(QStringLiteral("openTemplatesFolderButton"));
    open->setFocusPolicy(Qt::NoFocus);
    open->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 6px;"
                                       " padding: 4px 10px; background: transparent; }")
                            .arg(themeCss(ColorRole::builderPrimary), themeCss(ColorRole::sectionDivider)));
    connect(open, &QPushButton::clicked, this, [this] {
        // When tryLogged reports a failure, having logged it under the given prefix, the user also
        // gets a failure notice.
        if (!tryLogged(lcUi, "Error opening the templates folder: ", [] {
                TemplatePanelLoader::revealTemplatesFolder();
            })) {
            notify(QStringLiteral("The Templates folder cannot be opened"), NoticeKind::failure);
        }
    });
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch();
    return empty;
}

// Builds the main column: header, line, a stack holding either the "none found" page or the chips
// view, and the variables section at the bottom with no stretch.
QWidget* PanelBuilderView::buildMainContent()
{
    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(thinLine(main));

    m_bodyContent = new QStackedWidget(main);
    m_noneFound = new QWidget(m_bodyContent);
    m_noneFound->setObjectName(QStringLiteral("noTemplatesFound"));
    auto* none = new QVBoxLayout(m_noneFound);
    none->addStretch();
    none->addWidget(iconLabel(Icon::searchOff, ColorRole::builderMutedText, 32, m_noneFound));
    auto* noneText = textLabel(QStringLiteral("No Templates Found"), 13, QFont::Normal,
                               ColorRole::builderMutedText, m_noneFound);
    noneText->setAlignment(Qt::AlignCenter);
    none->addWidget(noneText);
    none->addStretch();
    m_bodyContent->addWidget(m_noneFound);

    m_chipsView = new TemplateChipsView(m_bodyContent);
    m_bodyContent->addWidget(m_chipsView);
    column->addWidget(m_bodyContent, 1);

    column->addWidget(buildVariablesSection());
    return main;
}

QWidget* PanelBuilderView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        textLabel(QStringLiteral("Panel Builder"), 18, QFont::Bold, ColorRole::sectionTitle, header));
    titleRow->addStretch();
    m_presets = new QComboBox(header);
    m_presets->setObjectName(QStringLiteral("sizePresetChoice"));
    m_presets->setFocusPolicy(Qt::NoFocus);
    // One entry per preset, each carrying the preset's integer value as item data.
    for (ButtonSizePreset::Value preset : ButtonSizePreset::all()) {
        m_presets->addItem(ButtonSizePreset::label(preset), static_cast<int>(preset));
    }
    // The combo's index is taken to be the preset's integer value, the same rule setSizePreset
    // uses.
    m_presets->setCurrentIndex(static_cast<int>(m_sizePreset));
    // activated fires only on a user's choice, not on setCurrentIndex, so setSizePreset updating
    // the combo does not loop back here.
    connect(m_presets, &QComboBox::activated, this, [this](int index) {
        setSizePreset(static_cast<ButtonSizePreset::Value>(m_presets->itemData(index).toInt()));
    });
    titleRow->addWidget(m_presets);
    column->addLayout(titleRow);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(12);
    m_sortToggle = buildToggleButton(QStringLiteral("sortToggle"), QStringLiteral("A-Z Sort"));
    // Each toggle flips its filter flag through its setter, which redraws the toggle icons and the
    // body.
    connect(m_sortToggle, &QToolButton::clicked, this,
            [this] { setSortAlphabetically(!m_filter.sortAlphabetically); });
    m_duplicatesToggle =
        buildToggleButton(QStringLiteral("duplicatesToggle"), QStringLiteral("Hide Duplicates"));
    connect(m_duplicatesToggle, &QToolButton::clicked, this,
            [this] { setHideDuplicates(!m_filter.hideDuplicates); });
    toggles->addWidget(m_sortToggle);
    toggles->addWidget(m_duplicatesToggle);
    toggles->addStretch();
    column->addLayout(toggles);
    // Both toggles must exist before this runs, since refreshToggles sets the icons of both.
    refreshToggles();

    column->addWidget(textLabel(QStringLiteral("Drag buttons directly to your panel"), 11, QFont::Normal,
                                ColorRole::builderMutedText, header));
    return header;
}

// The icon is left empty here; refreshToggles sets it from the filter state.
QToolButton* PanelBuilderView::buildToggleButton(const QString& name, const QString& text)
{
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(name);
    toggle->setText(text);
    toggle->setAutoRaise(true);
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIconSize(QSize(16, 16));
    toggle->setFont(pixelFont(11));
    return toggle;
}

// Builds the clickable "Variables" bar and the hidden table under it, which fades in and out as
// the bar is clicked.
QWidget* PanelBuilderView::buildVariablesSection()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(thinLine(section));
    m_variablesBar = new QToolButton(section);
    m_variablesBar->setObjectName(QStringLiteral("variablesBar"));
    m_variablesBar->setAutoRaise(true);
    m_variablesBar->setFocusPolicy(Qt::NoFocus);
    m_variablesBar->setCursor(Qt::PointingHandCursor);
    m_variablesBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_variablesBar->setFixedHeight(36);
    // The layout inside the tool button holds the icon, the title and the arrow in place of the
    // button's own text.
    auto* bar = new QHBoxLayout(m_variablesBar);
    bar->setContentsMargins(12, 0, 12, 0);
    bar->addWidget(iconLabel(Icon::code, ColorRole::builderPrimary, 18, m_variablesBar));
    bar->addWidget(
        textLabel(QStringLiteral("Variables"), 13, QFont::DemiBold, ColorRole::sectionTitle, m_variablesBar));
    bar->addStretch();
    auto* arrow = iconLabel(Icon::arrowUp, ColorRole::sectionIcon, 18, m_variablesBar);
    arrow->setObjectName(QStringLiteral("variablesArrow"));
    bar->addWidget(arrow);
    // Runs after every label is added, so that clicks on any label fall through to the button.
    for (QLabel* label : m_variablesBar->findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(m_variablesBar, &QToolButton::clicked, this,
            [this] { setVariablesExpanded(!m_variablesExpanded); });
    column->addWidget(m_variablesBar);

    m_variablesTable = new VerticalScrollArea(section);
    m_variablesTable->setObjectName(QStringLiteral("variablesTable"));
    m_variablesTable->setMaximumHeight(kVariablesTableHeight);
    m_variablesTable->hide();
    m_variablesFade = new Fade(m_variablesTable, kVariablesFade);
    // The fade drives the opacity of the rows' effect, and hides the table once it is fully faded
    // out.
    connect(m_variablesFade, &Fade::changed, this, [this](double value) {
        // None before the first rows are made.
        if (m_variablesOpacity) {
            m_variablesOpacity->setOpacity(value);
            // Drawn straight once opaque: the effect paints the table through an extra image.
            m_variablesOpacity->setEnabled(value < 1.0);
        }
        // Hides only when the value reaches zero with the fade switched off, so reopening the
        // table mid-fade keeps it shown.
        if (value <= 0.0 && !m_variablesFade->isOn()) {
            m_variablesTable->hide();
        }
    });
    // Starts the fade in its off state, matching the hidden table.
    m_variablesFade->jumpTo(false);
    column->addWidget(m_variablesTable);
    // Creates the rows and their opacity effect, which the fade handler needs.
    rebuildVariables();
    return section;
}

// Each call bumps m_loadGeneration and captures the new value. If calls with generations 5 and 6
// overlap and load 5 finishes last, its callback sees 6 and drops its result. The QPointer drops
// the result if the view is gone.
void PanelBuilderView::refreshTemplates()
{
    m_loading = true;
    m_sidebarContent->setCurrentWidget(m_spinner);
    const quint64 generation = ++m_loadGeneration;
    QPointer<PanelBuilderView> self(this);
    auto done = [self, generation](std::shared_ptr<const TemplateCatalogue> catalogue) {
        if (self && self->m_loadGeneration == generation) {
            self->takeTemplates(std::move(catalogue));
        }
    };
    // A loader supplied by the collaborators takes precedence. Otherwise a worker is created on
    // first use and reused for later loads.
    if (m_collaborators.loadTemplates) {
        m_collaborators.loadTemplates(std::move(done));
        return;
    }
    if (!m_loader) {
        m_loader = std::make_unique<TemplateLoadWorker>();
    }
    m_loader->load(std::move(done));
}

void PanelBuilderView::takeTemplates(std::shared_ptr<const TemplateCatalogue> catalogue)
{
    // A null catalogue becomes an empty one, so later m_catalogue-> calls always have an object.
    m_catalogue = catalogue ? std::move(catalogue) : std::make_shared<const TemplateCatalogue>();
    m_categories = sortedCategories(m_catalogue->groups());
    m_loading = false;
    rebuildCategoryList();
    rebuildBody();
}

// Sets the selection even while loading, then chooses the spinner, the empty page or the list.
void PanelBuilderView::rebuildCategoryList()
{
    TemplateCategoriesModel* model = m_categoryList->categoriesModel();
    model->setSelected(m_filter.category);
    if (m_loading) {
        m_sidebarContent->setCurrentWidget(m_spinner);
        return;
    }
    if (m_categories.isEmpty()) {
        model->setCategories({}, {}, 0);
        m_sidebarContent->setCurrentWidget(m_emptyCategories);
        return;
    }
    // Counts come from group sizes by title, before any filter. A category with no matching group
    // gets 0 from value(). If titles repeat, the last group's size wins.
    QHash<QString, int> countOf;
    for (const TemplateGroup& group : m_catalogue->groups()) {
        countOf.insert(group.title, static_cast<int>(group.buttons.size()));
    }
    QList<int> counts;
    counts.reserve(m_categories.size());
    for (const QString& category : m_categories) {
        counts.append(countOf.value(category));
    }
    model->setCategories(m_categories, counts, totalTemplateCount());
    m_sidebarContent->setCurrentWidget(m_categoryList);
}

// Filters the catalogue with the current filter and preset, then shows the chips or the "none
// found" page.
void PanelBuilderView::rebuildBody()
{
    // The variables' values are part of every redraw, so dates, times and the clipboard are current.
    refreshVariableOutputs();
    std::vector<const ButtonTemplate*> shown = m_catalogue->filter(m_filter);
    // "None found" appears only when categories exist. With no categories at all, the chips view
    // is shown empty while the sidebar shows its own empty page.
    if (shown.empty() && !m_categories.isEmpty()) {
        // The model gets no catalogue and no pointers, so it releases both together.
        m_chipsView->chipsModel()->setTemplates(nullptr, {}, m_sizePreset);
        m_bodyContent->setCurrentWidget(m_noneFound);
        return;
    }
    // The catalogue goes with the pointers, so that they point into memory the model keeps alive.
    m_chipsView->chipsModel()->setTemplates(m_catalogue, std::move(shown), m_sizePreset);
    m_bodyContent->setCurrentWidget(m_chipsView);
}

// Builds a new table widget on every call: a heading row, a line, then one row for each example of
// every available variable.
void PanelBuilderView::rebuildVariables()
{
    auto* table = new QWidget;
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(12, 4, 12, 8);
    column->setSpacing(0);

    auto* head = new QWidget(table);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(6, 4, 0, 4);
    // One spacing for both rows: the style's spacing between a label and a button differs from
    // that between two labels, which would shift the columns.
    headRow->setSpacing(kVariableCellSpacing);
    for (const QString& title : {QStringLiteral("Variable"), QStringLiteral("Output")}) {
        QLabel* heading = textLabel(title, 11, QFont::Bold, ColorRole::builderMutedText, head);
        heading->setObjectName(QStringLiteral("variablesHeading"));
        // Ignored width with stretch 1 makes both headings split the width equally, as the row
        // cells do.
        heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headRow->addWidget(heading, 1);
    }
    // A blank where the rows have their button; a widget, not a spacing, so that the layout puts
    // the same gap before it.
    auto* blank = new QWidget(head);
    blank->setFixedWidth(kInsertWidth);
    headRow->addWidget(blank);
    column->addWidget(head);
    auto* line = new QWidget(table);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(themeCss(ColorRole::sectionDivider)));
    column->addWidget(line);

    int index = 0;
    for (const VariableDocumentation& doc : VariablesSystem::availableVariables()) {
        for (const auto& example : doc.examples) {
            const QString& text = example.first;
            auto* row = new QWidget(table);
            row->setObjectName(QStringLiteral("variableRow"));
            // The row keeps its example text in this property; refreshVariableOutputs reads it
            // back to expand it.
            row->setProperty("variable", text);
            row->setAttribute(Qt::WA_StyledBackground, true);
            // Rows with odd index (1, 3, 5 and so on) get the stripe colour, so the stripes
            // alternate.
            if (index % 2 == 1) {
                row->setStyleSheet(QStringLiteral("#variableRow { background: %1; }")
                                       .arg(themeCss(ColorRole::builderStripe)));
            }
            auto* cells = new QHBoxLayout(row);
            cells->setContentsMargins(6, 2, 0, 2);
            cells->setSpacing(kVariableCellSpacing);
            // Both columns take half of what the button leaves, whatever their texts' lengths.
            auto* variable = new ElidedLabel(text, row);
            variable->setObjectName(QStringLiteral("variableText"));
            variable->setFont(codeFont(11));
            variable->setToolTip(dataToolTip(text));
            variable->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cells->addWidget(variable, 1);
            auto* output = new ElidedLabel(QString(), row);
            output->setObjectName(QStringLiteral("variableOutput"));
            output->setFont(pixelFont(11));
            output->setStyleSheet(QStringLiteral("color: %1;").arg(themeCss(ColorRole::builderMutedText)));
            output->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cells->addWidget(output, 1);
            auto* insert = new QPushButton(QStringLiteral("+ Insert"), row);
            insert->setObjectName(QStringLiteral("insertVariableButton"));
            insert->setFocusPolicy(Qt::NoFocus);
            insert->setFlat(true);
            insert->setFixedWidth(kInsertWidth);
            insert->setFont(pixelFont(11));
            insert->setCursor(Qt::PointingHandCursor);
            insert->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                                      .arg(themeCss(ColorRole::builderPrimary)));
            // The lambda captures the example text by value, so each button inserts its own row's
            // variable.
            connect(insert, &QPushButton::clicked, this, [this, text] { insertVariable(text); });
            cells->addWidget(insert);
            column->addWidget(row);
            ++index;
        }
    }
    m_variablesTable->setContent(table);
    // On the rows, not on the scroll area: a scroll area drawn through an effect shows an empty
    // viewport. The rows own it and take it with them when they are made anew.
    m_variablesOpacity = new QGraphicsOpacityEffect(table);
    // Starts at the fade's current value, so rebuilding during a fade does not make the rows jump
    // in opacity.
    m_variablesOpacity->setOpacity(m_variablesFade->value());
    m_variablesOpacity->setEnabled(m_variablesFade->value() < 1.0);
    table->setGraphicsEffect(m_variablesOpacity);
    refreshVariableOutputs();
}

// Runs on every body rebuild, when a drag starts or ends, and when the table opens. It finds each
// row and its output label by the object names set in rebuildVariables.
void PanelBuilderView::refreshVariableOutputs()
{
    // A closed table shows nothing; it takes the current values as it opens.
    if (!m_variablesExpanded || !m_variablesTable || !m_variablesTable->widget()) {
        return;
    }
    for (QWidget* row : m_variablesTable->widget()->findChildren<QWidget*>(QStringLiteral("variableRow"))) {
        auto* output = row->findChild<ElidedLabel*>(QStringLiteral("variableOutput"));
        if (!output) {
            continue;
        }
        // A line break or tab in the expansion would make the row grow; it shows as one line.
        const QString expanded = VariablesSystem::expand(row->property("variable").toString()).simplified();
        output->setFullText(expanded);
        output->setToolTip(dataToolTip(expanded));
    }
}

// Gives each toggle a filled tick or an empty circle, and an "on" property that style sheets can
// match.
void PanelBuilderView::refreshToggles()
{
    const auto look = [](QToolButton* toggle, bool on) {
        toggle->setIcon(
            QIcon(drawIcon(on ? Icon::checkOn : Icon::checkOff,
                           themeColor(on ? ColorRole::builderPrimary : ColorRole::builderMutedText), 16)));
        toggle->setProperty("on", on);
    };
    look(m_sortToggle, m_filter.sortAlphabetically);
    look(m_duplicatesToggle, m_filter.hideDuplicates);
}

// Changes only the filter and the highlight; the category counts stay as they are, since they are
// taken before filtering.
void PanelBuilderView::setSelectedCategory(const QString& category)
{
    m_filter.category = category;
    m_categoryList->categoriesModel()->setSelected(category);
    rebuildBody();
}

void PanelBuilderView::setSortAlphabetically(bool on)
{
    m_filter.sortAlphabetically = on;
    refreshToggles();
    rebuildBody();
}

void PanelBuilderView::setHideDuplicates(bool on)
{
    m_filter.hideDuplicates = on;
    refreshToggles();
    rebuildBody();
}

void PanelBuilderView::setSizePreset(ButtonSizePreset::Value preset)
{
    m_sizePreset = preset;
    // Keeps the combo in step when the preset is set from outside the combo.
    m_presets->setCurrentIndex(static_cast<int>(preset));
    rebuildBody();
}

void PanelBuilderView::setVariablesExpanded(bool expanded)
{
    m_variablesExpanded = expanded;
    // Updates outputs first, so an opening table shows current values; m_variablesExpanded must
    // already be set for this to do anything.
    refreshVariableOutputs();
    if (expanded) {
        // Shown before the fade starts, so the fade-in is visible.
        m_variablesTable->show();
    }
    // Closed, it stays until it has faded out.
    m_variablesFade->setOn(expanded);
    if (auto* arrow = m_variablesBar->findChild<QLabel*>(QStringLiteral("variablesArrow"))) {
        arrow->setPixmap(
            drawIcon(expanded ? Icon::arrowDown : Icon::arrowUp, themeColor(ColorRole::sectionIcon), 18));
    }
}

// Returns copies of the filtered templates, unlike the chips model, which holds pointers.
QList<ButtonTemplate> PanelBuilderView::filteredTemplates() const
{
    QList<ButtonTemplate> shown;
    for (const ButtonTemplate* t : m_catalogue->filter(m_filter)) {
        shown.append(*t);
    }
    return shown;
}

// Sums every group's size with no filter applied, so templates in several groups are counted once
// per group.
int PanelBuilderView::totalTemplateCount() const
{
    int total = 0;
    for (const TemplateGroup& group : m_catalogue->groups()) {
        total += static_cast<int>(group.buttons.size());
    }
    return total;
}

// Builds a template from the example and its current expansion, in the "Variables" category and at
// the current preset's width and height. Without an onInsertTemplate collaborator nothing happens.
void PanelBuilderView::insertVariable(const QString& example)
{
    const QString shown = VariablesSystem::expand(example);
    const ButtonTemplate variable(shown, example, shown, QStringLiteral("Variables"),
                                  ButtonSizePreset::width(m_sizePreset),
                                  ButtonSizePreset::height(m_sizePreset));
    if (m_collaborators.onInsertTemplate) {
        m_collaborators.onInsertTemplate(variable);
    }
}

// Forwards the notice with the short duration. Without showNotice, only failures are logged, and
// without the text.
void PanelBuilderView::notify(const QString& text, NoticeKind kind, std::optional<ColorRole> background)
{
    if (m_collaborators.showNotice) {
        m_collaborators.showNotice({text, kind, Notice::kShortDuration, background});
    } else if (kind == NoticeKind::failure) {
        // Its text names the user's file; the failure itself is logged where it happened.
        qbWarning(lcUi) << "A failure notice of the panel builder had no notice bar to show it";
    }
}

void PanelBuilderView::handleFileDrop(const QStringList& paths)
{
    // Hides the overlay before importing, since the drop ends the drag.
    setDragging(false);
    bool imported = false;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // The check ignores case, so "Panel.PNX" passes. Other files get a refusal notice each and
        // are skipped.
        if (!path.toLower().endsWith(QLatin1String(".pnx"))) {
            notify(QStringLiteral("Invalid file: ") + name + QStringLiteral(". Use .pnx files."),
                   NoticeKind::failure, ColorRole::builderDropRefused);
            continue;
        }
        try {
            // The loader's return value becomes the success notice's text.
            notify(TemplatePanelLoader::importFromFile(path), NoticeKind::success,
                   ColorRole::builderDropImported);
            imported = true;
        } catch (const std::exception& e) {
            qbWarning(lcUi) << "Error importing " << readFailure("a template", e);
            notify(QStringLiteral("Failed to import: ") + QString::fromUtf8(e.what()), NoticeKind::failure,
                   ColorRole::builderDropRefused);
        }
    }
    // Reloads once after the loop, and only if at least one file was imported.
    if (imported) {
        refreshTemplates();
    }
}

void PanelBuilderView::setDragging(bool dragging)
{
    m_dragging = dragging;
    refreshVariableOutputs();
    // The overlay is sized to the whole view and raised above its siblings, so it covers both
    // columns.
    m_dropOverlay->setGeometry(rect());
    m_dropOverlay->setVisible(dragging);
    if (dragging) {
        m_dropOverlay->raise();
    }
}

void PanelBuilderView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted and show the overlay; any other drag is ignored.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        setDragging(true);
    }
}

void PanelBuilderView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        // Accepting each move keeps the drop allowed while the pointer moves over the view.
        event->acceptProposedAction();
    }
}

void PanelBuilderView::dragLeaveEvent(QDragLeaveEvent*)
{
    setDragging(false);
}

void PanelBuilderView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Local files give their path; any other URL is passed as its string and goes through the
        // same extension check.
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    event->acceptProposedAction();
    handleFileDrop(paths);
}

void PanelBuilderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the overlay covering the view when the view is resized mid-drag.
    m_dropOverlay->setGeometry(rect());
}

} // namespace qb

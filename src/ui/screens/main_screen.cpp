#include "ui/screens/main_screen.h"

#include "ui/widgets/panel_canvas.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/canvas_geometry.h"
#include "stores/panels_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/dialogs/edit_button_dialog.h"
#include "ui/screens/inspector_window.h"
#include "ui/screens/panels_load_failed_screen.h"
#include "ui/screens/settings_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/canvas_menu.h"
#include "ui/widgets/interactive_panel_view.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/panel_builder_view.h"
#include "ui/widgets/panel_card.h"
#include "ui/widgets/panel_header.h"
#include "ui/widgets/panel_navigation_bar.h"
#include "ui/widgets/quick_actions_bar.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/update_section.h"
#include "ui/widgets/window_placement.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

#include <cmath>

namespace qb {

namespace {

// How long the window stays idle before the inspector is built behind it: after the start's own
// work, and well before a clinician reaches for the edit switch; after a side panel closed, as
// soon as the window has come to rest, so that switching back right away finds it built.
constexpr int kPrepareInspectorDelayMs = 400;
constexpr int kPrepareInspectorAgainMs = 30;

// The canvas area's vertical scroll bar, no wider than the card's margin: it sits beside the
// canvas, never over it, so the canvas keeps its whole width and needs no horizontal scrolling.
class MarginScrollBar : public QScrollBar
{
public:
    explicit MarginScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

    QSize sizeHint() const override { return {PanelCard::kMargin, QScrollBar::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {PanelCard::kMargin, QScrollBar::minimumSizeHint().height()};
    }
};

} // namespace

// A compact footer button: a 20-pixel icon drawn blue while its side panel is open.
class BarIcon : public QToolButton
{
public:
    BarIcon(Glyph glyph, const QString& name, QWidget* parent) : QToolButton(parent), m_glyph(glyph)
    {
        setObjectName(name);
        setFocusPolicy(Qt::NoFocus);
        setAutoRaise(true);
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }

    void setActive(bool active)
    {
        m_active = active;
        // Readable from outside for tests and style sheets.
        setProperty("active", active);
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (underMouse() || isDown()) {
            QToolButton::paintEvent(event);
        }
        QPainter p(this);
        drawGlyph(p, m_glyph, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20),
                  themeColor(m_active ? ColorRole::activeIcon : ColorRole::idleIcon));
    }

private:
    Glyph m_glyph;
    bool m_active = false;
};

// The canvas area: imports panel files dropped on it and shows the drop overlay meanwhile.
class DropArea : public QWidget
{
public:
    DropArea(MainScreen* screen, QWidget* parent) : QWidget(parent), m_screen(screen)
    {
        setObjectName(QStringLiteral("dropArea"));
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls()) {
            event->acceptProposedAction();
            m_screen->setDragOver(true);
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls()) {
            event->acceptProposedAction();
        }
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { m_screen->setDragOver(false); }
    void dropEvent(QDropEvent* event) override
    {
        m_screen->setDragOver(false);
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls()) {
            paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
        }
        event->acceptProposedAction();
        m_screen->importDroppedFiles(paths);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (QWidget* overlay =
                findChild<QWidget*>(QStringLiteral("dropOverlay"), Qt::FindDirectChildrenOnly)) {
            overlay->setGeometry(rect());
        }
    }

private:
    MainScreen* m_screen;
};

bool isPanelFileName(const QString& path)
{
    // Compared exactly: "PANEL.PNX" is not taken for a panel file.
    return path.endsWith(QLatin1String(".pnx")) || path.endsWith(QLatin1String(".ipnx")) ||
           path.endsWith(QLatin1String(".json"));
}

QString droppedFileName(const QString& path)
{
    // Dropped paths use either separator depending on the platform.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

MainScreen::MainScreen(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), m_panels(collaborators.panels), m_settings(collaborators.settings),
      m_importPanel(std::move(collaborators.importPanel)), m_newPanel(std::move(collaborators.newPanel)),
      m_dialogs(collaborators.dialogs), m_findings(collaborators.findings),
      m_quickActions(collaborators.quickActions), m_images(collaborators.images),
      m_backups(collaborators.backups), m_output(collaborators.output),
      m_imageCache(collaborators.imageCache), m_windowModes(collaborators.windowModes),
      m_reviewTarget(std::move(collaborators.reviewTarget)), m_updates(std::move(collaborators.updates))
{
    setObjectName(QStringLiteral("mainScreen"));
    if (!m_newPanel) {
        PanelsStore* store = &m_panels;
        m_newPanel = [store] {
            store->newPanel();
        };
    }
    if (!m_importPanel) {
        PanelsStore* store = &m_panels;
        m_importPanel = [store](const QString& path) {
            return store->importPanelFromPath(path);
        };
    }
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#mainScreen { background: %1; }").arg(themeCss(ColorRole::surface)));

    m_pages = new QStackedLayout(this);

    m_loadingPage = new QWidget(this);
    m_loadingPage->setObjectName(QStringLiteral("loadingPage"));
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(new Spinner(m_loadingPage), 0, Qt::AlignCenter);
    m_pages->addWidget(m_loadingPage);

    // The recovery screen is built when a load fails (see ensureRecoveryScreen).
    m_failedPage = new QWidget(this);
    m_failedPage->setObjectName(QStringLiteral("recoveryScreenSlot"));
    new QVBoxLayout(m_failedPage);
    m_failedPage->layout()->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_failedPage);

    m_mainPage = new QWidget(this);
    m_mainPage->setObjectName(QStringLiteral("mainPage"));
    m_mainPage->setFocusPolicy(Qt::StrongFocus);
    buildMainPage(m_mainPage);
    m_pages->addWidget(m_mainPage);

    m_notices = new NoticeBar(this);

    // A save that failed is said at once, with the system's reason: what the screen shows is not
    // on disk. One bar per failed save, but never the same text twice in a row.
    m_panels.select(
        this, [](const PanelsState& s) { return s.failedSaves; }, [this](int) { showSaveFailure(); });
    if (m_panels.state().saveFailure) {
        showSaveFailure();
    }
    // A backup folder or snapshot that failed is said once; the save went on without it.
    m_panels.select(
        this, [](const PanelsState& s) { return s.failedBackups; }, [this](int) { showBackupFailure(); });
    if (m_panels.state().backupFailure) {
        showBackupFailure();
    }
    // Settings and quick actions are written at once too; a change the disk refused is said here,
    // over whichever side panel or picker made it.
    m_settings.onWriteFailed(this, [this](const QString& reason) { showWriteFailure(reason); });
    m_quickActions.onWriteFailed(this, [this](const QString& reason) { showWriteFailure(reason); });

    m_builderShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), m_mainPage);
    m_builderShortcut->setContext(Qt::WindowShortcut);
    m_builderShortcut->setAutoRepeat(true);
    connect(m_builderShortcut, &QShortcut::activated, this, [this] { onPanelBuilderTapped(); });

    m_panels.watch(this, [this](const PanelsState&) { refresh(); });
    m_settings.select(
        this, [](const SettingsState& s) { return s.simpleMode; },
        [this](bool simple) { onSimpleModeChanged(simple); });
    m_settings.watch(this, [this](const SettingsState&) { refresh(); });
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &MainScreen::refresh);
    refresh();
}

void MainScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Queued behind the first paint, when the window has its real size.
        QTimer::singleShot(0, this, &MainScreen::afterFirstFrame);
    }
}

void MainScreen::ensureRecoveryScreen()
{
    // Most starts never need it, and its widgets would only lengthen the first frame.
    if (m_recoveryScreen) {
        return;
    }
    PanelsLoadFailedScreen::Collaborators recovery{
        .panels = m_panels, .settings = m_settings, .backups = m_backups, .dialogs = m_dialogs};
    recovery.showNotice = [this](const Notice& notice) {
        m_notices->showNotice(notice);
    };
    m_recoveryScreen = new PanelsLoadFailedScreen(std::move(recovery), m_failedPage);
    m_failedPage->layout()->addWidget(m_recoveryScreen);
}

InteractivePanelView* MainScreen::interactivePanelView()
{
    // Built when an interactive panel is first shown (or asked for), not at start-up.
    if (!m_interactiveView) {
        InteractivePanelView::Collaborators findings{.panels = m_panels,
                                                     .settings = m_settings,
                                                     .findings = m_findings,
                                                     .output = m_output,
                                                     .imageCache = m_imageCache};
        findings.reviewTarget = m_reviewTarget;
        findings.showNotice = [this](const Notice& notice) {
            m_notices->showNotice(notice);
        };
        m_interactiveView = new InteractivePanelView(std::move(findings), m_interactiveSlot);
        m_interactiveSlot->layout()->addWidget(m_interactiveView);
    }
    return m_interactiveView;
}

void MainScreen::afterFirstFrame()
{
    QWidget* w = window();
    centreOnScreenUnderPointer(w);
    m_host->refreshBasePhysicalWidth();
    m_firstFrameDone = true;
    prepareInspectorSoon(kPrepareInspectorDelayMs);
    for (const Notice& notice : std::exchange(m_noticesBeforeFirstFrame, {})) {
        m_notices->showNotice(notice);
    }
}

void MainScreen::prepareInspectorSoon(int delayMs)
{
    if (!m_prepareTimer) {
        m_prepareTimer = new QTimer(this);
        m_prepareTimer->setSingleShot(true);
        connect(m_prepareTimer, &QTimer::timeout, this, [this] {
            if (m_settings.state().simpleMode || m_panels.state().isLoading) {
                return;
            }
            // Never in the frames of a running change: a build there is a frame too long.
            if (m_host->isBusy()) {
                m_prepareTimer->start();
                return;
            }
            m_host->prepare(RightPanel::inspector);
            // Benchmarks wait for it before they time an opening.
            qbInfo(lcUi) << "The inspector is ready ahead of its opening";
        });
    }
    m_prepareTimer->start(delayMs);
}

void MainScreen::showFailureNotice(const Notice& notice)
{
    // What the first load found (a backup folder that cannot be made, default panels that could
    // not be written, a launch file refused) waits for the window: a bar's seconds would run out
    // before a slow start has shown anything.
    if (!m_firstFrameDone) {
        if (!m_noticesBeforeFirstFrame.contains(notice)) {
            m_noticesBeforeFirstFrame.append(notice);
        }
        return;
    }
    m_notices->showNotice(notice);
}

// NOLINTNEXTLINE(readability-function-size)
void MainScreen::buildMainPage(QWidget* page)
{
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* mainArea = new QWidget(page);
    mainArea->setObjectName(QStringLiteral("mainArea"));
    // The host takes the area in while it is empty: moving a built area to another parent would
    // polish every widget in it once more.
    m_host = new SidePanelHost(m_settings, mainArea, page);
    auto* row = new QHBoxLayout(mainArea);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new PanelCard(false, mainArea);
    column->setObjectName(QStringLiteral("mainColumn"));
    column->setFixedWidth(kColumnWidth);
    QVBoxLayout* card = column->contentLayout();
    // The tab rows and the canvas area span the whole column: the tabs keep their own side margins
    // inside it, and the canvas area's scroll bar lives in the right margin. The other rows keep
    // the card's margin themselves.
    card->setContentsMargins(0, PanelCard::kMargin, 0, PanelCard::kMargin);
    const QMargins sideMargins(PanelCard::kMargin, 0, PanelCard::kMargin, 0);

    m_navigation = new PanelNavigationBar(m_panels, m_settings, column);
    card->addWidget(m_navigation);

    m_quickActionsSlot = new QWidget(column);
    m_quickActionsSlot->setObjectName(QStringLiteral("quickActionsSlot"));
    new QVBoxLayout(m_quickActionsSlot);
    m_quickActionsSlot->layout()->setContentsMargins(sideMargins);
    {
        QuickActionsBar::Collaborators bar{.quickActions = m_quickActions,
                                           .settings = m_settings,
                                           .output = m_output,
                                           .windowModes = m_windowModes};
        // The notice bar is made after the page; the bar reaches it when a quick action fails.
        bar.showNotice = [this](const Notice& notice) {
            m_notices->showNotice(notice);
        };
        m_quickActionsBar = new QuickActionsBar(std::move(bar), m_quickActionsSlot);
        m_quickActionsSlot->layout()->addWidget(m_quickActionsBar);
    }
    card->addWidget(m_quickActionsSlot);

    m_dropArea = new DropArea(this, column);
    m_dropContent = new QStackedLayout(m_dropArea);

    auto* scroll = new QScrollArea(m_dropArea);
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBar(new MarginScrollBar(scroll));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // White around the canvas too, whatever room the window gives it.
    scroll->viewport()->setAutoFillBackground(true);
    scroll->viewport()->setPalette(QPalette(themeColor(ColorRole::surface)));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("canvasContent"));
    // Given to the scroll area while empty, for the same reason as the main area.
    scroll->setWidget(content);
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(
        QStringLiteral("#canvasContent { background: %1; }").arg(themeCss(ColorRole::surface)));
    auto* contentLayout = new QVBoxLayout(content);
    // The canvas starts after the left margin, where the card puts the other rows.
    contentLayout->setContentsMargins(PanelCard::kMargin, 0, 0, 0);
    auto* canvasSlot = new QWidget(content);
    canvasSlot->setObjectName(QStringLiteral("canvasSlot"));
    canvasSlot->setFixedSize(CanvasGeometry::size());
    auto* canvasLayout = new QVBoxLayout(canvasSlot);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    auto* canvas =
        new PanelCanvas(m_panels, m_settings, {.output = m_output, .images = m_imageCache}, canvasSlot);
    CanvasMenu::Collaborators menu{.panels = m_panels, .windowModes = m_windowModes, .canvas = canvas};
    menu.toast = [this](const QString& text) {
        m_notices->replaceWith(Notice{.text = text});
    };
    menu.editButton = [this](const QString& id) {
        return EditButtonDialog::show(
            this, id, {.panels = m_panels, .images = m_imageCache, .windowModes = m_windowModes});
    };
    m_canvasMenu = new CanvasMenu(std::move(menu), this);
    PanelCanvas::Hooks hooks;
    hooks.openMenu = [this](const std::optional<QString>& id, QPointF position) {
        m_canvasMenu->openMenu(id, position);
    };
    hooks.openEditor = [this](const QString& id) {
        EditButtonDialog::show(this, id,
                               {.panels = m_panels, .images = m_imageCache, .windowModes = m_windowModes});
    };
    hooks.endPlacing = [this] {
        m_panels.endPlacing();
    };
    hooks.finishPlacingDrag = [this](const QString& id, QPointF position) {
        m_panels.finishPlacingDrag(id, position);
    };
    hooks.outputFailed = [this] {
        m_notices->showNotice(
            {AppLocalizations::of().genericErrorOccurred(), NoticeKind::failure, Notice::kDefaultDuration});
    };
    canvas->setHooks(std::move(hooks));
    canvasLayout->addWidget(canvas);
    // Centred in the area when the window is taller than the canvas; in a shorter one the vertical
    // scroll bar shows in the right margin, and the canvas stays where it is.
    contentLayout->addWidget(canvasSlot, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_canvasScroll = scroll;
    m_dropContent->addWidget(scroll);

    m_noPanels = new QLabel(m_dropArea);
    m_noPanels->setTextFormat(Qt::PlainText);
    m_noPanels->setObjectName(QStringLiteral("noPanelsText"));
    m_noPanels->setAlignment(Qt::AlignCenter);
    m_noPanels->setWordWrap(true);
    m_noPanels->setTextFormat(Qt::PlainText);
    m_dropContent->addWidget(m_noPanels);

    m_interactiveSlot = new QWidget(m_dropArea);
    m_interactiveSlot->setObjectName(QStringLiteral("interactivePanelSlot"));
    auto* interactiveLayout = new QVBoxLayout(m_interactiveSlot);
    interactiveLayout->setContentsMargins(sideMargins);
    m_dropContent->addWidget(m_interactiveSlot);

    // Shows over the area without catching the clicks meant for the canvas.
    m_dropOverlay = new QWidget(m_dropArea);
    m_dropOverlay->setObjectName(QStringLiteral("dropOverlay"));
    m_dropOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropOverlay->setAttribute(Qt::WA_StyledBackground, true);
    m_dropOverlay->setStyleSheet(
        QStringLiteral("#dropOverlay { background: %1; }").arg(themeCss(ColorRole::fileDropTint)));
    auto* overlayLayout = new QVBoxLayout(m_dropOverlay);
    overlayLayout->addStretch();
    auto* icon = new QLabel(m_dropOverlay);
    icon->setTextFormat(Qt::PlainText);
    icon->setObjectName(QStringLiteral("dropOverlayIcon"));
    {
        QPixmap arrow(64, 64);
        arrow.fill(Qt::transparent);
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(themeColor(ColorRole::fileDropAccent), 5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawLine(QPointF(32, 10), QPointF(32, 42));
        const QPointF head[] = {{20, 30}, {32, 42}, {44, 30}};
        p.drawPolyline(head, 3);
        p.drawLine(QPointF(14, 54), QPointF(50, 54));
        icon->setPixmap(arrow);
    }
    overlayLayout->addWidget(icon, 0, Qt::AlignHCenter);
    overlayLayout->addSpacing(16);
    m_dropOverlayText = new QLabel(m_dropOverlay);
    m_dropOverlayText->setTextFormat(Qt::PlainText);
    m_dropOverlayText->setObjectName(QStringLiteral("dropOverlayText"));
    m_dropOverlayText->setAlignment(Qt::AlignCenter);
    m_dropOverlayText->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: 600;")
                                         .arg(themeCss(ColorRole::fileDropAccent)));
    overlayLayout->addWidget(m_dropOverlayText);
    overlayLayout->addStretch();
    m_dropOverlay->hide();
    card->addWidget(m_dropArea, 1);

    QWidget* footer = buildFooter();
    footer->setContentsMargins(sideMargins);
    card->addWidget(footer);

    row->addStretch();
    row->addWidget(column);
    row->addStretch();

    m_host->setContentFactory(
        [this](RightPanel panel, QWidget* parent) { return buildSidePanel(panel, parent); });
    connect(m_host, &SidePanelHost::openPanelChanged, this, &MainScreen::refreshFooter);
    // The inspector that closed is gone with its card; the next one is built while nothing happens.
    connect(m_host, &SidePanelHost::openPanelChanged, this, [this](RightPanel open) {
        if (open != RightPanel::inspector && m_firstFrameDone) {
            prepareInspectorSoon(kPrepareInspectorAgainMs);
        }
    });
    pageLayout->addWidget(m_host);
}

QWidget* MainScreen::buildSidePanel(RightPanel panel, QWidget* parent)
{
    const AppLocalizations& messages = AppLocalizations::of();
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    switch (panel) {
    case RightPanel::none:
        break;
    case RightPanel::settings: {
        content->setObjectName(QStringLiteral("settingsPanel"));
        auto* header = new PanelHeader(
            Glyph::gear, messages.actionSettings(), [this] { onSettingsTapped(); }, content);
        connect(&LocalizationScope::instance(), &LocalizationScope::changed, header,
                [header] { header->setTitle(AppLocalizations::of().actionSettings()); });
        column->addWidget(header);
        SettingsDialog::Collaborators c{
            .panels = m_panels, .settings = m_settings, .backups = m_backups, .dialogs = m_dialogs};
        c.showNotice = [this](const Notice& notice) {
            m_notices->showNotice(notice);
        };
        auto* settings = new SettingsDialog(std::move(c), content);
        // A new section each time the panel opens: it starts idle and reads the switch again.
        if (m_updates) {
            auto* updates = new UpdateSection(m_updates());
            updates->service().onAutoCheckWriteFailed = [this](const QString& why) {
                m_notices->showNotice({AppLocalizations::of().changesNotSaved(why), NoticeKind::failure});
            };
            settings->setUpdateSection(updates);
        }
        column->addWidget(settings, 1);
        break;
    }
    case RightPanel::inspector:
        content->setObjectName(QStringLiteral("inspectorPanel"));
        {
            InspectorWindow::Collaborators c{.panels = m_panels,
                                             .settings = m_settings,
                                             .findings = m_findings,
                                             .images = m_images,
                                             .imageCache = m_imageCache,
                                             .dialogs = m_dialogs};
            c.showNotice = [this](const Notice& notice) {
                m_notices->showNotice(notice);
            };
            column->addWidget(new InspectorWindow(std::move(c), content), 1);
        }
        break;
    case RightPanel::panelBuilder: {
        content->setObjectName(QStringLiteral("panelBuilderPanel"));
        column->addWidget(new PanelBuilderHeader(
            m_panels, [this] { onPanelBuilderTapped(); }, content));
        auto* slot = new QWidget(content);
        slot->setObjectName(QStringLiteral("panelBuilderSlot"));
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        PanelBuilderView::Collaborators builder;
        builder.onInsertTemplate = [this](const ButtonTemplate& t) {
            handleTemplateInsert(t);
        };
        builder.showNotice = [this](const Notice& notice) {
            m_notices->showNotice(notice);
        };
        slotLayout->addWidget(new PanelBuilderView(std::move(builder), slot));
        column->addWidget(slot, 1);
        break;
    }
    }
    return content;
}

QWidget* MainScreen::buildFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_newPanelButton = new BarIcon(Glyph::plusCircle, QStringLiteral("newPanelButton"), footer);
    connect(m_newPanelButton, &QToolButton::clicked, this, [this] {
        if (m_newPanel) {
            m_newPanel();
        }
    });
    m_builderButton = new BarIcon(Glyph::dashboard, QStringLiteral("panelBuilderButton"), footer);
    connect(m_builderButton, &QToolButton::clicked, this, [this] { onPanelBuilderTapped(); });
    m_settingsButton = new BarIcon(Glyph::gear, QStringLiteral("settingsButton"), footer);
    connect(m_settingsButton, &QToolButton::clicked, this, [this] { onSettingsTapped(); });
    m_inspectorButton = new BarIcon(Glyph::tuneRings, QStringLiteral("inspectorButton"), footer);
    connect(m_inspectorButton, &QToolButton::clicked, this, [this] { onInspectorTapped(); });
    for (QWidget* button : {m_newPanelButton, m_builderButton, m_settingsButton, m_inspectorButton}) {
        row->addWidget(button);
    }
    row->addStretch();

    auto* modeCell = new QWidget(footer);
    modeCell->setObjectName(QStringLiteral("modeCell"));
    modeCell->setFixedHeight(40);
    auto* cell = new QHBoxLayout(modeCell);
    cell->setContentsMargins(0, 0, 0, 0);
    m_modeSwitch = new QCheckBox(modeCell);
    m_modeSwitch->setObjectName(QStringLiteral("modeSwitch"));
    m_modeSwitch->setFocusPolicy(Qt::NoFocus);
    // The footer's switch is drawn at 0.6 of its size.
    makeSwitch(m_modeSwitch, 0.6);
    connect(m_modeSwitch, &QCheckBox::clicked, this, [this](bool on) { toggleEditMode(on); });
    cell->addWidget(m_modeSwitch, 0, Qt::AlignCenter);
    m_simpleModeName = new QLabel(modeCell);
    m_simpleModeName->setTextFormat(Qt::PlainText);
    m_simpleModeName->setObjectName(QStringLiteral("simpleModeName"));
    m_simpleModeName->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(themeCss(ColorRole::quietText)));
    cell->addWidget(m_simpleModeName, 0, Qt::AlignCenter);
    row->addWidget(modeCell);
    return footer;
}

void MainScreen::refresh()
{
    const PanelsState& state = m_panels.state();
    QWidget* page = state.isLoading ? m_loadingPage : state.loadFailed ? m_failedPage : m_mainPage;
    if (page == m_failedPage) {
        ensureRecoveryScreen();
    }
    if (m_pages->currentWidget() != page) {
        m_pages->setCurrentWidget(page);
        if (page == m_mainPage) {
            m_mainPage->setFocus();
        }
    }
    m_builderShortcut->setEnabled(page == m_mainPage);
    refreshDropArea();
    refreshFooter();
}

void MainScreen::refreshDropArea()
{
    const PanelsState& state = m_panels.state();
    const SettingsState& settings = m_settings.state();
    const std::optional<PanelDefinition> selected = state.selectedPanel();
    const bool interactive = selected && selected->isInteractive();

    m_quickActionsSlot->setVisible(!state.isEditing && !interactive && settings.showQuickActionsBar);

    const AppLocalizations& messages = AppLocalizations::of();
    // With no panels because none could be written (a first start on a full disk), the text
    // keeps saying why after the bar has gone.
    QString noPanels = messages.noPanelsAvailable();
    if (state.panels.isEmpty() && state.saveFailure) {
        noPanels += QStringLiteral("\n\n") + messages.changesNotSaved(*state.saveFailure);
    }
    m_noPanels->setText(noPanels);
    m_dropOverlayText->setText(messages.dropPnxFileToImport());
    if (interactive) {
        interactivePanelView();
    }
    m_dropContent->setCurrentWidget(interactive ? m_interactiveSlot : selected ? m_canvasScroll : m_noPanels);
    m_dropOverlay->setGeometry(m_dropArea->rect());
    m_dropOverlay->setVisible(m_dragOver);
    if (m_dragOver) {
        m_dropOverlay->raise();
    }
}

void MainScreen::refreshFooter()
{
    const PanelsState& state = m_panels.state();
    const SettingsState& settings = m_settings.state();
    const AppLocalizations& messages = AppLocalizations::of();
    const std::optional<PanelDefinition> selected = state.selectedPanel();
    const bool interactive = selected && selected->isInteractive();
    const bool simple = settings.simpleMode;

    m_newPanelButton->setToolTip(messages.actionNewPanel());
    m_newPanelButton->setVisible(state.isEditing || simple);
    m_builderButton->setToolTip(messages.actionPanelBuilder());
    m_builderButton->setVisible(state.isEditing && !simple && !interactive);
    const RightPanel open = m_host->openPanel();
    m_builderButton->setActive(open == RightPanel::panelBuilder);
    m_settingsButton->setToolTip(messages.actionSettings());
    m_settingsButton->setActive(open == RightPanel::settings);
    m_inspectorButton->setToolTip(messages.actionInspector());
    m_inspectorButton->setVisible(state.isEditing && !simple);
    m_inspectorButton->setActive(open == RightPanel::inspector);

    m_modeSwitch->setVisible(!simple);
    m_modeSwitch->setChecked(state.isEditing);
    m_modeSwitch->setToolTip(state.isEditing ? messages.modeEdit() : messages.modeView());
    m_simpleModeName->setVisible(simple);
    m_simpleModeName->setText(settings.simpleModeName(messages));
}

void MainScreen::setDragOver(bool over)
{
    if (m_dragOver == over) {
        return;
    }
    m_dragOver = over;
    refreshDropArea();
}

void MainScreen::onSimpleModeChanged(bool simple)
{
    if (simple && m_panels.state().isEditing) {
        toggleEditMode(false);
    }
}

void MainScreen::toggleEditMode(bool on)
{
    const bool editing = m_panels.state().isEditing;
    // Decided on the panel that will be open once a change in progress has run.
    const RightPanel open = m_host->expectedPanel();
    if (on && !editing) {
        // The widening starts the moment edit mode is granted, before the canvas redraws its
        // buttons for it: on a panel of thousands that redraw alone is longer than a frame.
        QMetaObject::Connection opensAtOnce;
        if (open == RightPanel::none) {
            opensAtOnce = connect(
                m_panels.editingSignals(), &EditingSignals::editingBegan, this,
                [this] { showRightPanel(RightPanel::inspector); }, Qt::SingleShotConnection);
        }
        m_panels.beginEditing();
        disconnect(opensAtOnce);
        if (m_panels.state().isEditing && open == RightPanel::none) {
            return;
        }
    } else if (!on && editing) {
        if (open == RightPanel::inspector || open == RightPanel::panelBuilder) {
            closeEditingPanel();
            return;
        }
        m_panels.endEditing();
    }
    // A refused change leaves the switch where the store is.
    refreshFooter();
}

void MainScreen::closeEditingPanel()
{
    // The narrowing starts with the click: its first frame goes out before edit mode ends, whose
    // write-back, save and redraw of the canvas take several frames on a panel of thousands of
    // buttons. The save still runs in this same turn, right after that frame, and before anything
    // else can be asked of the store.
    hideRightPanel();
    m_panels.endEditing();
}

void MainScreen::onInspectorTapped()
{
    if (m_settings.state().simpleMode) {
        return;
    }
    if (m_host->expectedPanel() == RightPanel::inspector) {
        hideRightPanel();
        return;
    }
    if (!m_panels.state().isEditing) {
        m_panels.beginEditing();
    }
    showRightPanel(RightPanel::inspector);
}

void MainScreen::onPanelBuilderTapped()
{
    if (m_settings.state().simpleMode) {
        return;
    }
    if (m_host->expectedPanel() == RightPanel::panelBuilder) {
        closeEditingPanel();
        return;
    }
    if (!m_panels.state().isEditing) {
        m_panels.beginEditing();
    }
    showRightPanel(RightPanel::panelBuilder);
}

void MainScreen::onSettingsTapped()
{
    showRightPanel(RightPanel::settings);
}

void MainScreen::handleTemplateInsert(const ButtonTemplate& buttonTemplate)
{
    if (!m_panels.state().isEditing) {
        m_panels.beginEditing();
    }
    if (!m_panels.state().isEditing) {
        return;
    }
    // The template's size is not passed: the button starts at the store's default size and place.
    m_panels.addButtonFromTemplate(buttonTemplate.label(), buttonTemplate.output(), buttonTemplate.colorHex(),
                                   buttonTemplate.textColorHex());
}

QFuture<void> MainScreen::showRightPanel(RightPanel panel)
{
    return m_host->showRightPanel(panel);
}

QFuture<void> MainScreen::hideRightPanel()
{
    return m_host->hideRightPanel();
}

void MainScreen::showSaveFailure()
{
    if (const std::optional<QString>& reason = m_panels.state().saveFailure) {
        showWriteFailure(*reason);
    }
}

void MainScreen::showBackupFailure()
{
    if (const std::optional<QString>& reason = m_panels.state().backupFailure) {
        showFailureNotice({AppLocalizations::of().backupCreateFailed(*reason), NoticeKind::failure});
    }
}

void MainScreen::showWriteFailure(const QString& reason)
{
    // A slider dragged on a full disk fails at every step: one bar says it.
    const Notice notice{AppLocalizations::of().changesNotSaved(reason), NoticeKind::failure};
    if (m_notices->current() != notice) {
        showFailureNotice(notice);
    }
}

int MainScreen::importDroppedFiles(const QStringList& paths)
{
    int total = 0;
    for (const QString& path : paths) {
        const QString name = droppedFileName(path);
        const int failedSaves = m_panels.state().failedSaves;
        // A failed import is an invalid file, never a success.
        const int imported =
            isPanelFileName(path)
                ? tryLogged(lcUi, "Error importing panel: ", [&] { return m_importPanel(path); }).value_or(0)
                : 0;
        if (imported == 0 && m_panels.state().failedSaves != failedSaves) {
            // The file was fine; the disk was not, and the not-saved bar already says why.
            continue;
        }
        if (imported > 0) {
            m_notices->showNotice({AppLocalizations::of().panelImportedFrom(name), NoticeKind::success,
                                   Notice::kImportedDuration});
        } else {
            m_notices->showNotice(
                {AppLocalizations::of().panelInvalidFile(name), NoticeKind::failure, Notice::kShortDuration});
        }
        total += imported;
    }
    return total;
}

} // namespace qb

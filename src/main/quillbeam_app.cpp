#include "main/quillbeam_app.h"

#include "main/data_preparation.h"
#include "main/startup_trace.h"
#include "main/update_wiring.h"

#include "l10n/generated/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/foreign_window_tracker.h"
#include "platform/platform_backends.h"
#include "platform/window_helper.h"
#include "platform/window_mode_manager.h"
#include "services/backup_manager.h"
#include "services/crash_reporter.h"
#include "services/image_cache.h"
#include "services/output_service.h"
#include "services/panel_image_service.h"
#include "services/preference_store.h"
#include "stores/interactive_findings_store.h"
#include "stores/panels_store.h"
#include "stores/quick_actions_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/main_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/notice_bar.h"
#include "ui/widgets/wheel_guard.h"
#include "ui/widgets/window_placement.h"
#include "updates/daily_update_check.h"
#include "updates/win_sparkle.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace qb {

int firstShowHeight(double logicalScreenHeight)
{
    const double height = std::round(logicalScreenHeight * 0.9);
    if (!std::isfinite(height)) {
        return kWindowMaxHeight;
    }
    return static_cast<int>(std::min<double>(height, kWindowMaxHeight));
}

std::optional<AppLocale> localeToLocale(const std::optional<QString>& code)
{
    if (!code || code->isEmpty()) {
        return std::nullopt;
    }
    const QStringList parts = code->split(QLatin1Char('_'));
    if (parts.size() == 2) {
        return AppLocale{parts[0], parts[1], {}};
    }
    return AppLocale{parts[0], {}, {}};
}

QuillbeamApp::QuillbeamApp(HomeBuild homeBuild, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Quillbeam"));
    // Always on top from the first show. Set before any child exists: changing the window flags
    // of a built window moves it to a new parent in Qt's eyes, which polishes every widget again.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, themeColor(ColorRole::surface));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (homeBuild == HomeBuild::withWindow) {
        attachToStores();
        buildHome();
    }
}

QuillbeamApp::~QuillbeamApp()
{
    // The native window goes with the widget: nothing may be sent to it afterwards.
    const auto own = static_cast<NativeWindow>(internalWinId());
    if (own != 0 && WindowHelper::ownWindow() == own) {
        WindowHelper::setOwnWindow(0);
    }
}

bool QuillbeamApp::event(QEvent* event)
{
    // Qt creates the native window at the first show and may replace it; the window modes and
    // the geometry work on whichever is current.
    if (event->type() == QEvent::WinIdChange) {
        WindowHelper::setOwnWindow(static_cast<NativeWindow>(internalWinId()));
    }
    if (event->type() == QEvent::Paint && m_firstPaint) {
        m_firstPaint = false;
        startup::mark("first paint");
    }
    return QWidget::event(event);
}

bool QuillbeamApp::eventFilter(QObject* watched, QEvent* event)
{
    // The Templates refresh writes files; it waits until the panels are on the screen.
    if (watched == m_home && event->type() == QEvent::Paint && m_homeFirstPaint) {
        m_homeFirstPaint = false;
        m_home->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [] {
                startup::mark("first frame");
                PanelsStore::instance().holdTemplatesRefresh(false);
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void QuillbeamApp::attachToStores()
{
    if (m_attached) {
        return;
    }
    m_attached = true;
    // Released once the main screen has painted (see eventFilter()).
    PanelsStore::instance().holdTemplatesRefresh(true);
    SettingsManager& settings = SettingsManager::instance();
    applyLocale(settings.state().localeCode);
    // Only the language is watched here; the screens watch what they need themselves.
    settings.select(
        this, [](const SettingsState& s) { return s.localeCode; },
        [this](const std::optional<QString>& code) {
            // The screens follow the language themselves; rebuilding them would close an open
            // side panel.
            applyLocale(code);
            keepViewModeOutsideEditing();
        });
    switchWindowModeWithEditing();
}

void QuillbeamApp::switchWindowModeWithEditing()
{
    // While buttons are edited a click must take the focus, so that the editors can be typed
    // into; outside editing it must leave the focus with the program the user writes in.
    EditingSignals* editing = PanelsStore::instance().editingSignals();
    connect(editing, &EditingSignals::editingBegan, this,
            [] { WindowModeManager::instance().enableEditMode(); });
    connect(editing, &EditingSignals::editingEnded, this,
            [] { WindowModeManager::instance().enableViewMode(); });
}

void QuillbeamApp::applyLocale(const std::optional<QString>& code)
{
    LocalizationScope::instance().setLocale(localeToLocale(code));
}

void QuillbeamApp::keepViewModeOutsideEditing()
{
    // Forcing view mode while editing would take the focus from the inspector's fields.
    if (!WindowModeManager::instance().isEditMode()) {
        WindowModeManager::instance().enableViewMode(true);
    }
}

void QuillbeamApp::buildHome()
{
    keepViewModeOutsideEditing();
    if (m_home) {
        layout()->removeWidget(m_home);
        m_home->deleteLater();
    }
    // The program's stores and services, read here and handed down: the views look none of them
    // up. They are made on first use, so they are read only now that the window takes them up.
    ForeignWindowTracker& foreignWindows = ForeignWindowTracker::instance();
    MainScreen::Collaborators c{.panels = PanelsStore::instance(),
                                .settings = SettingsManager::instance(),
                                .findings = InteractiveFindingsNotifier::instance(),
                                .quickActions = QuickActionsStore::instance(),
                                .images = PanelImageService::instance(),
                                .backups = BackupManager::instance(),
                                .output = OutputService::instance(),
                                .imageCache = ImageCache::instance(),
                                .windowModes = WindowModeManager::instance(),
                                .reviewTarget = [&foreignWindows] {
                                    return foreignWindows.target();
                                }};
    c.updates = applicationUpdateCollaborators;
    m_home = new MainScreen(std::move(c), this);
    if (m_homeFirstPaint) {
        m_home->installEventFilter(this);
    }
    layout()->addWidget(m_home);
}

void QuillbeamApp::setAlwaysOnTop(bool onTop)
{
    // On the live window: re-creating it would lose view mode.
    if (QWindow* w = windowHandle()) {
        w->setFlag(Qt::WindowStaysOnTopHint, onTop);
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

void QuillbeamApp::firstShow()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const double logicalHeight = screens.isEmpty() ? std::nan("") : screens.first()->geometry().height();
    const int height = firstShowHeight(logicalHeight);
    resize(kWindowWidth, height);

    centreOnScreenUnderPointer(this);

    show();
    if (m_home) {
        takeTheFrontInViewMode();
        return;
    }
    // Nothing in the window measures text until the main screen is built: the font configuration
    // is read meanwhile, beside the window manager's map, the panel file's read-ahead and the
    // stores' creation, instead of slowing the application's own start.
    startPlatformWarmUp();
    // The show's requests are already on their way to the display server: the window manager maps
    // the window while the rest is done, in the next turn of the event loop. The view mode's
    // changes of the window's type and hints, sent at once, reached the window manager while it
    // was still taking the window up, and the map came later for them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            takeTheFrontInViewMode();
            // The store's first load takes what the data thread read or wrote for it; without
            // an outcome it reads and writes itself, and meets the same failure there.
            try {
                DataPreparation::panelsAhead().waitIfStarted();
            } catch (...) {
                CrashReporter::instance().captureException(std::current_exception());
            }
            attachToStores();
            // Before the main screen's construction, the first to use a font: Qt's font database
            // then reads the configuration only after that thread has finished with it.
            finishPlatformWarmUp();
            startup::mark("font configuration");
            buildHome();
            startup::mark("main screen");
        },
        Qt::QueuedConnection);
}

void QuillbeamApp::takeTheFrontInViewMode()
{
    raise();
    activateWindow();
    WindowModeManager::instance().enableViewMode(true);
    setAlwaysOnTop(true);
}

void QuillbeamApp::closeEvent(QCloseEvent* event)
{
    // Button edits of an open edit mode are written back and saved before the window goes.
    PanelsStore::instance().flushOnClose();
    WinSparkle::cleanup();
    QWidget::closeEvent(event);
}

void QuillbeamApp::showNotice(const Notice& notice)
{
    if (auto* home = dynamic_cast<MainScreen*>(m_home)) {
        home->noticeBar()->showNotice(notice);
    }
}

namespace {

// The daily check where the update library does not check: it reads the feed as the update section
// does and tells of a newer version on the notice bar.
void startDailyUpdateCheck(QuillbeamApp* window)
{
    DailyUpdateCheck::Collaborators c;
    c.store = tryLogged(lcUpdates, "Error opening the preference store: ", [] {
                  return PreferenceStore::instance();
              }).value_or(nullptr);
    c.checkCollaborators = applicationUpdateCollaborators;
    auto* daily = new DailyUpdateCheck(std::move(c), QCoreApplication::instance());
    QPointer<QuillbeamApp> target(window);
    daily->onUpdateFound = [target](const QString& version) {
        if (target) {
            target->showNotice({AppLocalizations::of().updateVersionAvailable(version)});
        }
    };
    daily->onWriteFailed = [target](const QString& why) {
        if (target) {
            target->showNotice({AppLocalizations::of().changesNotSaved(why), NoticeKind::failure});
        }
    };
    DailyUpdateCheck::setInstance(daily);
    daily->start();
}

} // namespace

void initializeWinSparkle(QuillbeamApp* window)
{
    try {
        QPointer<QuillbeamApp> target(window);
        WinSparkle::onUpdateFound = [target] {
            if (target) {
                target->setAlwaysOnTop(false);
            }
        };
        WinSparkle::onUpdateClosed = [target] {
            if (target) {
                target->setAlwaysOnTop(true);
            }
        };
        const QString version =
            QCoreApplication::applicationVersion() + QStringLiteral(".") + QStringLiteral(QB_BUILD_NUMBER);
        // The same feed as the update section's own check.
        if (WinSparkle::initialize(version, SettingsManager::instance().state().updateFeedUrl)) {
            WinSparkle::setUpdateCheckInterval();
            WinSparkle::setAutomaticCheckEnabled(true);
            return;
        }
        if (WinSparkle::isAvailable()) {
            CrashReporter::instance().captureMessage(QStringLiteral("WinSparkle initialization failed"));
        }
        startDailyUpdateCheck(window);
    } catch (...) {
        CrashReporter::instance().captureException(std::current_exception());
    }
}

void runApp(std::unique_ptr<QuillbeamApp>& root)
{
    // Migration, then the support folder, started on their own thread by main().
    DataPreparation::program().wait();
    startup::mark("migration and storage");
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        appTheme().apply(*app);
        WheelGuard::install(*app);
    }
    startup::mark("theme");
    root = std::make_unique<QuillbeamApp>(QuillbeamApp::HomeBuild::afterFirstShow);
    startup::mark("root view");
    root->setMinimumSize(kWindowWidth, kWindowMinHeight);
    root->resize(kWindowWidth, kWindowMaxHeight);
    root->firstShow();
    startup::mark("shown");
    // The read-ahead's thread is given the backup folder instead of reading the preference store,
    // which the user-interface thread opens and changes.
    DataPreparation::startPanelsAhead(BackupManager::readCustomFolderFromPrefs());
    // Its hooks only act on the window; they need not hold up its show.
    initializeWinSparkle(root.get());
}

} // namespace qb

#pragma once

#include "l10n/app_locale.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace qb {

struct Notice;

// The window's logical size and limits.
inline constexpr int kWindowWidth = 389;
inline constexpr int kWindowMaxHeight = 796;
inline constexpr int kWindowMinHeight = 740;

// 90 % of the first display's logical height, rounded, at most 796 (also when not a number).
int firstShowHeight(double logicalScreenHeight);

// A stored language code as a locale: "zh_Hant" has a script; none or "" follows the system.
std::optional<AppLocale> localeToLocale(const std::optional<QString>& code);

// The root view: the one window of the system, hosting every screen.
class QuillbeamApp : public QWidget
{
    Q_OBJECT

public:
    // When the main screen is built: with the window, or just after the window's first show, so
    // that the window is on the screen while its panels are being laid out. Built after the show,
    // the window also takes up the stores and the language only then.
    enum class HomeBuild
    {
        withWindow,
        afterFirstShow
    };

    explicit QuillbeamApp(HomeBuild homeBuild = HomeBuild::withWindow, QWidget* parent = nullptr);
    ~QuillbeamApp() override;

    // Switches the window's always-on-top on or off on the live window.
    void setAlwaysOnTop(bool onTop);

    // On the main screen's notice bar; dropped while there is no main screen.
    void showNotice(const Notice& notice);

    // Size, centring, show with focus, view mode, always on top; then the stores, the language and
    // the main screen, if they waited for the show. Waiting, the window takes the focus and view
    // mode in the next turn of the event loop too.
    void firstShow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyLocale(const std::optional<QString>& code);
    void attachToStores();
    // Raised, given the focus, then in view mode and always on top.
    void takeTheFrontInViewMode();
    void buildHome();
    void keepViewModeOutsideEditing();
    void switchWindowModeWithEditing();

    QWidget* m_home = nullptr;
    bool m_attached = false;
    bool m_firstPaint = true;
    bool m_homeFirstPaint = true;
};

// The start-up sequence: migration, storage, the update library, the window options, then the
// root view. What fails in the first two stops start-up: it is thrown to the caller.
void runApp(std::unique_ptr<QuillbeamApp>& root);

// Starts the update library and its hooks; where it does not start, the program's own daily
// update check takes its place. Never fails.
void initializeWinSparkle(QuillbeamApp* window);

} // namespace qb

#include "main/update_wiring.h"

#include "main/test_seams.h"
#include "stores/panels_store.h"
#include "stores/settings_manager.h"
#include "updates/daily_update_check.h"
#include "updates/installer_signature.h"
#include "updates/win_sparkle.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace qb {

UpdateService::Collaborators applicationUpdateCollaborators()
{
    UpdateService::Collaborators c;
    c.feedUrl = QUrl(SettingsManager::instance().state().updateFeedUrl);
    c.installedVersion = QCoreApplication::applicationVersion();
    c.installedBuild = QStringLiteral(QB_BUILD_NUMBER);
    c.temporaryRoot = QDir::tempPath();
    c.trustedRootsPem = testTrustedRootsPem();
    if (const InstallerSignatureCheckFactory& factory = installerSignatureCheckFactory()) {
        c.signatureCheck = factory;
    }
    // Writes an open edit mode back and saves it: the save chain is done when this returns.
    c.finishSaving = [] {
        PanelsStore::instance().flushOnClose();
    };
    c.startInstaller = [](const QString& path) {
        return QProcess::startDetached(path, {});
    };
    c.quit = [] {
        QCoreApplication::exit(0);
    };
    // The daily check of our own stands in where the update library did not start.
    c.readAutoCheck = [] {
        if (DailyUpdateCheck* daily = DailyUpdateCheck::instance()) {
            return daily->isEnabled();
        }
        return WinSparkle::getAutomaticCheckEnabled();
    };
    c.writeAutoCheck = [](bool enabled) {
        if (DailyUpdateCheck* daily = DailyUpdateCheck::instance()) {
            daily->setEnabled(enabled);
            return;
        }
        WinSparkle::setAutomaticCheckEnabled(enabled);
    };
    return c;
}

} // namespace qb

/*
 * Holds one SettingsState record and keeps it in step with the preference store. The constructor
 * reads every stored key over the defaults. Each setter clamps its value where needed, then hands
 * change a Changes record together with a lambda that writes the matching keys. change runs the
 * lambda first and replaces the record with state().copyWith(changes) only on success, so the
 * record never shows a value the store refused. setSimpleMode also counts recent switches in
 * m_simpleModeSwitches and can set tavorinModeUnlocked.
 */
#include "stores/settings_manager.h"

#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/file_io.h"
#include "utils/log.h"

#include <QtGlobal>

namespace qb {

namespace {
using Keys = PreferenceKeys;
using Changes = SettingsState::Changes;
} // namespace

SettingsManager& SettingsManager::instance()
{
    // A preference store that throws when opened is logged and gives null, and the manager then
    // keeps changes in memory only.
    static SettingsManager manager(tryLogged(lcStores, "Error loading settings: ", [] {
                                       return PreferenceStore::instance();
                                   }).value_or(nullptr));
    return manager;
}

SettingsManager::SettingsManager(std::shared_ptr<PreferenceStore> store)
    : ObservableStore<SettingsState>(SettingsState::defaults()), m_store(std::move(store))
{
    // Without a store the record stays at the defaults given to the base class.
    if (m_store) {
        load(*m_store);
    }
}

void SettingsManager::load(const PreferenceStore& store)
{
    try {
        SettingsState s = SettingsState::defaults();
        // Reads slots 1 to 3; a slot is kept only when both width and height are stored, so a lone
        // width or height is ignored.
        for (int slot = 1; slot <= 3; ++slot) {
            const auto width = store.doubleValue(Keys::customSizeWidth(slot));
            const auto height = store.doubleValue(Keys::customSizeHeight(slot));
            if (width && height) {
                // CustomSize takes height first and width second, in its field order.
                s.customSizes.insert(slot, CustomSize{*height, *width});
            }
        }
        // Stored values are taken as they are: ranges belong to the setters.
        s.fontFamily = store.stringValue(Keys::fontFamily).value_or(QStringLiteral("Segoe UI"));
        s.hoverMagnification = store.doubleValue(Keys::hoverMagnification).value_or(0);
        s.autoBackupEnabled = store.boolValue(Keys::autoBackupEnabled).value_or(true);
        s.backupInterval =
            BackupInterval::fromString(store.stringValue(Keys::backupInterval).value_or("onChange"));
        s.backupsToRetain = static_cast<int>(store.intValue(Keys::backupsToRetain).value_or(10));
        s.injectionSpeed =
            InjectionSpeed::fromString(store.stringValue(Keys::injectionSpeed).value_or("auto"));
        s.autoTypingSpeedMS = store.doubleValue(Keys::autoTypingSpeedMS).value_or(10);
        // Only a stored 0 gives left; any other number, or no value, gives right.
        s.inspectorSide =
            store.intValue(Keys::inspectorSide).value_or(1) == 0 ? InspectorSide::left : InspectorSide::right;
        // With no stored folder or locale these optionals stay empty.
        s.customBackupFolder = store.stringValue(Keys::customBackupFolder);
        s.showQuickActionsBar = store.boolValue(Keys::showQuickActionsBar).value_or(true);
        s.navPillScale = store.doubleValue(Keys::navPillScale).value_or(1);
        s.interactiveImageWidth = store.doubleValue(Keys::interactiveImageWidth).value_or(90);
        s.interactiveImageAspectRatio = store.doubleValue(Keys::interactiveImageAspectRatio).value_or(1.2857);
        s.vibrantColours = store.boolValue(Keys::vibrantColours).value_or(false);
        s.localeCode = store.stringValue(Keys::localeCode);
        s.simpleMode = store.boolValue(Keys::simpleMode).value_or(false);
        s.tavorinModeUnlocked = store.boolValue(Keys::tavorinModeUnlocked).value_or(false);
        // No setter in this class writes this key; it is only read here.
        s.updateFeedUrl =
            store.stringValue(Keys::updateFeedUrl).value_or(QString::fromLatin1(site::kUpdateFeedUrl));
        // Set once, after every read has succeeded.
        setState(s);
    } catch (const std::exception& e) {
        // Values read before the error are dropped: the record stays at the defaults.
        qbWarning(lcStores) << "Error loading settings: " << readFailure("the preference file", e);
    }
}

bool SettingsManager::change(const Changes& changes, const Write& write)
{
    // Written first: a record that took the change before the disk did would show a setting that
    // is gone after a restart.
    if (m_store) {
        // Catches any exception type, logs it and hands the reason from fileio::failureReason to
        // refuseChange before reporting false.
        try {
            write(*m_store);
        } catch (...) {
            logError(lcStores, "Error saving setting: ", std::current_exception());
            refuseChange(fileio::failureReason(std::current_exception()));
            return false;
        }
    }
    // Also reached without a store, so the change goes straight into the record; copyWith keeps
    // every field the Changes leaves empty.
    setState(state().copyWith(changes));
    return true;
}

void SettingsManager::setFontFamily(const QString& family)
{
    change(Changes{.fontFamily = family},
           [family](PreferenceStore& p) { p.setString(Keys::fontFamily, family); });
}

void SettingsManager::setHoverMagnification(double value)
{
    // Clamped before both the record and the write, so 0.4 is shown and stored as 0.25.
    const double v = qBound(0.0, value, 0.25);
    change(Changes{.hoverMagnification = v},
           [v](PreferenceStore& p) { p.setDouble(Keys::hoverMagnification, v); });
}

void SettingsManager::setAutoBackupEnabled(bool enabled)
{
    change(Changes{.autoBackupEnabled = enabled},
           [enabled](PreferenceStore& p) { p.setBool(Keys::autoBackupEnabled, enabled); });
}

void SettingsManager::setBackupInterval(BackupInterval interval)
{
    change(Changes{.backupInterval = interval},
           [interval](PreferenceStore& p) { p.setString(Keys::backupInterval, interval.label()); });
}

void SettingsManager::setBackupsToRetain(int count)
{
    // A count of 0 becomes 1, and 80 becomes 50.
    const int v = qBound(1, count, 50);
    change(Changes{.backupsToRetain = v}, [v](PreferenceStore& p) { p.setInt(Keys::backupsToRetain, v); });
}

void SettingsManager::setInjectionSpeed(InjectionSpeed speed)
{
    change(Changes{.injectionSpeed = speed},
           [speed](PreferenceStore& p) { p.setString(Keys::injectionSpeed, speed.label()); });
}

void SettingsManager::setAutoTypingSpeedMS(double ms)
{
    // Clamped to 0 to 100 ms; for example, -5 is stored as 0.
    const double v = qBound(0.0, ms, 100.0);
    change(Changes{.autoTypingSpeedMS = v},
           [v](PreferenceStore& p) { p.setDouble(Keys::autoTypingSpeedMS, v); });
}

void SettingsManager::setInspectorSide(InspectorSide side)
{
    // Stored as the enum's integer, and load reads 0 as left and anything else as right.
    change(Changes{.inspectorSide = side},
           [side](PreferenceStore& p) { p.setInt(Keys::inspectorSide, static_cast<int>(side)); });
}

void SettingsManager::setCustomBackupFolder(const std::optional<QString>& folder)
{
    // An empty optional sets the clear flag, which empties the folder in the record, and the
    // stored key is removed.
    change(folder ? Changes{.customBackupFolder = *folder} : Changes{.clearCustomBackupFolder = true},
           [folder](PreferenceStore& p) {
               if (folder) {
                   p.setString(Keys::customBackupFolder, *folder);
               } else {
                   p.remove(Keys::customBackupFolder);
               }
           });
}

void SettingsManager::saveCustomSize(int slot, double width, double height)
{
    // The whole map is copied and one slot added or replaced, because Changes replaces customSizes
    // whole; the slot number is not checked here.
    QMap<int, CustomSize> sizes = state().customSizes;
    sizes.insert(slot, CustomSize{height, width});
    change(Changes{.customSizes = sizes}, [slot, width, height](PreferenceStore& p) {
        p.setDouble(Keys::customSizeWidth(slot), width);
        p.setDouble(Keys::customSizeHeight(slot), height);
    });
}

void SettingsManager::setShowQuickActionsBar(bool show)
{
    change(Changes{.showQuickActionsBar = show},
           [show](PreferenceStore& p) { p.setBool(Keys::showQuickActionsBar, show); });
}

void SettingsManager::setNavPillScale(double scale)
{
    // Clamped to 0.6 to 1.5, for example 2 becomes 1.5.
    const double v = qBound(0.6, scale, 1.5);
    change(Changes{.navPillScale = v}, [v](PreferenceStore& p) { p.setDouble(Keys::navPillScale, v); });
}

void SettingsManager::setInteractiveImageWidth(double width)
{
    // Clamped to 50 to 160; for example, 200 becomes 160.
    const double v = qBound(50.0, width, 160.0);
    change(Changes{.interactiveImageWidth = v},
           [v](PreferenceStore& p) { p.setDouble(Keys::interactiveImageWidth, v); });
}

void SettingsManager::setInteractiveImageAspectRatio(double ratio)
{
    // Clamped to 0.5 to 2.5; the default 1.2857 lies inside.
    const double v = qBound(0.5, ratio, 2.5);
    change(Changes{.interactiveImageAspectRatio = v},
           [v](PreferenceStore& p) { p.setDouble(Keys::interactiveImageAspectRatio, v); });
}

void SettingsManager::setVibrantColours(bool vibrant)
{
    change(Changes{.vibrantColours = vibrant},
           [vibrant](PreferenceStore& p) { p.setBool(Keys::vibrantColours, vibrant); });
}

void SettingsManager::setLocaleCode(const std::optional<QString>& code)
{
    // As with the backup folder, an empty optional clears the record's locale and removes the
    // stored key.
    change(code ? Changes{.localeCode = *code} : Changes{.clearLocaleCode = true},
           [code](PreferenceStore& p) {
               if (code) {
                   p.setString(Keys::localeCode, *code);
               } else {
                   p.remove(Keys::localeCode);
               }
           });
}

void SettingsManager::setSimpleMode(bool simple)
{
    // A switch the disk refused is no switch.
    if (change(Changes{.simpleMode = simple},
               [simple](PreferenceStore& p) { p.setBool(Keys::simpleMode, simple); })) {
        checkTavorinModeUnlock();
    }
}

void SettingsManager::checkTavorinModeUnlock()
{
    // Once unlocked, switches are no longer counted.
    if (state().tavorinModeUnlocked) {
        return;
    }
    const QDateTime now = Clock::current().now();
    // Drops switches 5000 ms or more before now, so only the last five seconds count.
    m_simpleModeSwitches.removeIf([&now](const QDateTime& t) { return t.msecsTo(now) >= 5000; });
    // Counted before the current switch is added.
    const qsizetype recent = m_simpleModeSwitches.size();
    m_simpleModeSwitches.append(now);
    // Unlocks on the fifth switch within five seconds: switches at 0, 1, 2 and 3 s see 0 to 3
    // earlier ones and return, and the one at 4 s sees four (0 s is 4000 ms back) and goes on.
    if (recent <= 3) {
        return;
    }
    // Cleared before the write, so a refused write leaves tavorinModeUnlocked false and counting
    // starts over.
    m_simpleModeSwitches.clear();
    change(Changes{.tavorinModeUnlocked = true},
           [](PreferenceStore& p) { p.setBool(Keys::tavorinModeUnlocked, true); });
}

} // namespace qb

/*
 * Holds the settings record that the interface watches and keeps it in step with the preference
 * store. The constructor starts from the defaults. Once the store's future is ready, it loads the
 * stored values on the user-interface context and marks the manager as loaded; a failed open
 * leaves the defaults and no store. Each setter clamps its input where needed and hands change()
 * two functions: one edits the record, the other writes the store. Setters called before loading
 * wait for it, and each simple-mode switch also runs the tavorinModeUnlocked check.
 */
#include "services/settings_manager.h"

#include "services/preference_keys.h"
#include "services/preference_store.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QtGlobal>

namespace qb {

namespace {
using Keys = PreferenceKeys;
using Changes = SettingsState::Changes;
} // namespace

SettingsManager& SettingsManager::instance()
{
    // The manager is built once, on the first call, from the process-wide store; every later call
    // returns the same manager.
    static SettingsManager manager(PreferenceStore::instance());
    return manager;
}

SettingsManager::SettingsManager(QFuture<std::shared_ptr<PreferenceStore>> store)
    : ObservableStore<SettingsState>(SettingsState::defaults())
{
    // m_loaded is set even when loading fails. Later setters then stop waiting and update only the
    // record, with no store to write to.
    m_initialized = store.then(uiContext(), [this](QFuture<std::shared_ptr<PreferenceStore>> opened) {
        std::shared_ptr<PreferenceStore> prefs;
        try {
            prefs = opened.result();
        } catch (const std::exception& e) {
            qbWarning(lcServices) << "Error loading settings: " << e.what();
        }
        if (prefs) {
            m_store = prefs;
            load(prefs);
        }
        m_loaded = true;
    });
}

void SettingsManager::load(const std::shared_ptr<PreferenceStore>& store)
{
    try {
        const PreferenceStore& p = *store;
        SettingsState s = SettingsState::defaults();
        // A custom size is kept only when both its width and its height are stored. A slot that
        // has only one of the two is left out.
        for (int slot = 1; slot <= 3; ++slot) {
            const auto width = p.getDouble(Keys::customSizeWidth(slot));
            const auto height = p.getDouble(Keys::customSizeHeight(slot));
            if (width && height) {
                s.customSizes.insert(slot, CustomSize{*height, *width});
            }
        }
        // Stored values are taken as they are: ranges belong to the setters.
        s.fontFamily = p.getString(Keys::fontFamily).value_or(QStringLiteral("Segoe UI"));
        s.hoverMagnification = p.getDouble(Keys::hoverMagnification).value_or(0);
        s.autoBackupEnabled = p.getBool(Keys::autoBackupEnabled).value_or(true);
        // Stored strings are converted through fromString. A missing key falls back to "onChange"
        // here and to "auto" for the injection speed.
        s.backupInterval = BackupInterval::fromString(p.getString(Keys::backupInterval).value_or("onChange"));
        s.backupsToRetain = static_cast<int>(p.getInt(Keys::backupsToRetain).value_or(10));
        s.injectionSpeed = InjectionSpeed::fromString(p.getString(Keys::injectionSpeed).value_or("auto"));
        s.autoTypingSpeedMS = p.getDouble(Keys::autoTypingSpeedMS).value_or(10);
        // Only a stored 0 means the left side. A stored 1, any other number, or no value at all
        // gives the right side.
        s.inspectorSide =
            p.getInt(Keys::inspectorSide).value_or(1) == 0 ? InspectorSide::left : InspectorSide::right;
        s.customBackupFolder = p.getString(Keys::customBackupFolder);
        s.showQuickActionsBar = p.getBool(Keys::showQuickActionsBar).value_or(true);
        s.navPillScale = p.getDouble(Keys::navPillScale).value_or(1);
        s.interactiveImageWidth = p.getDouble(Keys::interactiveImageWidth).value_or(90);
        s.interactiveImageAspectRatio = p.getDouble(Keys::interactiveImageAspectRatio).value_or(1.2857);
        s.vibrantColours = p.getBool(Keys::vibrantColours).value_or(false);
        s.localeCode = p.getString(Keys::localeCode);
        s.simpleMode = p.getBool(Keys::simpleMode).value_or(false);
        s.tavorinModeUnlocked = p.getBool(Keys::tavorinModeUnlocked).value_or(false);
        // A single setState publishes the whole record, so observers see one change rather than
        // one per key.
        setState(s);
    } catch (const std::exception& e) {
        // Values read before the error are dropped: the record stays at the defaults.
        qbWarning(lcServices) << "Error loading settings: " << e.what();
    }
}

QFuture<void> SettingsManager::change(std::function<Changes(const SettingsState&)> changes, Write write)
{
    auto apply = [this, changes = std::move(changes), write = std::move(write)]() -> QFuture<void> {
        // The replacement starts from the record current now, so setters started together all count.
        setState(state().copyWith(changes(state())));
        // With no store (because opening failed), the change stays in memory only and a ready
        // future is returned.
        if (!m_store) {
            return readyFuture();
        }
        return write(*m_store);
    };
    if (m_loaded) {
        return apply();
    }
    // Before loading finishes, the change is queued behind m_initialized on the user-interface
    // context, so the loaded values cannot overwrite it. unwrap() flattens the future that apply
    // returns.
    return m_initialized.then(uiContext(), apply).unwrap();
}

QFuture<void> SettingsManager::setFontFamily(const QString& family)
{
    return change([family](const SettingsState&) { return Changes{.fontFamily = family}; },
                  [family](PreferenceStore& p) { return p.setString(Keys::fontFamily, family); });
}

QFuture<void> SettingsManager::setHoverMagnification(double value)
{
    // The value is clamped before either the record or the store sees it: 0.4 becomes 0.25, and -1
    // becomes 0.
    const double v = qBound(0.0, value, 0.25);
    return change([v](const SettingsState&) { return Changes{.hoverMagnification = v}; },
                  [v](PreferenceStore& p) { return p.setDouble(Keys::hoverMagnification, v); });
}

QFuture<void> SettingsManager::setAutoBackupEnabled(bool enabled)
{
    return change([enabled](const SettingsState&) { return Changes{.autoBackupEnabled = enabled}; },
                  [enabled](PreferenceStore& p) { return p.setBool(Keys::autoBackupEnabled, enabled); });
}

QFuture<void> SettingsManager::setBackupInterval(BackupInterval interval)
{
    return change(
        [interval](const SettingsState&) { return Changes{.backupInterval = interval}; },
        [interval](PreferenceStore& p) { return p.setString(Keys::backupInterval, interval.label()); });
}

QFuture<void> SettingsManager::setBackupsToRetain(int count)
{
    // The count is kept between 1 and 50, so 0 is stored as 1 and 80 as 50.
    const int v = qBound(1, count, 50);
    return change([v](const SettingsState&) { return Changes{.backupsToRetain = v}; },
                  [v](PreferenceStore& p) { return p.setInt(Keys::backupsToRetain, v); });
}

QFuture<void> SettingsManager::setInjectionSpeed(InjectionSpeed speed)
{
    return change([speed](const SettingsState&) { return Changes{.injectionSpeed = speed}; },
                  [speed](PreferenceStore& p) { return p.setString(Keys::injectionSpeed, speed.label()); });
}

QFuture<void> SettingsManager::setAutoTypingSpeedMS(double ms)
{
    const double v = qBound(0.0, ms, 100.0);
    return change([v](const SettingsState&) { return Changes{.autoTypingSpeedMS = v}; },
                  [v](PreferenceStore& p) { return p.setDouble(Keys::autoTypingSpeedMS, v); });
}

QFuture<void> SettingsManager::setInspectorSide(InspectorSide side)
{
    // The side is stored as the enum's integer, which load() reads back with 0 meaning left.
    return change(
        [side](const SettingsState&) { return Changes{.inspectorSide = side}; },
        [side](PreferenceStore& p) { return p.setInt(Keys::inspectorSide, static_cast<int>(side)); });
}

QFuture<void> SettingsManager::setCustomBackupFolder(const std::optional<QString>& folder)
{
    return change(
        [folder](const SettingsState&) {
            // When no folder is given, the field is cleared and the key removed, rather than an
            // empty string being stored.
            return folder ? Changes{.customBackupFolder = *folder} : Changes{.clearCustomBackupFolder = true};
        },
        [folder](PreferenceStore& p) {
            return folder ? p.setString(Keys::customBackupFolder, *folder)
                          : p.remove(Keys::customBackupFolder);
        });
}

QFuture<void> SettingsManager::saveCustomSize(int slot, double width, double height)
{
    return change(
        [slot, width, height](const SettingsState& s) {
            QMap<int, CustomSize> sizes = s.customSizes;
            // The map is copied from the record that is current when the change applies, so the
            // other slots stay as they are.
            sizes.insert(slot, CustomSize{height, width});
            return Changes{.customSizes = sizes};
        },
        [slot, width, height](PreferenceStore& p) {
            // The width is written first. The height is written only after that future finishes,
            // on the user-interface context, so the two writes never run at the same time.
            return p.setDouble(Keys::customSizeWidth(slot), width)
                .then(uiContext(),
                      [&p, slot, height] { return p.setDouble(Keys::customSizeHeight(slot), height); })
                .unwrap();
        });
}

QFuture<void> SettingsManager::setShowQuickActionsBar(bool show)
{
    return change([show](const SettingsState&) { return Changes{.showQuickActionsBar = show}; },
                  [show](PreferenceStore& p) { return p.setBool(Keys::showQuickActionsBar, show); });
}

QFuture<void> SettingsManager::setNavPillScale(double scale)
{
    const double v = qBound(0.6, scale, 1.5);
    return change([v](const SettingsState&) { return Changes{.navPillScale = v}; },
                  [v](PreferenceStore& p) { return p.setDouble(Keys::navPillScale, v); });
}

QFuture<void> SettingsManager::setInteractiveImageWidth(double width)
{
    const double v = qBound(50.0, width, 160.0);
    return change([v](const SettingsState&) { return Changes{.interactiveImageWidth = v}; },
                  [v](PreferenceStore& p) { return p.setDouble(Keys::interactiveImageWidth, v); });
}

QFuture<void> SettingsManager::setInteractiveImageAspectRatio(double ratio)
{
    const double v = qBound(0.5, ratio, 2.5);
    return change([v](const SettingsState&) { return Changes{.interactiveImageAspectRatio = v}; },
                  [v](PreferenceStore& p) { return p.setDouble(Keys::interactiveImageAspectRatio, v); });
}

QFuture<void> SettingsManager::setVibrantColours(bool vibrant)
{
    return change([vibrant](const SettingsState&) { return Changes{.vibrantColours = vibrant}; },
                  [vibrant](PreferenceStore& p) { return p.setBool(Keys::vibrantColours, vibrant); });
}

QFuture<void> SettingsManager::setLocaleCode(const std::optional<QString>& code)
{
    return change(
        [code](const SettingsState&) {
            // As with the backup folder, passing no code clears the field and removes the key.
            return code ? Changes{.localeCode = *code} : Changes{.clearLocaleCode = true};
        },
        [code](PreferenceStore& p) {
            return code ? p.setString(Keys::localeCode, *code) : p.remove(Keys::localeCode);
        });
}

QFuture<void> SettingsManager::setSimpleMode(bool simple)
{
    // The unlock check runs only once this change's future has completed, on the user-interface
    // context.
    return change([simple](const SettingsState&) { return Changes{.simpleMode = simple}; },
                  [simple](PreferenceStore& p) { return p.setBool(Keys::simpleMode, simple); })
        .then(uiContext(), [this] { return checkTavorinModeUnlock(); })
        .unwrap();
}

QFuture<void> SettingsManager::checkTavorinModeUnlock()
{
    // Once the mode is unlocked, switches are no longer timed or recorded.
    if (state().tavorinModeUnlocked) {
        return readyFuture();
    }
    const QDateTime now = Clock::current().now();
    // Switches that are 5000 ms old or older are dropped before counting, so only the last five
    // seconds count.
    m_simpleModeSwitches.removeIf([&now](const QDateTime& t) { return t.msecsTo(now) >= 5000; });
    const qsizetype recent = m_simpleModeSwitches.size();
    m_simpleModeSwitches.append(now);
    // recent counts the earlier switches still inside the window. Switches at 0, 1, 2 and 3 s see
    // counts of 0 to 3 and stop here; a fifth switch at 4 s sees 4 and unlocks.
    if (recent <= 3) {
        return readyFuture();
    }
    m_simpleModeSwitches.clear();
    setState(state().copyWith({.tavorinModeUnlocked = true}));
    // Without a store, the unlock exists only in the record for this run.
    if (!m_store) {
        return readyFuture();
    }
    return m_store->setBool(Keys::tavorinModeUnlocked, true);
}

} // namespace qb

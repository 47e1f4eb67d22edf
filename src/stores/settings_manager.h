#pragma once

#include "stores/observable_store.h"
#include "stores/settings_state.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <functional>
#include <memory>

namespace qb {

class PreferenceStore;

// Holds the settings and writes each change to the preference store at once. Starts from the
// defaults and reads the stored values as soon as it is made; setters wait for that first read.
class SettingsManager : public ObservableStore<SettingsState>
{
public:
    // The application-wide store, created on first use.
    static SettingsManager& instance();

    // Reads from the store the future gives; a failed future means no store: changes then last
    // until the process ends.
    explicit SettingsManager(QFuture<std::shared_ptr<PreferenceStore>> store);

    // Finishes when the first read has ended, successfully or not.
    QFuture<void> initialized() const { return m_initialized; }
    bool isLoaded() const { return m_loaded; }

    QFuture<void> setFontFamily(const QString& family);
    QFuture<void> setHoverMagnification(double value);
    QFuture<void> setAutoBackupEnabled(bool enabled);
    QFuture<void> setBackupInterval(BackupInterval interval);
    QFuture<void> setBackupsToRetain(int count);
    QFuture<void> setInjectionSpeed(InjectionSpeed speed);
    QFuture<void> setAutoTypingSpeedMS(double ms);
    QFuture<void> setInspectorSide(InspectorSide side);
    QFuture<void> setCustomBackupFolder(const std::optional<QString>& folder);
    QFuture<void> saveCustomSize(int slot, double width, double height);
    QFuture<void> setShowQuickActionsBar(bool show);
    QFuture<void> setNavPillScale(double scale);
    QFuture<void> setInteractiveImageWidth(double width);
    QFuture<void> setInteractiveImageAspectRatio(double ratio);
    QFuture<void> setVibrantColours(bool vibrant);
    QFuture<void> setLocaleCode(const std::optional<QString>& code);
    QFuture<void> setSimpleMode(bool simple);

private:
    using Write = std::function<QFuture<void>(PreferenceStore&)>;
    // Waits for the first read, replaces the record, then runs the write when there is a store.
    QFuture<void> change(std::function<SettingsState::Changes(const SettingsState&)> changes, Write write);
    void load(const std::shared_ptr<PreferenceStore>& store);
    QFuture<void> checkTavorinModeUnlock();

    std::shared_ptr<PreferenceStore> m_store;
    bool m_loaded = false;
    QFuture<void> m_initialized;
    QList<QDateTime> m_simpleModeSwitches;
};

} // namespace qb

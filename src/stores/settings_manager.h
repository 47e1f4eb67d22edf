#pragma once

#include "stores/observable_store.h"
#include "stores/settings_state.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

namespace qb {

class PreferenceStore;

// Holds the settings and writes each change to the preference store at once. Reads the stored
// values when it is made; a setter replaces the record and writes its key before it returns.
class SettingsManager : public ObservableStore<SettingsState>
{
public:
    // The application-wide store, created on first use.
    static SettingsManager& instance();

    // Reads from the given store; without one (it could not be opened) changes last until the
    // process ends.
    explicit SettingsManager(std::shared_ptr<PreferenceStore> store);

    void setFontFamily(const QString& family);
    void setHoverMagnification(double value);
    void setAutoBackupEnabled(bool enabled);
    void setBackupInterval(BackupInterval interval);
    void setBackupsToRetain(int count);
    void setInjectionSpeed(InjectionSpeed speed);
    void setAutoTypingSpeedMS(double ms);
    void setInspectorSide(InspectorSide side);
    void setCustomBackupFolder(const std::optional<QString>& folder);
    void saveCustomSize(int slot, double width, double height);
    void setShowQuickActionsBar(bool show);
    void setNavPillScale(double scale);
    void setInteractiveImageWidth(double width);
    void setInteractiveImageAspectRatio(double ratio);
    void setVibrantColours(bool vibrant);
    void setLocaleCode(const std::optional<QString>& code);
    void setSimpleMode(bool simple);

private:
    using Write = std::function<void(PreferenceStore&)>;
    // Replaces the record, then runs the write when there is a store. A failed write is logged:
    // the new value then lasts until the process ends.
    void change(const SettingsState::Changes& changes, const Write& write);
    void load(const PreferenceStore& store);
    void checkTavorinModeUnlock();

    std::shared_ptr<PreferenceStore> m_store;
    QList<QDateTime> m_simpleModeSwitches;
};

} // namespace qb

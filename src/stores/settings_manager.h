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
// values when it is made; a setter writes its key, then replaces the record, before it returns.
// A change the disk refuses leaves the record as it was and is reported (onWriteFailed).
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
    // Runs the write when there is a store, then replaces the record. A failed write is logged and
    // reported through writeFailed; the record then keeps the stored value.
    // Gives whether the change was taken.
    bool change(const SettingsState::Changes& changes, const Write& write);
    void load(const PreferenceStore& store);
    void checkTavorinModeUnlock();

    std::shared_ptr<PreferenceStore> m_store;
    QList<QDateTime> m_simpleModeSwitches;
};

} // namespace qb

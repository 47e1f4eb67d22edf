/*
 * Implements the record's partial update, its mode label and its equality. copyWith starts from a
 * copy and overwrites only the fields whose optional in Changes holds a value. It applies the two
 * clear flags last, so they win over a value given in the same Changes.
 */
#include "stores/settings_state.h"

#include "l10n/generated/app_localizations.h"

namespace qb {

namespace {
// Assigns only when value holds something; U needs only to be assignable to T.
template <typename T, typename U> void take(T& field, const std::optional<U>& value)
{
    if (value) {
        field = *value;
    }
}
} // namespace

SettingsState SettingsState::copyWith(const Changes& c) const
{
    SettingsState s = *this;
    take(s.fontFamily, c.fontFamily);
    take(s.hoverMagnification, c.hoverMagnification);
    take(s.autoBackupEnabled, c.autoBackupEnabled);
    take(s.backupInterval, c.backupInterval);
    take(s.backupsToRetain, c.backupsToRetain);
    take(s.injectionSpeed, c.injectionSpeed);
    take(s.autoTypingSpeedMS, c.autoTypingSpeedMS);
    take(s.inspectorSide, c.inspectorSide);
    // Assigned as an optional rather than through take, since the field itself is optional.
    if (c.customBackupFolder) {
        s.customBackupFolder = c.customBackupFolder;
    }
    take(s.customSizes, c.customSizes);
    take(s.showQuickActionsBar, c.showQuickActionsBar);
    take(s.navPillScale, c.navPillScale);
    take(s.interactiveImageWidth, c.interactiveImageWidth);
    take(s.interactiveImageAspectRatio, c.interactiveImageAspectRatio);
    take(s.vibrantColours, c.vibrantColours);
    if (c.localeCode) {
        s.localeCode = c.localeCode;
    }
    take(s.simpleMode, c.simpleMode);
    take(s.tavorinModeUnlocked, c.tavorinModeUnlocked);
    // Applied after the values, so a Changes with both a folder and clearCustomBackupFolder ends
    // with no folder.
    if (c.clearCustomBackupFolder) {
        s.customBackupFolder.reset();
    }
    if (c.clearLocaleCode) {
        s.localeCode.reset();
    }
    return s;
}

QString SettingsState::simpleModeName(const AppLocalizations& messages) const
{
    // Once unlocked, the Tavorin label replaces the simple-mode label.
    return tavorinModeUnlocked ? messages.tavorinModeLabel() : messages.simpleModeLabel();
}

bool SettingsState::operator==(const SettingsState& o) const
{
    // Compares every field including updateFeedUrl, with doubles compared exactly.
    return fontFamily == o.fontFamily && hoverMagnification == o.hoverMagnification &&
           autoBackupEnabled == o.autoBackupEnabled && backupInterval == o.backupInterval &&
           backupsToRetain == o.backupsToRetain && injectionSpeed == o.injectionSpeed &&
           autoTypingSpeedMS == o.autoTypingSpeedMS && inspectorSide == o.inspectorSide &&
           customBackupFolder == o.customBackupFolder && customSizes == o.customSizes &&
           showQuickActionsBar == o.showQuickActionsBar && navPillScale == o.navPillScale &&
           interactiveImageWidth == o.interactiveImageWidth &&
           interactiveImageAspectRatio == o.interactiveImageAspectRatio &&
           vibrantColours == o.vibrantColours && localeCode == o.localeCode && simpleMode == o.simpleMode &&
           tavorinModeUnlocked == o.tavorinModeUnlocked && updateFeedUrl == o.updateFeedUrl;
}

} // namespace qb

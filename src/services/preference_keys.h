/*
 * Gives each preference key one spelling, as a static string, so that the code reading a value and
 * the code writing it use the same key. Fixed keys are inline constants. The numbered keys are
 * built by the slot helpers, which put the slot number into the name. Most keys share the
 * "settings." prefix; the quick-action keys do not.
 */
#pragma once

#include <QString>

namespace qb {

// Every key of the preference store, spelled once.
struct PreferenceKeys
{
    static inline const QString fontFamily = QStringLiteral("settings.fontFamily");
    static inline const QString hoverMagnification = QStringLiteral("settings.hoverMagnification");
    static inline const QString autoBackupEnabled = QStringLiteral("settings.autoBackupEnabled");
    static inline const QString backupInterval = QStringLiteral("settings.backupInterval");
    static inline const QString backupsToRetain = QStringLiteral("settings.backupsToRetain");
    static inline const QString injectionSpeed = QStringLiteral("settings.injectionSpeed");
    static inline const QString autoTypingSpeedMS = QStringLiteral("settings.autoTypingSpeedMS");
    static inline const QString inspectorSide = QStringLiteral("settings.inspectorSide");
    static inline const QString customBackupFolder = QStringLiteral("settings.customBackupFolder");
    static inline const QString showQuickActionsBar = QStringLiteral("settings.showQuickActionsBar");
    static inline const QString navPillScale = QStringLiteral("settings.navPillScale");
    static inline const QString interactiveImageWidth = QStringLiteral("settings.interactiveImageWidth");
    static inline const QString interactiveImageAspectRatio =
        QStringLiteral("settings.interactiveImageAspectRatio");
    static inline const QString vibrantColours = QStringLiteral("settings.vibrantColours");
    static inline const QString localeCode = QStringLiteral("settings.localeCode");
    static inline const QString simpleMode = QStringLiteral("settings.simpleMode");
    static inline const QString tavorinModeUnlocked = QStringLiteral("settings.tavorinModeUnlocked");
    static inline const QString updateFeedUrl = QStringLiteral("settings.updateFeedUrl");
    // Where no update library checks on its own: the user's choice and when the last check ran.
    static inline const QString autoUpdateCheck = QStringLiteral("settings.autoUpdateCheck");
    static inline const QString lastUpdateCheck = QStringLiteral("settings.lastUpdateCheck");

    // Custom button sizes, slots 1 to 3.
    static QString customSizeWidth(int slot)
    {
        // Neither helper checks the slot. customSizeWidth(2) gives "settings.customSize2Width",
        // and a slot of 7 gives "settings.customSize7Width" just as readily.
        return QStringLiteral("settings.customSize%1Width").arg(slot);
    }
    static QString customSizeHeight(int slot)
    {
        return QStringLiteral("settings.customSize%1Height").arg(slot);
    }

    // This key sits at the top level, outside the "settings." prefix, so it has to be spelled
    // exactly like this to match the values already stored under it.
    static inline const QString quickActions = QStringLiteral("quickActions");
    // Custom text of a quick-action slot, 0 to 5.
    static QString quickActionCustomText(int slot)
    {
        // This key is built the same way: slot 4 gives "quickAction_customText_4". No range check
        // is made here.
        return QStringLiteral("quickAction_customText_%1").arg(slot);
    }
};

} // namespace qb

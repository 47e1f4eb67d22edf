#pragma once

#include "models/inspector_side.h"
#include "platform/injection_speed.h"
#include "services/backup_interval.h"
#include "utils/site_links.h"

#include <QMap>
#include <QString>

#include <optional>

namespace qb {

class AppLocalizations;

struct CustomSize
{
    double height = 0;
    double width = 0;
    bool operator==(const CustomSize&) const = default;
};

// Every user setting, in one immutable record replaced whole on each change.
struct SettingsState
{
    QString fontFamily = QStringLiteral("Segoe UI");
    double hoverMagnification = 0;
    bool autoBackupEnabled = true;
    BackupInterval backupInterval = BackupInterval::onChange;
    int backupsToRetain = 10;
    // The record before the first read says instant; a first read that finds nothing says auto.
    InjectionSpeed injectionSpeed = InjectionSpeed::instant;
    double autoTypingSpeedMS = 10;
    InspectorSide inspectorSide = InspectorSide::right;
    std::optional<QString> customBackupFolder;
    // Slot 1 to 3.
    QMap<int, CustomSize> customSizes;
    bool showQuickActionsBar = true;
    double navPillScale = 1;
    double interactiveImageWidth = 90;
    double interactiveImageAspectRatio = 1.2857;
    bool vibrantColours = false;
    // "en", "de", "ja", "zh" or "zh_Hant"; none follows the system language.
    std::optional<QString> localeCode;
    bool simpleMode = false;
    bool tavorinModeUnlocked = false;
    // The update feed, read by the update section and given to the update library; stored only.
    QString updateFeedUrl = QString::fromLatin1(site::kUpdateFeedUrl);

    // Fields left out keep their value; the clear flags win over a value given for the same field.
    struct Changes
    {
        std::optional<QString> fontFamily{};
        std::optional<double> hoverMagnification{};
        std::optional<bool> autoBackupEnabled{};
        std::optional<BackupInterval> backupInterval{};
        std::optional<int> backupsToRetain{};
        std::optional<InjectionSpeed> injectionSpeed{};
        std::optional<double> autoTypingSpeedMS{};
        std::optional<InspectorSide> inspectorSide{};
        std::optional<QString> customBackupFolder{};
        std::optional<QMap<int, CustomSize>> customSizes{};
        std::optional<bool> showQuickActionsBar{};
        std::optional<double> navPillScale{};
        std::optional<double> interactiveImageWidth{};
        std::optional<double> interactiveImageAspectRatio{};
        std::optional<bool> vibrantColours{};
        std::optional<QString> localeCode{};
        std::optional<bool> simpleMode{};
        std::optional<bool> tavorinModeUnlocked{};
        bool clearCustomBackupFolder = false;
        bool clearLocaleCode = false;
    };

    static SettingsState defaults() { return {}; }
    SettingsState copyWith(const Changes& changes) const;
    // What an output job reads when it starts.
    OutputPace outputPace() const { return {injectionSpeed, autoTypingSpeedMS}; }

    // The name under which simple mode is shown.
    QString simpleModeName(const AppLocalizations& messages) const;

    bool operator==(const SettingsState& other) const;
};

} // namespace qb

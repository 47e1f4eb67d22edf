#pragma once

#include <QString>

namespace qb {

// Moves the data of earlier versions once into the support folder, before anything reads it.
class DataMigrationService
{
public:
    static constexpr const char* markerFileName = ".migration_v1_complete";
    // The preference store's file: the same name in the old folder and in the support folder.
    static constexpr const char* preferencesFileName = "preferences.json";
    // The folder inside the old folder that held the panel file and the folders beside it.
    static constexpr const char* legacyDataFolderName = "Quillbeam";

    // The migration between the default folders; throws only when copying or writing the marker
    // fails, so that it runs again at the next start.
    static void migrateIfNeeded();
    // The same between given folders; an empty legacyFolder means there is none to look for.
    static void migrateIfNeeded(const QString& supportFolder, const QString& legacyFolder);

    static QString defaultSupportFolder();
    // The earlier versions' folder: an organisation folder, then the package folder, in the
    // per-user data folder. Empty when that folder is unknown.
    static QString defaultLegacyFolder();
};

} // namespace qb

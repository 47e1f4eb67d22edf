/*
 * Declares the English catalogue as a final subclass of AppLocalizations. Each message that takes
 * arguments is overridden as its own method, and ownText answers every plain key by its Key value.
 * The generator's className and fileStem turn the locale name "en" into this class's name and file
 * name.
 */
#pragma once

#include "l10n/generated/app_localizations.h"

namespace qb {

// English.
class AppLocalizationsEn final : public AppLocalizations
{
public:
    // There is only a public constructor with a fixed locale name. Nothing derives from English,
    // so there is no protected constructor that takes another name.
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}

    QString multiselectBannerText(int count) const override;
    QString clipboardCountLabel(int count) const override;
    QString charactersCount(int count) const override;
    QString toastButtonsCopied(int count) const override;
    QString saveSizeToSlotLabel(int width, int height) const override;
    QString gradeScoreLabel(int score, int maximum) const override;
    QString gradedCountLabel(int graded, int total) const override;
    QString quickActionSlotTitle(int number) const override;
    QString updateVersionAvailable(const QString& version) const override;
    QString updateUpToDate(const QString& version) const override;
    QString updateDownloadFailedWithStatus(int statusCode) const override;
    QString versionLabel(const QString& version) const override;
    QString backupsRetentionCaption(int count) const override;
    QString backupCreateFailed(const QString& error) const override;
    QString backupRestoreFailed(const QString& error) const override;
    QString panelImportedFrom(const QString& fileName) const override;
    QString panelInvalidFile(const QString& fileName) const override;
    QString helpBodySimple(const QString& modeName) const override;

protected:
    // Protected: callers use the base's generated accessors, which go through text(Key::...), not
    // this method.
    QString ownText(Key key) const override;
};

} // namespace qb

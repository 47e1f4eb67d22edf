/*
 * Declares the traditional Chinese class as a final subclass of AppLocalizationsZh, so a call to
 * any message it does not override reaches the simplified implementation.
 */
#pragma once

#include "l10n/generated/app_localizations_zh.h"

namespace qb {

// Chinese in traditional characters. Every text whose characters differ is written here; the rest
// is the simplified catalogue's.
class AppLocalizationsZhHant final : public AppLocalizationsZh
{
public:
    // The locale name goes to the AppLocalizationsZh constructor that takes one, so the base is
    // built with "zh_Hant" instead of its own locale name.
    AppLocalizationsZhHant() : AppLocalizationsZh(QStringLiteral("zh_Hant")) {}

    QString multiselectBannerText(int count) const override;
    QString clipboardCountLabel(int count) const override;
    QString charactersCount(int count) const override;
    QString toastButtonsCopied(int count) const override;
    QString saveSizeToSlotLabel(int width, int height) const override;
    QString gradeScoreLabel(int score, int maximum) const override;
    QString gradedCountLabel(int graded, int total) const override;
    QString updateVersionAvailable(const QString& version) const override;
    QString updateDownloadFailedWithStatus(int statusCode) const override;
    QString backupsRetentionCaption(int count) const override;
    QString backupCreateFailed(const QString& error) const override;
    QString backupRestoreFailed(const QString& error) const override;
    QString panelImportedFrom(const QString& fileName) const override;
    QString panelInvalidFile(const QString& fileName) const override;
    QString helpBodySimple(const QString& modeName) const override;

protected:
    // Overridden so the traditional table is consulted first and the simplified lookup second.
    QString ownText(Key key) const override;
};

} // namespace qb

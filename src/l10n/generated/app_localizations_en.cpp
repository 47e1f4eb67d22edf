/*
 * English catalogue, with the same structure as the German one: ownText maps each key to a fixed
 * text drawn from the common list and the English list. Each message method joins fixed English
 * pieces with its arguments, and numbers go through digits. A count of exactly 1 picks the
 * singular in every count-based method except backupsRetentionCaption. Unlike German, this also
 * applies to the character count.
 */
#include "l10n/generated/app_localizations_en.h"

#include "utils/site_links.h"

namespace qb {

QString AppLocalizationsEn::ownText(Key key) const
{
    switch (key) {
// Each QB_TEXT entry becomes a case that returns its literal; the common list is shared with the
// German catalogue.
#define QB_TEXT(name, text)                                                                                  \
    case Key::name:                                                                                          \
        return QStringLiteral(text);
#include "l10n/generated/app_localizations_common.inc"
#include "l10n/generated/app_localizations_en.inc"
#undef QB_TEXT
    }
    // Reached only for a key with no case in either list, and returns an empty string.
    return {};
}

QString AppLocalizationsEn::multiselectBannerText(int count) const
{
    // Only exactly 1 is singular: 1 gives "1 button selected — …", while 0 or 2 gives "… buttons
    // selected — …".
    if (count == 1)
        return digits(count) +
               QStringLiteral(" button selected — label, output and action editing unavailable. "
                              "Use colour and size controls below.");
    return digits(count) + QStringLiteral(" buttons selected — label, output and action editing unavailable. "
                                          "Use colour and size controls below.");
}

QString AppLocalizationsEn::clipboardCountLabel(int count) const
{
    if (count == 1)
        return QStringLiteral("Clipboard: ") + digits(count) + QStringLiteral(" button");
    return QStringLiteral("Clipboard: ") + digits(count) + QStringLiteral(" buttons");
}

QString AppLocalizationsEn::charactersCount(int count) const
{
    // English inflects here where German does not: 1 gives "1 character", and 0 gives "0
    // characters".
    if (count == 1)
        return digits(count) + QStringLiteral(" character");
    return digits(count) + QStringLiteral(" characters");
}

QString AppLocalizationsEn::toastButtonsCopied(int count) const
{
    // The singular leaves out the number and says "it"; 4 gives "4 buttons copied. Right-click on
    // any panel to paste them.".
    if (count == 1)
        return QStringLiteral("Button copied. Right-click on any panel to paste it.");
    return digits(count) + QStringLiteral(" buttons copied. Right-click on any panel to paste them.");
}

QString AppLocalizationsEn::saveSizeToSlotLabel(int width, int height) const
{
    // A width of 800 and a height of 600 give "Save 800×600 to:".
    return QStringLiteral("Save ") + digits(width) + QStringLiteral("×") + digits(height) +
           QStringLiteral(" to:");
}

QString AppLocalizationsEn::gradeScoreLabel(int score, int maximum) const
{
    return QStringLiteral("Grade Score: ") + digits(score) + QStringLiteral(" / ") + digits(maximum);
}

QString AppLocalizationsEn::gradedCountLabel(int graded, int total) const
{
    return QStringLiteral("Graded: ") + digits(graded) + QStringLiteral(" / ") + digits(total);
}

QString AppLocalizationsEn::quickActionSlotTitle(int number) const
{
    return QStringLiteral("Quick Action ") + digits(number);
}

QString AppLocalizationsEn::updateVersionAvailable(const QString& version) const
{
    return QStringLiteral("Version ") + version + QStringLiteral(" is available!");
}

QString AppLocalizationsEn::updateUpToDate(const QString& version) const
{
    // The "v" comes from the fixed text, so a version of "2.1" gives "You're up to date! (v2.1)".
    return QStringLiteral("You're up to date! (v") + version + QStringLiteral(")");
}

QString AppLocalizationsEn::updateDownloadFailedWithStatus(int statusCode) const
{
    return QStringLiteral("Download failed (status ") + digits(statusCode) + QStringLiteral(")");
}

QString AppLocalizationsEn::versionLabel(const QString& version) const
{
    return QStringLiteral("Version ") + version;
}

QString AppLocalizationsEn::backupsRetentionCaption(int count) const
{
    // Only the recent-backup count varies, and it gets no singular form, so 1 gives "Keeps your 1
    // most recent automatic backups, …".
    return QStringLiteral("Keeps your ") + digits(count) +
           QStringLiteral(
               " most recent automatic backups, plus one per day for 30 days and one per month for a "
               "year. Manual backups are never deleted.");
}

QString AppLocalizationsEn::backupCreateFailed(const QString& error) const
{
    return QStringLiteral("Failed to create backup: ") + error;
}

QString AppLocalizationsEn::backupRestoreFailed(const QString& error) const
{
    return QStringLiteral("Failed to restore backup: ") + error;
}

QString AppLocalizationsEn::panelImportedFrom(const QString& fileName) const
{
    return QStringLiteral("✓ Imported panel from ") + fileName;
}

QString AppLocalizationsEn::panelInvalidFile(const QString& fileName) const
{
    // The file name is shown as passed, followed by a fixed list of the accepted extensions.
    return QStringLiteral("✗ Invalid file: ") + fileName +
           QStringLiteral(". Use .pnx, .ipnx, or .json files.");
}

QString AppLocalizationsEn::helpBodySimple(const QString& modeName) const
{
    // The mode name is inserted after "turn off", and the text ends with whatever
    // site::supportPage() returns.
    return QStringLiteral("Welcome to Quillbeam!\n\nUsing Quillbeam:\n"
                          "1. Click in your notes where you want the text to go\n"
                          "2. Click a button in Quillbeam to type its text there\n"
                          "3. Use the tabs at the top to switch between panels\n\n"
                          "To show all features, turn off ") +
           modeName + QStringLiteral(" in Settings.\n\nFor more help, visit ") + site::supportPage();
}

} // namespace qb

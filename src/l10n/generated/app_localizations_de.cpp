/*
 * German catalogue: ownText maps each key to a fixed text, and each message method builds its text
 * by joining fixed German pieces with its arguments. Numbers always go through digits, so they are
 * never grouped. Where German inflects, a count of exactly 1 takes the singular. Every other count
 * takes the plural, including zero and negative numbers.
 */
#include "l10n/generated/app_localizations_de.h"

#include "utils/site_links.h"

namespace qb {

QString AppLocalizationsDe::ownText(Key key) const
{
    // Each QB_TEXT(name, text) entry in the two included lists expands to one case that returns
    // its text as a QStringLiteral. The English catalogue includes the same common list, so those
    // texts read alike in both catalogues.
    switch (key) {
#define QB_TEXT(name, text)                                                                                  \
    case Key::name:                                                                                          \
        return QStringLiteral(text);
#include "l10n/generated/app_localizations_common.inc"
#include "l10n/generated/app_localizations_de.inc"
#undef QB_TEXT
    }
    // Reached only for a key that neither included list gives a case, and returns an empty string.
    return {};
}

QString AppLocalizationsDe::multiselectBannerText(int count) const
{
    // Only exactly 1 is singular: 1 gives "1 Schaltfläche ausgewählt …", while 0 gives "0
    // Schaltflächen ausgewählt …" and 3 gives "3 Schaltflächen ausgewählt …".
    if (count == 1)
        return digits(count) +
               QStringLiteral(" Schaltfläche ausgewählt — Beschriftung, Ausgabe und Aktion können "
                              "nicht bearbeitet werden. Nutzen Sie die Farb- und Größenregler unten.");
    return digits(count) +
           QStringLiteral(" Schaltflächen ausgewählt — Beschriftung, Ausgabe und Aktion können "
                          "nicht bearbeitet werden. Nutzen Sie die Farb- und Größenregler unten.");
}

QString AppLocalizationsDe::clipboardCountLabel(int count) const
{
    // 1 gives "Zwischenablage: 1 Schaltfläche"; 5 gives "Zwischenablage: 5 Schaltflächen".
    if (count == 1)
        return QStringLiteral("Zwischenablage: ") + digits(count) + QStringLiteral(" Schaltfläche");
    return QStringLiteral("Zwischenablage: ") + digits(count) + QStringLiteral(" Schaltflächen");
}

QString AppLocalizationsDe::charactersCount(int count) const
{
    // "Zeichen" reads the same for one and for many.
    return digits(count) + QStringLiteral(" Zeichen");
}

QString AppLocalizationsDe::toastButtonsCopied(int count) const
{
    // The singular leaves out the number, so 1 reads "Schaltfläche kopiert. …" while 2 reads "2
    // Schaltflächen kopiert. …".
    if (count == 1)
        return QStringLiteral(
            "Schaltfläche kopiert. Klicken Sie mit der rechten Maustaste auf ein Panel, um sie "
            "einzufügen.");
    return digits(count) +
           QStringLiteral(" Schaltflächen kopiert. Klicken Sie mit der rechten Maustaste auf ein "
                          "Panel, um sie einzufügen.");
}

QString AppLocalizationsDe::saveSizeToSlotLabel(int width, int height) const
{
    // German puts the verb last, so a width of 800 and a height of 600 give "800×600 speichern
    // unter:".
    return digits(width) + QStringLiteral("×") + digits(height) + QStringLiteral(" speichern unter:");
}

QString AppLocalizationsDe::gradeScoreLabel(int score, int maximum) const
{
    // A score of 7 with a maximum of 10 gives "Punktzahl: 7 / 10"; the numbers are not checked
    // against each other.
    return QStringLiteral("Punktzahl: ") + digits(score) + QStringLiteral(" / ") + digits(maximum);
}

QString AppLocalizationsDe::gradedCountLabel(int graded, int total) const
{
    return QStringLiteral("Bewertet: ") + digits(graded) + QStringLiteral(" / ") + digits(total);
}

QString AppLocalizationsDe::quickActionSlotTitle(int number) const
{
    // The number is shown as passed, with no offset added, so 3 gives "Schnellaktion 3".
    return QStringLiteral("Schnellaktion ") + digits(number);
}

QString AppLocalizationsDe::updateVersionAvailable(const QString& version) const
{
    return QStringLiteral("Version ") + version + QStringLiteral(" ist verfügbar!");
}

QString AppLocalizationsDe::updateUpToDate(const QString& version) const
{
    // The "v" is part of the fixed text, so the caller passes the bare version; "2.1" gives
    // "(v2.1)".
    return QStringLiteral("Sie sind auf dem neuesten Stand! (v") + version + QStringLiteral(")");
}

QString AppLocalizationsDe::updateDownloadFailedWithStatus(int statusCode) const
{
    return QStringLiteral("Download fehlgeschlagen (Status ") + digits(statusCode) + QStringLiteral(")");
}

QString AppLocalizationsDe::versionLabel(const QString& version) const
{
    return QStringLiteral("Version ") + version;
}

QString AppLocalizationsDe::backupsRetentionCaption(int count) const
{
    // Only the number of recent backups kept is an argument; the 30 days and the one year are
    // fixed in the sentence.
    return QStringLiteral("Behält Ihre ") + digits(count) +
           QStringLiteral(
               " neuesten automatischen Sicherungen, dazu 30 Tage lang eine pro Tag und ein Jahr lang "
               "eine pro Monat. Manuelle Sicherungen werden nie gelöscht.");
}

QString AppLocalizationsDe::backupCreateFailed(const QString& error) const
{
    return QStringLiteral("Sicherung konnte nicht erstellt werden: ") + error;
}

QString AppLocalizationsDe::backupRestoreFailed(const QString& error) const
{
    return QStringLiteral("Sicherung konnte nicht wiederhergestellt werden: ") + error;
}

QString AppLocalizationsDe::panelImportedFrom(const QString& fileName) const
{
    return QStringLiteral("✓ Panel importiert aus ") + fileName;
}

QString AppLocalizationsDe::panelInvalidFile(const QString& fileName) const
{
    return QStringLiteral("✗ Ungültige Datei: ") + fileName +
           QStringLiteral(". Verwenden Sie .pnx-, .ipnx- oder .json-Dateien.");
}

QString AppLocalizationsDe::helpBodySimple(const QString& modeName) const
{
    // The mode name is inserted before "aus", and the text ends with whatever site::supportPage()
    // returns.
    return QStringLiteral("Willkommen bei Quillbeam!\n\nSo verwenden Sie Quillbeam:\n"
                          "1. Klicken Sie in Ihren Notizen an die Stelle, an der der Text stehen soll\n"
                          "2. Klicken Sie in Quillbeam auf eine Schaltfläche, um ihren Text dort einzugeben\n"
                          "3. Wechseln Sie mit den Reitern oben zwischen den Panels\n\n"
                          "Um alle Funktionen anzuzeigen, schalten Sie in den Einstellungen ") +
           modeName + QStringLiteral(" aus.\n\nWeitere Hilfe finden Sie unter ") + site::supportPage();
}

} // namespace qb

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace qb {

// One item of the update feed.
struct AppcastItem
{
    // The dotted version shown to the user.
    QString shortVersion;
    // The build number; "0" when the item gives none.
    QString version;
    // The installer's download address.
    QString url;
    // Plain text, or none.
    std::optional<QString> releaseNotes;

    bool operator==(const AppcastItem&) const = default;
};

// The first item of the feed marked for Windows that has a short version and an address, or none.
// The first such item decides even when a later one is newer. Every pattern is matched as text,
// case-sensitively, in time linear in the feed's length.
std::optional<AppcastItem> parseLatestWindowsItem(QStringView feed);

// The text of a release-notes section: tags removed, runs of white space made one space, the ends
// trimmed. Character references are left as they are.
QString plainReleaseNotes(QStringView text);

// Whether the feed's version and build are newer than the installed ones. The dotted parts are
// compared over the feed's parts only (a missing installed part is 0); when they are all equal the
// builds decide. A part that is not a whole number counts as 0; whole numbers of any length compare
// by value.
bool isNewerVersion(QStringView feedShortVersion, QStringView feedVersion, QStringView installedVersion,
                    QStringView installedBuild);

// The feed's body as text: in the character set the content type names; with none named, as UTF-8
// when the bytes are valid UTF-8 and as ISO-8859-1 otherwise. None when the named character set is
// unknown or the bytes do not decode in it.
std::optional<QString> decodeFeedBody(const QByteArray& body, const QByteArray& contentType);

} // namespace qb

#pragma once

#include <QString>

// Every address of the product's site, so that a move of the site is one edit.
namespace qb::site {

// The update feed: the settings' default feed address and the update library's.
inline constexpr char kUpdateFeedUrl[] = "https://quillbeam.app/appcast.xml";

inline QString rootPage()
{
    return QStringLiteral("https://quillbeam.app/");
}

inline QString supportPage()
{
    return QStringLiteral("https://quillbeam.app/support");
}

inline QString privacyPage()
{
    return QStringLiteral("https://quillbeam.app/privacy");
}

inline QString panelLibraryPage()
{
    return QStringLiteral("https://quillbeam.app/panels");
}

} // namespace qb::site

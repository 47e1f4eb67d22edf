#pragma once

#include <QString>

// Every address of the product's site, so that a move of the site is one edit.
namespace qb::site {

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

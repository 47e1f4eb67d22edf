#pragma once

namespace qb {

// The update feed, read by the update library and by the update section alike.
inline constexpr char kUpdateFeedUrl[] = "https://quillbeam.app/appcast.xml";
// The publisher under which the update library files its settings.
inline constexpr char16_t kUpdateCompanyName[] = u"Quillbeam";
inline constexpr char16_t kUpdateAppName[] = u"Quillbeam";

} // namespace qb

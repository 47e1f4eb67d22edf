#pragma once

#include "utils/site_links.h"

namespace qb {

using site::kUpdateFeedUrl;
// The publisher under which the update library files its settings.
inline constexpr char16_t kUpdateCompanyName[] = u"Quillbeam";
inline constexpr char16_t kUpdateAppName[] = u"Quillbeam";

} // namespace qb

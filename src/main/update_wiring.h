#pragma once

#include "updates/update_service.h"

namespace qb {

// The update service's collaborators in the running program: the feed address from the settings,
// the running version, the system's temporary folder, the platform's trust check and update
// library, and the panel store's save before an installer starts.
UpdateService::Collaborators applicationUpdateCollaborators();

} // namespace qb

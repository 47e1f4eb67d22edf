#pragma once

#include "utils/http_transport.h"

namespace qb {

// The transport over Qt Network: one access manager, owned by the transport, for all its requests.
std::unique_ptr<HttpTransport> makeQtHttpTransport();

} // namespace qb

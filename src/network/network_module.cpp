#include "network/qt_http_transport.h"

#include <QtGlobal>

// The module's one entry point, found by name when the program first needs the network.
extern "C" Q_DECL_EXPORT qb::HttpTransport* quillbeam_make_http_transport()
{
    return qb::makeQtHttpTransport().release();
}

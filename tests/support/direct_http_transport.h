#pragma once

#include "network/qt_http_transport.h"
#include "utils/http_client.h"

namespace qb::test {

// What the tests' main installs: the transport itself, without the module the program loads.
inline void installDirectHttpTransport()
{
    setHttpTransportFactory([](QString&) { return makeQtHttpTransport(); });
}

// A transport that cannot be had, as when the network module is missing, for one test.
class FailingHttpTransport
{
public:
    explicit FailingHttpTransport(const QString& reason)
    {
        setHttpTransportFactory([reason](QString& why) {
            why = reason;
            return std::unique_ptr<HttpTransport>();
        });
    }
    ~FailingHttpTransport() { installDirectHttpTransport(); }
    FailingHttpTransport(const FailingHttpTransport&) = delete;
    FailingHttpTransport& operator=(const FailingHttpTransport&) = delete;
};

} // namespace qb::test

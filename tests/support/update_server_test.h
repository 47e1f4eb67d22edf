#pragma once

#include "support/async_wait.h"
#include "support/tls_test_server.h"
#include "updates/update_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qb::test {

// A test of update checks against the loopback HTTPS server: the test certificate, the server,
// a temporary root for downloads and waits that pass only when the test says.
class UpdateServerTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // What reaches the server: the feed at /appcast.xml, installed version 1.4.3 (build 7),
    // downloads below the temporary root and TLS that trusts the test certificate alone.
    UpdateService::Collaborators serverCollaborators() const;

    HeldScheduler scheduler;
    TlsTestServer server;
    std::unique_ptr<QTemporaryDir> temp = std::make_unique<QTemporaryDir>();
};

} // namespace qb::test

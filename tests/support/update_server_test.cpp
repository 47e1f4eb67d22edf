/*
 * Checks before each test that the certificate, key, server and temporary folder are ready, and
 * builds collaborators that reach the server and trust only the test certificate.
 */
#include "support/update_server_test.h"

namespace qb::test {

void UpdateServerTest::SetUp()
{
    // A failed ASSERT here stops SetUp, and gtest then skips the test body.
    ASSERT_FALSE(TestCertificate::get().certificate.isNull()) << "openssl could not make a certificate";
    ASSERT_FALSE(TestCertificate::get().key.isNull()) << "the test key does not load";
    ASSERT_TRUE(server.isListening());
    ASSERT_TRUE(temp->isValid());
}

UpdateService::Collaborators UpdateServerTest::serverCollaborators() const
{
    UpdateService::Collaborators c;
    c.feedUrl = server.url(QStringLiteral("/appcast.xml"));
    c.installedVersion = QStringLiteral("1.4.3");
    c.installedBuild = QStringLiteral("7");
    c.temporaryRoot = temp->path();
    c.trustedRootsPem = {TestCertificate::get().certificate.toPem()};
    return c;
}

} // namespace qb::test

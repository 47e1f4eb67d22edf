// End-to-end tests run against a private X server with a window manager, which this main starts
// before the Qt application connects to it and stops afterwards.

#include "x_session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qb::test::XSession session;
    std::string error;
    if (!session.start(error)) {
        std::fprintf(stderr, "cannot start the X session: %s\n", error.c_str());
        return 1;
    }
    session.useForThisProcess();
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    session.stop();
    return rc;
}

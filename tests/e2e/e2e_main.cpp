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
    setenv("DISPLAY", session.displayName().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_SESSION_TYPE", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    // No input method between the keys and the text field.
    setenv("QT_IM_MODULE", "none", 1);
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    session.stop();
    return rc;
}

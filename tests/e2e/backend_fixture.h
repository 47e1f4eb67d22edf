#pragma once

#include "e2e_support.h"

#include "platform/x11/x11_injection_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qb::test {

// A fresh X11 backend and a text sink that holds the focus, for each test.
class BackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        backend = X11InjectionBackend::create(error);
        ASSERT_TRUE(backend) << error;
        sink = std::make_unique<Sink>();
        ASSERT_TRUE(sink->started());
        ASSERT_TRUE(sink->focus(display));
    }

    TestDisplay display;
    std::unique_ptr<X11InjectionBackend> backend;
    std::unique_ptr<Sink> sink;
};

} // namespace qb::test

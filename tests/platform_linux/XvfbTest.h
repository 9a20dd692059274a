#pragma once

// gtest comes before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "XvfbServer.h"
#include "platform/linux/X11Connection.h"

#include <memory>

namespace tb::test {

// A test suite on its own private Xvfb server; each test gets its own connection to it, and is
// skipped when Xvfb is not installed. Fixtures that extend SetUp() call this one first and
// return when the test was skipped or failed.
class XvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!server->isRunning()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        connection = X11Connection::open(server->display());
        ASSERT_NE(connection, nullptr);
    }

    [[nodiscard]] bool isReady() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline XvfbServer* server = nullptr;
    std::unique_ptr<X11Connection> connection;
};

}  // namespace tb::test

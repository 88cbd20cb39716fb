#pragma once
// A module's window placement test run again on an X server with openbox: the test program is
// started once more as a child that runs only the test named, with ORV_WINDOW_MANAGER_CHILD set.
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace modules::testing {

// True in the child run on the X server.
inline bool OnDesktopChild()
{
    return std::getenv("ORV_WINDOW_MANAGER_CHILD") != nullptr;
}

// Runs `test` in the child on an X server of its own (a desktop's screen unless `size` says
// otherwise), the X server's log in <output>/<module>-windows-xvfb.log: it passes. Skipped in the child itself, and
// where Xvfb or openbox is not installed.
inline void ExpectPassesOnDesktop(const std::string& module, const std::string& test, orvtest::DesktopSize size = {})
{
    if (OnDesktopChild())
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const auto child = orvtest::runOnDesktop(plat::testing::outputDir() + "/" + module + "-windows-xvfb.log",
                                             plat::programPath(), test, {"ORV_WINDOW_MANAGER_CHILD=1"}, size);
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
}

} // namespace modules::testing

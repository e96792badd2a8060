// A test whose wait runs out stops there: the steps behind it, each with a wait of its own, never run,
// so a fault brought back shows at once with its whole message instead of a time-out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

#include "link/link_test_support.h"

namespace {

// Run only by the test below, in a copy of this program: two waits for a state that never comes.
TEST(FailedWait, DISABLED_TwoWaitsForAStateThatNeverComes) {
    EXPECT_TRUE(linktest::waitUntil([] { return false; }, 10));
    std::puts("after the first wait");
    std::fflush(stdout);
    EXPECT_TRUE(linktest::waitUntil([] { return false; }, 10));
}

TEST(FailedWait, EndsTheTestAtTheFirstWaitThatRunsOut) {
    QProcess copy;
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=FailedWait.DISABLED_TwoWaitsForAStateThatNeverComes"});
    ASSERT_TRUE(copy.waitForFinished(4 * testsupport::kStateWaitLimitMs));
    const QString said = QString::fromLocal8Bit(copy.readAll());
    EXPECT_NE(copy.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said.count("gave up waiting"), 1) << said.toStdString();
    EXPECT_FALSE(said.contains("after the first wait")) << said.toStdString();
    EXPECT_TRUE(said.contains("failed_wait_test.cpp:15")) << "the failure names the wait's line\n" << said.toStdString();
}

}  // namespace

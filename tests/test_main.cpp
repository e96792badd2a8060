// Test entry: every test program runs with a real QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "test_support.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int peer = testsupport::playPeerRole();
    if (peer < 0) testsupport::gTestThread = std::this_thread::get_id();
    return peer >= 0 ? peer : RUN_ALL_TESTS();
}

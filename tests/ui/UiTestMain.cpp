#include <gtest/gtest.h>
#include <QApplication>

// The window tests draw real widgets, which needs a QApplication. They run offscreen unless a
// platform is named (QT_QPA_PLATFORM=xcb under a virtual X server, say), so listing and running
// them needs no display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

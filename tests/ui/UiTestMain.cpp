#include <QApplication>
#include <gtest/gtest.h>

// The window tests draw real widgets (offscreen), which needs a QApplication.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

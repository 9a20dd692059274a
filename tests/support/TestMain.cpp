#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run with a QCoreApplication so that Qt facilities that want one (file watching,
// the real scheduler's event loop, locale lookups) behave as they do in the programs.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

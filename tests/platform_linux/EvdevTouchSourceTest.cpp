/*
 * Checks that EvdevTouchSource, given only an empty regular file and a missing path, fails to
 * start. It must report exactly one status line through its callback, count no devices, and still
 * accept stop().
 */
#include "platform/linux/EvdevTouchSource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(EvdevTouchSourceTest, WithoutATouchpadStartFailsWithOneStatusLine) {
    QTemporaryDir folder;
    QFile notADevice(folder.filePath(QStringLiteral("event0")));
    ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly));
    notADevice.close();
    QStringList status;
    EvdevTouchSource source([&](const QString& line) { status << line; },
                            {folder.filePath(QStringLiteral("event0")), folder.filePath(QStringLiteral("missing"))});
    EXPECT_FALSE(source.start());
    EXPECT_EQ(status, QStringList{QStringLiteral("❌ No multitouch devices found")});
    EXPECT_EQ(source.deviceCount(), 0u);
    source.stop();
}

}  // namespace
}  // namespace tb

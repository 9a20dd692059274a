/*
 * Checks contact_frame_file::parse, which turns lines of "TIMESTAMP FRAME x,y,state ..." text into
 * ContactFrame values, or into an error that names the first bad line. The first test reads
 * well-formed text back field by field. The second runs a table of malformed inputs and compares
 * only the start of each error message.
 */
#include "input/ContactFrameFile.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(ContactFrameFileTest, ReadsFramesWithTheirContacts) {
    // The comment line and the blank line yield no frames, so three frames result. The second
    // frame's line has padding and a tab but no contacts, and the third line ends in CRLF.
    const auto frames = contact_frame_file::parse(
        "# comment\n"
        "\n"
        "1.5 7 0.25,0.75,4 0.5,0.5,1\n"
        "  1.5\t8  \n"
        "2 9 -0.1,1e-3,2\r\n");
    ASSERT_TRUE(frames) << frames.error().message.toStdString();
    ASSERT_EQ(frames.value().size(), 3u);
    const ContactFrame& first = frames.value()[0];
    EXPECT_EQ(first.timestamp, 1.5);
    EXPECT_EQ(first.frame, 7);
    ASSERT_EQ(first.touches.size(), 2u);
    EXPECT_EQ(first.touches[0].normalizedX, 0.25f);
    EXPECT_EQ(first.touches[0].normalizedY, 0.75f);
    EXPECT_EQ(first.touches[0].state, 4);
    EXPECT_EQ(first.touches[1].state, 1);
    // Each contact takes the frame number of its own line, and the second contact on the line gets
    // identifier 2.
    EXPECT_EQ(first.touches[1].identifier, 2);
    EXPECT_EQ(first.touches[1].frame, 7);
    EXPECT_TRUE(frames.value()[1].touches.empty());
    // The exponent form 1e-3 is accepted, and the leading minus in -0.1 is allowed for x.
    EXPECT_EQ(frames.value()[2].touches[0].normalizedY, 0.001f);
}

TEST(ContactFrameFileTest, ABadLineIsNamedWithItsNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1.0\n", "line 1: expected TIMESTAMP FRAME"},
        {"1.0 1\nabc 2\n", "line 2: bad timestamp \"abc\""},
        {"nan 2\n", "line 1: bad timestamp"},
        {"0 1\n1e10 2\n", "line 2: bad timestamp \"1e10\""},  // too far apart for the replay clock
        {"-5e9 1\n", "line 1: bad timestamp"},
        {"1.0 2.5\n", "line 1: bad frame number \"2.5\""},
        {"1.0 99999999999\n", "line 1: bad frame number"},
        {"# x\n1.0 1 0.5,0.5\n", "line 2: bad contact \"0.5,0.5\" (expected x,y,state)"},
        {"1.0 1 0.5,inf,4\n", "line 1: bad contact"},
        {"1.0 1 0.5,0.5,4,1\n", "line 1: bad contact"},
        {"1.0 1 1e39,0.5,4\n", "line 1: bad contact"},
        {"2.0 1\n1.0 2\n", "line 2: timestamp goes backwards"},
    };
    // Inputs fail for non-numbers, out-of-range numbers, wrong field counts and decreasing
    // timestamps, each reported with the 1-based number of the line, counting comment lines.
    for (const auto& c : cases) {
        const auto frames = contact_frame_file::parse(c.text);
        ASSERT_FALSE(frames) << c.text;
        // Only the prefix is checked, so for example the "nan" case may add the quoted token after
        // "bad timestamp".
        EXPECT_TRUE(frames.error().message.startsWith(QString::fromUtf8(c.error)))
            << c.text << " gave " << frames.error().message.toStdString();
    }
}

}  // namespace
}  // namespace tb

/*
 * Checks KeyCombination::parse over a table of recorded shortcut texts. Accepted texts must print
 * back in one canonical form, and refused ones must give an error on a single line. Also checks
 * the settings key built for a shortcut name.
 */
#include "platform/KeyCombination.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(KeyCombinationTest, ReadsRecordedTextAndWritesItCanonically) {
    const struct {
        const char* text;
        // Spaces around names and '+' are ignored, and "control"/"meta" read as Ctrl/Super.
        // Modifiers print in the order Shift, Ctrl, Alt, Super. A function key may stand alone,
        // but F36 is refused.
        const char* canonical;  // empty: refused
    } cases[] = {
        {"Ctrl+Alt+space", "Ctrl+Alt+space"},
        {" alt + shift + control + T ", "Shift+Ctrl+Alt+T"},
        {"meta+Right", "Super+Right"},
        {"F5", "F5"},
        {"Shift+F12", "Shift+F12"},
        {"Shift+a", ""},  // no Ctrl, Alt or Super: a typing key
        {"a", ""},
        {"F36", ""},
        {"Hyper+Left", ""},
        {"Ctrl+", ""},
        {"Ctrl+Alt+é", ""},
        {"Ctrl+Alt+a b", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = KeyCombination::parse(QString::fromUtf8(c.text));
        // An empty canonical string marks a case that must be refused.
        if (*c.canonical == '\0') {
            ASSERT_FALSE(parsed) << c.text;
            EXPECT_FALSE(parsed.error().message.contains(QLatin1Char('\n')));
        } else {
            ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message.toStdString();
            EXPECT_EQ(parsed.value().toString(), QString::fromUtf8(c.canonical));
        }
    }
    // A newline inside the text must not reach the one-line error message.
    const auto broken = KeyCombination::parse(QStringLiteral("Ctrl+Al\nt+x"));
    ASSERT_FALSE(broken);
    EXPECT_FALSE(broken.error().message.contains(QLatin1Char('\n')));
    // The settings key is the shortcut name with "shortcuts." in front.
    EXPECT_EQ(shortcutDefaultsKey(QStringLiteral("nextPage")), QStringLiteral("shortcuts.nextPage"));
}

}  // namespace
}  // namespace tb

/*
 * Tests DesktopExec::expand, which splits a desktop entry's Exec line into an argument vector and
 * fills field codes from a context. Double quotes and backslash escapes are resolved, while shell
 * syntax stays literal text. File and URL codes drop out and malformed lines fail with a reason.
 */
#include "platform/DesktopExec.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

// The context holds the name, the icon and the entry's path, in that order. They feed %c, %i and
// %k in the cases below.
const DesktopExec::Context kContext{QStringLiteral("Text Editor"), QStringLiteral("accessories-text-editor"),
                                    QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop")};

TEST(DesktopExecTest, ExpandsToTheArgumentVectorWithoutAShell) {
    struct Case {
        const char* exec;
        QStringList arguments;
    };
    // %U, %u and %F vanish, and %i becomes two arguments, "--icon" and the icon name. %% gives one
    // "%", and %d %D %n %N %v %m vanish. "--file=%f" keeps its prefix with nothing after it. A
    // quoted "%U" stays literal text.
    const std::vector<Case> cases = {
        {"gnome-text-editor %U", {"gnome-text-editor"}},
        {"firefox-esr %u --new-window", {"firefox-esr", "--new-window"}},
        {"  app\t-x   %F  ", {"app", "-x"}},
        {R"("/opt/My App/bin/app" --flag)", {"/opt/My App/bin/app", "--flag"}},
        {R"(sh -c "echo \"\$HOME\" \`id\` \\ done")", {"sh", "-c", R"(echo "$HOME" `id` \ done)"}},
        {"app %i", {"app", "--icon", "accessories-text-editor"}},
        {"app --title=%c --from %k", {"app", "--title=Text Editor", "--from",
                                     "/usr/share/applications/org.gnome.TextEditor.desktop"}},
        {"app 100%% %d %D %n %N %v %m", {"app", "100%"}},
        {"app --file=%f", {"app", "--file="}},
        // Shell syntax is plain text here: nothing interprets it.
        {"app; rm -rf ~ | cat $HOME", {"app;", "rm", "-rf", "~", "|", "cat", "$HOME"}},
        {R"(app "%U")", {"app", "%U"}},
    };
    for (const Case& c : cases) {
        const auto expanded = DesktopExec::expand(QString::fromUtf8(c.exec), kContext);
        ASSERT_TRUE(expanded) << c.exec << ": " << qPrintable(expanded.error().message);
        EXPECT_EQ(expanded.value(), c.arguments) << c.exec;
    }
    // Without an icon, %i vanishes.
    EXPECT_EQ(DesktopExec::expand(QStringLiteral("app %i"), {}).value(), QStringList{QStringLiteral("app")});
}

// %i must stand as a whole argument, and a quote may only open or end a whole argument. An
// argument of "" leaves no program to run.
TEST(DesktopExecTest, RefusesMalformedLinesWithAReason) {
    struct Case {
        const char* exec;
        const char* reason;
    };
    for (const Case& c : {
             Case{"", "names no program"},
             Case{"   %U ", "names no program"},
             Case{R"("" --x)", "names no program"},
             Case{R"(app "unterminated)", "unterminated quote"},
             Case{R"(app "a"b)", "right after a closing quote"},
             Case{R"(app a"b")", "quote inside an argument"},
             Case{"app %z", "unknown field code %z"},
             Case{"app 50%", "lone %"},
             Case{"app --icon=%i", "%i inside an argument"},
         }) {
        const auto expanded = DesktopExec::expand(QString::fromUtf8(c.exec), kContext);
        ASSERT_FALSE(expanded) << c.exec;
        EXPECT_TRUE(expanded.error().message.contains(QString::fromUtf8(c.reason)))
            << c.exec << " -> " << qPrintable(expanded.error().message);
    }
}

}  // namespace
}  // namespace tb

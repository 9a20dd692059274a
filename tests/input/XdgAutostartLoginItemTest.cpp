/*
 * Tests XdgAutostartLoginItem against private XDG folders made in a temporary directory. They
 * check the user's autostart entry as it is enabled, disabled and hidden, both for entries the
 * item wrote and for system or user entries it did not. They also check how the login argument is
 * recognised and how execLine() quotes program paths. Each test points XDG_CONFIG_HOME and
 * XDG_CONFIG_DIRS into its own root and restores them afterwards, so no real entry is read or
 * written.
 */
#include "platform/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tb {
namespace {

QString readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void write(const QString& path, const QString& text) {
    // The autostart folders do not yet exist inside a fresh temporary root, so the parent
    // directories are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A private XDG config home and system config folder for each test.
class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The outer values are saved so that TearDown can put them back after the test.
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        savedConfigDirs_ = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/home")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root.path() + QStringLiteral("/etc")).toUtf8());
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        qputenv("XDG_CONFIG_DIRS", savedConfigDirs_);
    }
    // The system-wide autostart entry, found through XDG_CONFIG_DIRS.
    QString systemEntry() const { return root.path() + QStringLiteral("/etc/autostart/tilebloom.desktop"); }

    QTemporaryDir root;
    // The path contains a space, which exercises quoting. The arguments lack --login, so this
    // instance was not launched at login.
    XdgAutostartLoginItem item{QStringLiteral("/opt/tile bloom/bin/tilebloom"), {QStringLiteral("tilebloom")}};

private:
    QByteArray savedConfigHome_;
    QByteArray savedConfigDirs_;
};

TEST_F(XdgAutostartLoginItemTest, EnablingWritesAnEntryThatStartsTheProgramAsALoginItem) {
    // A fresh root holds no entry, so the item starts disabled.
    EXPECT_FALSE(item.isEnabled());
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
    const QString entry = readAll(XdgAutostartLoginItem::userEntryPath());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The path is quoted because of its space, and --login is appended so that a start at login
    // can be recognised.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/tile bloom/bin/tilebloom\" --login\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));

    // Disabling removes our own entry.
    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    // An entry the item wrote itself is removed rather than hidden.
    EXPECT_FALSE(QFile::exists(XdgAutostartLoginItem::userEntryPath()));
}

TEST_F(XdgAutostartLoginItemTest, DisablingHidesEntriesThatAreNotOurs) {
    // A system-wide entry: disabling writes a hiding entry for this user.
    write(systemEntry(), QStringLiteral("[Desktop Entry]\nType=Application\nExec=tilebloom --login\n"));
    // A system entry alone is enough for the item to count as enabled.
    EXPECT_TRUE(item.isEnabled());
    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    // The system file stays as it is, and a user entry with Hidden=true shadows it.
    EXPECT_TRUE(readAll(XdgAutostartLoginItem::userEntryPath()).contains(QStringLiteral("Hidden=true")));
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());

    // An entry the user wrote: kept, with Hidden=true in its main group only.
    QFile::remove(systemEntry());
    write(XdgAutostartLoginItem::userEntryPath(),
          QStringLiteral("[Desktop Entry]\nExec=tilebloom --login\nHidden=false\nComment=mine\n"
                         "[Desktop Action x]\nHidden=false\n"));
    EXPECT_TRUE(item.isEnabled());
    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    // Hidden=false is rewritten in place within [Desktop Entry]. Every other line, including the
    // action group's Hidden=false, is kept byte for byte.
    EXPECT_EQ(readAll(XdgAutostartLoginItem::userEntryPath()),
              QStringLiteral("[Desktop Entry]\nExec=tilebloom --login\nHidden=true\nComment=mine\n"
                             "[Desktop Action x]\nHidden=false\n"));
}

TEST_F(XdgAutostartLoginItemTest, AnEntrySwitchedOffByTheDesktopCountsAsDisabled) {
    write(XdgAutostartLoginItem::userEntryPath(),
          QStringLiteral("[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n"));
    // The desktop-specific switch set to false overrides an entry that otherwise exists.
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, LaunchedAtLoginFollowsTheLoginArgument) {
    EXPECT_FALSE(item.wasLaunchedAtLogin());
    XdgAutostartLoginItem atLogin(QStringLiteral("/usr/bin/tilebloom"),
                                  {QStringLiteral("tilebloom"), QStringLiteral("--login")});
    // Only the argument list decides this, not the program path.
    EXPECT_TRUE(atLogin.wasLaunchedAtLogin());
}

TEST(XdgAutostartExecTest, PathsAreQuotedSoTheyStayOneArgument) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/tilebloom", "/usr/bin/tilebloom --login"},
        {"/opt/a b/tilebloom", "\"/opt/a b/tilebloom\" --login"},
        {"/opt/$HOME/`x`", "\"/opt/\\\\$HOME/\\\\`x\\\\`\" --login"},
        {"/opt/100%/t", "\"/opt/100%%/t\" --login"},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\" --login"},
        {"/opt/a\nb", ""},
        {"", ""},
    };
    // A plain path stays unquoted. Inside quotes, $, backtick and the double quote each gain two
    // backslashes in the output, written as four in these literals, and % is doubled. A path with
    // a newline, or an empty path, yields an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::execLine(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
    }
}

}  // namespace
}  // namespace tb

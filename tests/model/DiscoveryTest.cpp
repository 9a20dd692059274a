/*
 * Tests application discovery: BundleScanner reads application bundles with their Info.plist and
 * localized strings, and DesktopEntrySource reads desktop entry files through DesktopEntryParser.
 * Each found app carries a Bookmark that must resolve back to its url. Most cases read a fixed
 * fixture tree; others build files in a temporary folder to control modification times, unreadable
 * content and file names Qt cannot spell. The names helper turns a scan into a bundleID-to-name
 * map, checking as it goes that no id repeats and every bookmark resolves.
 */
#include "model/BundleScanner.h"
#include "model/InfoPlist.h"
#include "model/LocalizedStrings.h"
#include "platform/Bookmark.h"
#include "platform/DesktopEntryParser.h"
#include "platform/DesktopEntrySource.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

using namespace tb;

namespace {

const QString kFixtures = QStringLiteral(TILEBLOOM_TEST_FIXTURES "/model/");

// bundleID -> name, so one comparison checks a whole scan.
std::map<std::string, std::string> names(const std::vector<DiscoveredApp>& apps) {
    std::map<std::string, std::string> result;
    for (const DiscoveredApp& app : apps) {
        // emplace leaves the map unchanged and returns false in second when the id is already
        // there, which is how a duplicate shows up.
        EXPECT_TRUE(result.emplace(app.bundleID.toStdString(), app.name.toStdString()).second)
            << "listed twice: " << app.bundleID.toStdString();
        EXPECT_EQ(Bookmark::resolve(app.bookmark), app.url);
    }
    return result;
}

// Returns null when no app has the id; otherwise the pointer points into apps and lives only as
// long as that vector.
const DiscoveredApp* find(const std::vector<DiscoveredApp>& apps, const QString& bundleID) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const DiscoveredApp& a) { return a.bundleID == bundleID; });
    return it == apps.end() ? nullptr : &*it;
}

// Writes the smallest Info.plist the tests need, with only an identifier and a name; arg inserts
// the values unescaped, so they must contain no XML markup. A failed ASSERT ends only this helper,
// not the calling test.
void writeBundle(const QString& path, const QString& bundleID, const QString& name) {
    ASSERT_TRUE(QDir().mkpath(path + "/Contents"));
    QFile file(path + "/Contents/Info.plist");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                              "<key>CFBundleIdentifier</key><string>%1</string>"
                              "<key>CFBundleName</key><string>%2</string></dict></plist>")
                   .arg(bundleID, name)
                   .toUtf8());
}

// Sets access and modification time to the same whole second; flag 0 follows a symbolic link to
// its target.
void setModified(const QString& path, qint64 secondsSinceEpoch) {
    const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

// The second folder does not exist: it adds nothing and does not stop the scan of the first.
TEST(BundleScanner, FindsApplicationBundlesByTheRules) {
    const auto apps = BundleScanner({kFixtures + "bundles", "/nonexistent/Applications"}).scanApplications();
    EXPECT_EQ(names(apps), (std::map<std::string, std::string>{
                               {"org.example.alpha", "Alpha Display"},  // CFBundleDisplayName first
                               {"org.example.beta", "Beta"},            // binary plist, ".APP", in a sub-folder
                               {"org.example.gamma", "Gamma"},          // no names: the file name
                               {"org.example.outer", "Outer"},          // but not the bundle inside it
                           }));
    const DiscoveredApp* alpha = find(apps, "org.example.alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->url, QDir::cleanPath(kFixtures + "bundles/Alpha.app"));
}

TEST(BundleScanner, TheNewestCopyWinsAndTheFirstOnATie) {
    QTemporaryDir dir;
    const QString system = dir.filePath("Applications");
    const QString user = dir.filePath("home/Applications");
    writeBundle(system + "/Old.app", "org.example.app", "System copy");
    writeBundle(user + "/New.app", "org.example.app", "User copy");
    writeBundle(system + "/Tie.app", "org.example.tie", "First");
    writeBundle(user + "/Tie.app", "org.example.tie", "Second");
    // Old is older than New, so the user copy of org.example.app wins although its folder is
    // listed second; both Tie copies share one time, so folder order decides.
    setModified(system + "/Old.app", 1'000'000);
    setModified(user + "/New.app", 2'000'000);
    setModified(system + "/Tie.app", 3'000'000);
    setModified(user + "/Tie.app", 3'000'000);

    const auto apps = BundleScanner({system, user}).scanApplications();
    EXPECT_EQ(names(apps),
              (std::map<std::string, std::string>{{"org.example.app", "User copy"}, {"org.example.tie", "First"}}));
    // The date is the modification time in seconds minus a fixed offset, as a double: 2,000,000 −
    // 978,307,200 gives −976,307,200.
    EXPECT_EQ(find(apps, "org.example.app")->modificationDate, 2'000'000 - 978'307'200.0);
    // The same holds with the folders the other way round.
    EXPECT_EQ(names(BundleScanner({user, system}).scanApplications())["org.example.tie"], "Second");
}

TEST(BundleScanner, NamesComeFromTheBestLocalization) {
    // Each case pairs a preference list with the expected name; a region such as de-AT can settle
    // on its base language, and a list matching no folder, even an empty one, gives the
    // development region's name.
    const std::pair<QStringList, const char*> cases[] = {
        {{"de-AT", "en"}, "Lokalisiert"},    // display name from de.lproj (UTF-16 text)
        {{"en-GB"}, "Localized (English)"},  // only the name is localized in en.lproj
        {{"it", "pt"}, "Localisé"},          // the development region (binary strings file)
        {{}, "Localisé"},
    };
    for (const auto& [languages, name] : cases) {
        const auto apps = BundleScanner({kFixtures + "bundles-localized"}, languages).scanApplications();
        ASSERT_EQ(apps.size(), 1u);
        EXPECT_EQ(apps[0].name.toStdString(), name) << languages.join(',').toStdString();
    }
}

TEST(LocalizedStrings, ReadsTheTextForm) {
    const QStringList keys{"A", "B"};
    // Covers block and line comments, escaped quotes, a \U escape, \n, an unquoted key and value,
    // and a key C that is dropped because only A and B were asked for.
    const auto good =
        LocalizedStrings::read("/* c */ \"A\" = \"x \\\"y\\\" \\U00e9\\n\";\n// c\nB=plain;\"C\"=\"z\";", keys);
    ASSERT_TRUE(good) << good.error().message.toStdString();
    EXPECT_EQ(good.value().value("A"), QString("x \"y\" \u00e9\n"));
    EXPECT_EQ(good.value().value("B"), "plain");
    EXPECT_FALSE(good.value().contains("C"));
    EXPECT_TRUE(LocalizedStrings::read("", keys).value().isEmpty());

    // In order: no equals sign, no closing semicolon, an unterminated string, an unterminated
    // comment, a \U escape with too few digits, no key, and no value.
    const char* const bad[] = {"\"A\" \"x\";",       "\"A\" = \"x\"", "\"A\" = \"x", "/* open",
                               "\"A\" = \"\\U12\";", "= \"x\";",      "\"A\" = ;"};
    for (const char* text : bad) {
        const auto result = LocalizedStrings::read(text, keys);
        EXPECT_FALSE(result.ok()) << text;
    }
}

TEST(InfoPlist, RejectsWhatIsNotADictionary) {
    // Empty input, plain text, a binary plist header with nothing after it and a plist whose root
    // is an array are all refused; only a root dictionary is read.
    const std::pair<QByteArray, bool> cases[] = {
        {"", false},
        {"garbage", false},
        {"bplist00", false},
        {R"(<?xml version="1.0"?><plist><array><string>x</string></array></plist>)", false},
        {R"(<?xml version="1.0"?><plist><dict><key>A</key><string>b</string><key>N</key><integer>1</integer></dict></plist>)",
         true},
    };
    for (const auto& [bytes, accepted] : cases)
        EXPECT_EQ(InfoPlist::readStrings(bytes, {"A"}).ok(), accepted) << bytes.toStdString();
    // Only requested keys with string values are kept: N holds an integer and missing is absent,
    // leaving A alone.
    const auto strings = InfoPlist::readStrings(cases[4].first, {"A", "N", "missing"}).value();
    EXPECT_EQ(strings.size(), 1);  // N is not a string
    EXPECT_EQ(strings.value("A"), "b");
}

TEST(DesktopEntryParser, PicksTheBestNameForTheLocale) {
    const QByteArray entry =
        "[Desktop Entry]\nType=Application\nName=Plain\nName[sr]=sr\nName[sr@latin]=sr@latin\n"
        "Name[sr_YU]=sr_YU\nName[sr_YU@latin]=sr_YU@latin\nName[de]=de\n";
    // The codeset after the dot is ignored; sr_CS@latin has neither an exact key nor an sr_CS key
    // and lands on sr@latin, sr_CS.UTF-8 lands on sr, and fr_FR, C and an empty locale fall back
    // to the unlocalized Name.
    const std::pair<const char*, const char*> cases[] = {
        {"sr_YU.UTF-8@latin", "sr_YU@latin"},
        {"sr_YU", "sr_YU"},
        {"sr_CS@latin", "sr@latin"},
        {"sr_CS.UTF-8", "sr"},
        {"de_AT.UTF-8", "de"},
        {"fr_FR.UTF-8", "Plain"},
        {"C", "Plain"},
        {"", "Plain"},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(DesktopEntryParser::parse(entry, locale).value().name.toStdString(), expected) << locale;
}

TEST(DesktopEntryParser, ReadsOnlyTheDesktopEntryGroupAndUnescapes) {
    const auto entry = DesktopEntryParser::parse(
        "# comment\n[Desktop Entry]\r\nType = Application\n"
        "Name=A\\sB\\\\C\\tD\nOnlyShowIn=GNOME;KDE;\nNotShowIn=X\\;Y;Z\n"
        "NoDisplay=true\nHidden=false\n[Desktop Action x]\nName=Other\n",
        "C");
    ASSERT_TRUE(entry) << entry.error().message.toStdString();
    EXPECT_EQ(entry.value().type, "Application");
    EXPECT_EQ(entry.value().name, "A B\\C\tD");
    EXPECT_EQ(entry.value().onlyShowIn, QStringList({"GNOME", "KDE"}));
    EXPECT_EQ(entry.value().notShowIn, QStringList({"X;Y", "Z"}));
    EXPECT_TRUE(entry.value().noDisplay);
    EXPECT_FALSE(entry.value().hidden);

    // Refused: no group header, an unclosed header, no Type, a line without an equals sign, and
    // the Desktop Entry group given twice.
    const char* const bad[] = {"Type=Application\nName=x\n", "[Desktop Entry\nType=Application\n",
                               "[Desktop Entry]\nName=x\n", "[Desktop Entry]\nType=Application\njust text\n",
                               "[Desktop Entry]\nType=Application\n[Desktop Entry]\nType=Application\n"};
    for (const char* text : bad) EXPECT_FALSE(DesktopEntryParser::parse(text, "C").ok()) << text;
}

TEST(DesktopEntrySource, ListsVisibleApplicationsWithIdsFromTheirPaths) {
    DesktopEntrySource::Options options;
    options.applicationFolders = {kFixtures + "desktop/home/applications", kFixtures + "desktop/system/applications",
                                  "/nonexistent/applications"};
    options.locale = "de_DE.UTF-8";
    // The visible set depends on these desktop names: switching to KDE below changes which entries
    // appear.
    options.currentDesktops = {"ubuntu", "GNOME"};
    options.executablePath = {"relative/bin", "/bin", "/usr/bin"};
    const auto apps = DesktopEntrySource(options).scanApplications();
    EXPECT_EQ(names(apps), (std::map<std::string, std::string>{
                               {"org.gnome.Nautilus", "Files (home copy)"},  // the earlier folder wins
                               {"firefox-esr", "Firefox (de_DE)"},
                               {"escaped", "Tab\there and\\back"},
                           }));
    EXPECT_EQ(find(apps, "firefox-esr")->url,
              QDir::cleanPath(kFixtures + "desktop/system/applications/firefox-esr.desktop"));

    // In KDE the entry in the "kde" sub-folder appears under the id "kde-konsole", and the entry
    // hidden from GNOME shows up.
    options.currentDesktops = {"KDE"};
    const auto kde = names(DesktopEntrySource(options).scanApplications());
    EXPECT_EQ(kde.count("kde-konsole"), 1u);
    EXPECT_EQ(kde.count("not-in-gnome"), 1u);
    EXPECT_EQ(kde.count("masked"), 0u);  // hidden in the earlier folder hides the later copy
}

TEST(Bookmark, ResolvesOnlyItsOwnBytes) {
    EXPECT_EQ(Bookmark::resolve(Bookmark::make("/usr/share/applications/x.desktop")),
              QString("/usr/share/applications/x.desktop"));
    EXPECT_TRUE(Bookmark::make("relative/path").isEmpty());
    // Empty bytes, bytes of another format, the right prefix with no path and the prefix with a
    // relative path all resolve to nothing.
    for (const QByteArray& foreign : {QByteArray(), QByteArray("book\x00\x01", 6), QByteArray("tilebloom-bookmark-1:"),
                                      QByteArray("tilebloom-bookmark-1:relative")})
        EXPECT_FALSE(Bookmark::resolve(foreign).has_value());
}

TEST(DesktopEntrySource, ReportsEntriesThatAreThereButCannotBeRead) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/applications";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray good = "[Desktop Entry]\nType=Application\nName=Good\n";
    // One readable file, one with a line the parser refuses, one readable but named with a byte
    // that is not UTF-8, and one marked Hidden, which is left out without being reported.
    const std::pair<QByteArray, QByteArray> files[] = {
        {"good.desktop", good},
        {"broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\nthis line has no equals sign\n"},
        {"latin1-caf\xe9.desktop", good},
        {"hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n"},
    };
    for (const auto& [name, bytes] : files) {
        QFile file(folder + '/' + QString::fromUtf8(name));
        // A name that is not valid UTF-8 changes on the way through QString, so Qt would create
        // the file under a different name.
        if (QString::fromUtf8(name).toUtf8() != name) {
            // Qt cannot spell this name: write it with the raw bytes.
            const QByteArray path = QFile::encodeName(folder) + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
            ::close(fd);
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A link whose target is gone is an entry that is gone.
    ASSERT_TRUE(QFile::link(dir.path() + "/removed.desktop", folder + "/dangling.desktop"));

    DesktopEntrySource::Options options;
    options.applicationFolders = {folder};
    // scan, unlike scanApplications, also returns entries it found but could not read, each with a
    // path and a reason.
    const ApplicationScan scan = DesktopEntrySource(options).scan();
    EXPECT_EQ(names(scan.apps), (std::map<std::string, std::string>{{"good", "Good"}}));
    std::map<std::string, std::string> unreadable;
    for (const UnreadableApp& app : scan.unreadable) {
        unreadable[app.bundleID.toStdString()] = app.reason.toStdString();
        EXPECT_TRUE(app.path.startsWith(folder + '/')) << app.path.toStdString();
    }
    // Only the broken file and the misnamed file are reported; the hidden entry and the dangling
    // link appear in neither list.
    EXPECT_EQ(unreadable, (std::map<std::string, std::string>{
                              {"broken", "A line is not a key=value pair: this line has no equals sign"},
                              {"latin1-caf\xef\xbf\xbd", "the file name is not valid UTF-8"},
                          }));
}

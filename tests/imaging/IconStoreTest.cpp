/*
 * Checks icon theme lookup, the IconStore that renders icons at an exact square size and keeps
 * them in memory, and IconDiskCache, which keeps renderings for later runs. IconWorld lays out
 * themes in a temporary folder and fills them with solid-colour squares, so the rendered pixels
 * tell which file a lookup chose. Store tests render synchronously with iconNow, ask the memory
 * cache with icon, which starts a load on a miss, and queue loads with warm. They then call
 * waitForLoads and pump the event loop so every iconReady signal has been delivered before the
 * checks.
 */
#include "imaging/IconDiskCache.h"
#include "imaging/IconStore.h"
#include "imaging/IconTheme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <functional>

namespace tb {
namespace {

// Pumps the event loop until `done` holds or five seconds pass.
bool waitUntil(const std::function<bool()>& done) {
    // Each pass processes events for at most 20 ms, so the deadline is checked often and a test
    // that never gets its signal fails after five seconds instead of hanging.
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QColor centreColour(const QImage& image) {
    // Uses integer halves: a 64-pixel image gives the pixel at 32, 32.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A small world of icon themes on disk. Every icon is a solid square whose colour says which
// file it came from, so a test can tell which file a lookup chose by the rendered pixels.
class IconWorld {
public:
    // Mosswood's 24x24 folder has no Type line, so the icon theme standard's default Threshold
    // type applies, with a threshold of 4. Its scalable folder serves sizes 100 to 200.
    IconWorld() {
        // "Mosswood" (the desktop's theme) inherits "Basalt", which inherits "Mosswood" back:
        // lookups must still end.
        writeTheme(user(), "Mosswood", "Basalt",
                   {{"48x48/apps", "Size=48\nType=Fixed"},
                    {"32x32/apps", "Size=32\nType=Fixed"},
                    {"128x128/apps", "Size=128\nType=Fixed"},
                    {"scalable/apps", "Size=64\nMinSize=100\nMaxSize=200\nType=Scalable"},
                    {"24x24/apps", "Size=24\nThreshold=4"}});
        // Basalt and hicolor live in the system folder and Mosswood in the user folder; hicolor
        // has no Inherits line.
        writeTheme(system(), "Basalt", "Mosswood", {{"64x64/apps", "Size=64\nType=Fixed"}});
        writeTheme(system(), "hicolor", "", {{"48x48/apps", "Size=48\nType=Threshold"}});
    }

    QString user() const { return root_.path() + "/user-icons"; }
    QString system() const { return root_.path() + "/system-icons"; }
    QString pixmaps() const { return root_.path() + "/pixmaps"; }
    QString path(const QString& relative) const { return root_.path() + "/" + relative; }
    // Lookups search these folders in this order; the last holds unthemed files, which are found
    // only after hicolor.
    QStringList searchPaths() const { return {user(), system(), pixmaps()}; }

    // A solid square icon file of this colour.
    QString addPng(const QString& file, QColor colour, QSize size = {16, 16}) const {
        // Parent folders are created first. The format is forced to PNG, so a name such as
        // oldtimer.xpm still holds PNG data.
        QDir().mkpath(QFileInfo(file).path());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }
    QString addFile(const QString& file, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(file).path());
        // Opening write-only truncates, so the call replaces a file's whole content; the damage
        // tests rely on this to shorten a cache entry.
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

private:
    void writeTheme(const QString& base, const QString& name, const QString& inherits,
                    const QList<std::pair<QString, QString>>& directories) {
        QString text = "[Icon Theme]\nName=" + name + "\n";
        if (!inherits.isEmpty())
            text += "Inherits=" + inherits + "\n";
        QStringList names;
        for (const auto& directory : directories) names << directory.first;
        // The directory list ends with a trailing comma, and each folder gets its own section
        // holding the given keys.
        text += "Directories=" + names.join(',') + ",\n\n";
        for (const auto& directory : directories) text += "[" + directory.first + "]\n" + directory.second + "\n\n";
        addFile(base + "/" + name + "/index.theme", text.toUtf8());
    }

    // Removed with everything in it when the world is destroyed.
    QTemporaryDir root_;
};

TEST(IconThemeTest, FindsTheFileTheLookupRulesChoose) {
    IconWorld world;
    const QString moss = world.user() + "/Mosswood/";
    world.addPng(moss + "48x48/apps/quillpad.png", Qt::red);
    world.addPng(moss + "32x32/apps/quillpad.png", Qt::green);
    world.addPng(moss + "128x128/apps/ferrymail.png", Qt::blue);
    world.addPng(moss + "32x32/apps/ferrymail.png", Qt::cyan);
    world.addPng(moss + "scalable/apps/ferrymail.png", Qt::magenta);
    world.addPng(moss + "24x24/apps/tallyho.png", Qt::yellow);
    world.addPng(moss + "128x128/apps/wideview.png", Qt::red);
    world.addPng(moss + "32x32/apps/wideview.png", Qt::green);
    world.addPng(world.system() + "/Basalt/64x64/apps/orchard.png", Qt::darkRed);
    world.addPng(world.system() + "/hicolor/48x48/apps/orchard.png", Qt::darkGreen);
    world.addPng(world.system() + "/hicolor/48x48/apps/lantern.png", Qt::darkBlue);
    world.addPng(world.pixmaps() + "/oldtimer.xpm", Qt::gray);
    world.addPng(world.pixmaps() + "/lantern.png", Qt::white);
    // The theme starts at Mosswood and searches the user, system and pixmaps folders.
    IconTheme theme("Mosswood", world.searchPaths());

    struct Case {
        const char* name;
        int size;
        QString expected;  // empty: not found
    };
    const QList<Case> cases = {
        {"quillpad", 48, moss + "48x48/apps/quillpad.png"},                   // exact Fixed size
        {"quillpad", 32, moss + "32x32/apps/quillpad.png"},                   // exact, another folder
        {"quillpad", 36, moss + "32x32/apps/quillpad.png"},                   // closest: 32 (4) beats 48 (12)
        {"quillpad.png", 48, moss + "48x48/apps/quillpad.png"},               // extension ignored
        {"ferrymail", 150, moss + "scalable/apps/ferrymail.png"},             // inside MinSize..MaxSize
        {"ferrymail", 96, moss + "scalable/apps/ferrymail.png"},              // 4 below MinSize beats 128 (32)
        {"tallyho", 27, moss + "24x24/apps/tallyho.png"},                     // within the threshold
        {"wideview", 80, moss + "128x128/apps/wideview.png"},                 // 48 either way: the larger one
        {"orchard", 48, world.system() + "/Basalt/64x64/apps/orchard.png"},   // the parent before hicolor
        {"lantern", 48, world.system() + "/hicolor/48x48/apps/lantern.png"},  // hicolor before pixmaps
        {"oldtimer", 48, world.pixmaps() + "/oldtimer.xpm"},                  // unthemed fallback
        {"nothing-here", 48, {}},
        {"apps/quillpad", 48, {}},  // a relative path is no name
        {"../Mosswood/48x48/apps/quillpad", 48, {}},
        {"", 48, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.size));
        const std::optional<QString> found = theme.find(c.name, c.size);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(found.has_value()) << found.value_or("").toStdString();
        } else {
            ASSERT_TRUE(found.has_value());
            // Both paths are normalised, so differences in separators or dot segments between the
            // found and expected paths do not count.
            EXPECT_EQ(QDir::cleanPath(*found).toStdString(), QDir::cleanPath(c.expected).toStdString());
        }
    }
    // The cycle between the two themes is followed once, and hicolor ends the chain.
    EXPECT_EQ(theme.themeChain(), QStringList({"Mosswood", "Basalt", "hicolor"}));
}

TEST(IconThemeTest, AMissingOrUnreadableThemeFallsBackToHicolor) {
    IconWorld world;
    world.addPng(world.system() + "/hicolor/48x48/apps/lantern.png", Qt::darkBlue);
    // A theme whose index is a FIFO nobody writes to: reading it must not block.
    QDir().mkpath(world.user() + "/Stalled");
    // A FIFO with no writer blocks whoever opens it for reading, so this test hangs unless the
    // theme reader avoids that.
    ASSERT_EQ(mkfifo(QFile::encodeName(world.user() + "/Stalled/index.theme").constData(), 0600), 0);
    for (const QString& name : {QString("Nowhere"), QString("Stalled")}) {
        IconTheme theme(name, world.searchPaths());
        // Lantern exists only at 48 in hicolor, and a 64 request still finds it there for both the
        // missing and the unreadable theme.
        EXPECT_EQ(theme.find("lantern", 64).value_or("").toStdString(),
                  (world.system() + "/hicolor/48x48/apps/lantern.png").toStdString());
        EXPECT_FALSE(theme.themeChain().contains("Nowhere"));
    }
}

TEST(IconThemeTest, HicolorWithoutAnIndexStillHoldsApplicationIcons) {
    QTemporaryDir root;
    IconWorld world;  // only for its file helpers
    const QString svg = world.addFile(root.path() + "/hicolor/scalable/apps/lantern.svg", "<svg/>");
    const QString png = world.addPng(root.path() + "/hicolor/48x48/apps/orchard.png", Qt::red);
    // With an empty theme name and a root that has no index.theme, the scalable SVG answers a 96
    // request and the 48 PNG answers a 48 request.
    IconTheme theme("", {root.path()});
    EXPECT_EQ(theme.find("lantern", 96).value_or("").toStdString(), svg.toStdString());
    EXPECT_EQ(theme.find("orchard", 48).value_or("").toStdString(), png.toStdString());
}

TEST(IconThemeTest, LooksUpFromManyThreadsAtOnce) {
    IconWorld world;
    for (int i = 0; i < 50; ++i) world.addPng(world.user() + QString("/Mosswood/48x48/apps/app%1.png").arg(i), Qt::red);
    IconTheme theme("Mosswood", world.searchPaths());
    std::atomic<int> found = 0;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads share one theme and each looks up the same 50 names, so 4 × 50 = 200 hits
        // are expected, counted atomically.
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < 50; ++i) found += theme.find(QString("app%1").arg(i), 48).has_value() ? 1 : 0;
        }));
        threads.back()->start();
    }
    // Every thread is joined before the count is read.
    for (auto& thread : threads) thread->wait();
    EXPECT_EQ(found.load(), 200);
}

class IconStoreTest : public ::testing::Test {
protected:
    IconStore::Options options(int cacheLimit = 300) const {
        // The fields are theme name, search paths, memory-cache limit and disk-cache folder; the
        // folder is left empty here and set by one test. The limit counts icons, as the test with
        // a limit of 2 shows.
        return {QStringLiteral("Mosswood"), world.searchPaths(), cacheLimit, {}};
    }
    IconWorld world;
};

TEST_F(IconStoreTest, RendersAtExactlyTheSizeAskedWithAspectKeptAndCentred) {
    const QString wide = world.addPng(world.path("art/wide.png"), Qt::red, {100, 50});
    const QString svg =
        world.addFile(world.path("art/tall.svg"),
                      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='40' viewBox='0 0 20 40'>"
                      "<rect width='20' height='40' fill='#0000ff'/></svg>");
    world.addPng(world.user() + "/Mosswood/128x128/apps/quillpad.png", Qt::green, {128, 128});
    const QString xpm = world.addFile(world.path("art/old.xpm"),
                                      "/* XPM */\nstatic char * old[] = {\"4 4 1 1\", \"a c #FFFF00\",\n"
                                      "\"aaaa\", \"aaaa\", \"aaaa\", \"aaaa\"};\n");
    // SVG content under a raster name, as some packages ship it.
    const QString disguised = world.addFile(world.path("art/disguised.png"),
                                            "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' "
                                            "viewBox='0 0 10 10'><rect width='10' height='10' fill='#00ff00'/></svg>");
    IconStore store(options());

    // The 100 × 50 picture scales to 64 × 32 and is centred, leaving 16 transparent rows above and
    // below it: rows 2 and 61 are padding, and row 17 is picture.
    const QImage fromPng = store.iconNow(wide, 64);
    ASSERT_EQ(fromPng.size(), QSize(64, 64));
    EXPECT_EQ(fromPng.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(centreColour(fromPng), QColor(Qt::red));
    EXPECT_EQ(fromPng.pixelColor(32, 2).alpha(), 0);   // padding above the 64 × 32 picture
    EXPECT_EQ(fromPng.pixelColor(32, 61).alpha(), 0);  // and below it
    EXPECT_EQ(fromPng.pixelColor(32, 17), QColor(Qt::red));

    // The 20 × 40 SVG becomes 48 × 96 and is centred with 24 empty columns on each side, so
    // columns 5 and 90 are clear.
    const QImage fromSvg = store.iconNow(svg, 96);
    ASSERT_EQ(fromSvg.size(), QSize(96, 96));
    EXPECT_EQ(fromSvg.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(centreColour(fromSvg), QColor(Qt::blue));
    EXPECT_EQ(fromSvg.pixelColor(5, 48).alpha(), 0);  // padding left of the 48 × 96 picture
    EXPECT_EQ(fromSvg.pixelColor(90, 48).alpha(), 0);

    // Both pictures are square, so they fill the 24-pixel image to its corners.
    for (const auto& [file, colour] : {std::pair{xpm, QColor(Qt::yellow)}, std::pair{disguised, QColor(Qt::green)}}) {
        const QImage image = store.iconNow(file, 24);
        ASSERT_EQ(image.size(), QSize(24, 24)) << file.toStdString();
        EXPECT_EQ(image.pixelColor(0, 0), colour) << file.toStdString();
        EXPECT_EQ(image.pixelColor(23, 23), colour) << file.toStdString();
    }

    // A theme name resolves through lookup; quillpad exists only at 128 and is scaled down to fill
    // 40.
    const QImage themed = store.iconNow("quillpad", 40);
    ASSERT_EQ(themed.size(), QSize(40, 40));
    EXPECT_EQ(themed.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(themed.pixelColor(39, 39), QColor(Qt::green));
}

TEST_F(IconStoreTest, SourcesThatDoNotRenderGiveTheGenericIcon) {
    const QString fifo = world.path("art/pipe.png");
    QDir().mkpath(world.path("art"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(world.path("art/folder.png"));
    // Every source here fails in a different way: no file, bytes in no known format, an unfinished
    // SVG, an empty file, a FIFO, a folder with an image name, an unknown theme name and empty
    // text.
    const QStringList sources = {
        world.path("art/missing.png"),
        world.addFile(world.path("art/garbage.png"), QByteArray(300, 'x')),
        world.addFile(world.path("art/broken.svg"), "<svg xmlns='http://www.w3.org/2000/svg'><rect"),
        world.addFile(world.path("art/empty.png"), QByteArray()),
        fifo,  // would block a reader forever
        world.path("art/folder.png"),
        "no-such-icon",
        "",
    };
    IconStore store(options());
    const QImage generic = store.genericApplicationIcon(48);
    ASSERT_EQ(generic.size(), QSize(48, 48));
    EXPECT_GT(centreColour(generic).alpha(), 200);   // something is drawn
    EXPECT_EQ(generic.pixelColor(0, 0).alpha(), 0);  // with rounded corners
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QImage image = store.iconNow(source, 48);
        // Each failure gives exactly the generic image, pixel for pixel.
        EXPECT_EQ(image, generic);
    }
    // The same through the workers.
    store.warm(sources, 32, IconStore::Priority::background);
    store.waitForLoads();
    // icon returns an optional, so it compares equal only when a worker stored the generic image
    // at 32.
    for (const QString& source : sources) EXPECT_EQ(store.icon(source, 32), store.genericApplicationIcon(32));
}

TEST_F(IconStoreTest, AMissLoadsOnceAndSaysSoOnTheMainThread) {
    const QString file = world.addPng(world.path("art/orchard.png"), Qt::red);
    IconStore store(options());
    QStringList ready;
    bool onMainThread = true;
    QObject::connect(&store, &IconStore::iconReady, [&](const QString& key) {
        ready << key;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });

    // The first miss returns nothing and starts a load. After the repeated call and the duplicate
    // warm, iconReady must still arrive only once for the key.
    EXPECT_FALSE(store.icon(file, 48).has_value());
    (void)store.icon(file, 48);
    store.warm({file, file}, 48, IconStore::Priority::visible);
    // Waits for the first signal, then finishes every load and pumps events again, so any extra
    // signal would show up in ready.
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }));
    store.waitForLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, QStringList{IconStore::key(file, 48)});
    EXPECT_TRUE(onMainThread);
    const std::optional<QImage> image = store.icon(file, 48);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(centreColour(*image), QColor(Qt::red));
    // The key includes the size, so 48 and 96 renderings are cached apart.
    EXPECT_NE(IconStore::key(file, 48), IconStore::key(file, 96));
}

TEST_F(IconStoreTest, ReloadingThemesRendersAgainWhatCameOutGeneric) {
    world.addPng(world.user() + "/Mosswood/48x48/apps/quillpad.png", Qt::red);
    IconStore store(options());
    QStringList ready;
    QObject::connect(&store, &IconStore::iconReady, [&](const QString& key) { ready << key; });
    EXPECT_EQ(centreColour(store.iconNow("quillpad", 48)), QColor(Qt::red));
    EXPECT_EQ(store.iconNow("ferrymail", 48), store.genericApplicationIcon(48));

    // Installed meanwhile: the theme folders are read once, so only a reload finds it.
    world.addPng(world.user() + "/Mosswood/48x48/apps/ferrymail.png", Qt::blue);
    EXPECT_EQ(store.iconNow("ferrymail", 48), store.genericApplicationIcon(48));
    // reloadThemes rereads the theme folders and redoes only what rendered generic: ferrymail is
    // signalled and quillpad is not.
    store.reloadThemes();
    ASSERT_TRUE(waitUntil([&] { return ready.contains(IconStore::key("ferrymail", 48)); }));
    store.waitForLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, QStringList{IconStore::key("ferrymail", 48)});  // nothing else was redone
    EXPECT_EQ(centreColour(store.icon("ferrymail", 48).value_or(QImage())), QColor(Qt::blue));
    EXPECT_EQ(centreColour(store.iconNow("ferrymail", 32)), QColor(Qt::blue));  // new lookups see it too
}

TEST_F(IconStoreTest, ForgetsTheLeastRecentlyUsedIconBeyondTheLimit) {
    const QString a = world.addPng(world.path("art/a.png"), Qt::red);
    const QString b = world.addPng(world.path("art/b.png"), Qt::green);
    const QString c = world.addPng(world.path("art/c.png"), Qt::blue);
    IconStore store(options(2));
    (void)store.iconNow(a, 16);
    (void)store.iconNow(b, 16);
    EXPECT_TRUE(store.icon(a, 16).has_value());  // a is now the most recent
    (void)store.iconNow(c, 16);
    // With a limit of two, storing c dropped b, the entry used least recently, because the lookup
    // of a had touched a.
    EXPECT_TRUE(store.icon(a, 16).has_value());
    EXPECT_TRUE(store.icon(c, 16).has_value());
    EXPECT_FALSE(store.icon(b, 16).has_value());  // evicted: this starts a new load
    // Lets the load started by the miss finish before the store goes out of scope.
    store.waitForLoads();
}

TEST(IconDiskCacheTest, AnEntryAnswersOnlyForItsFileAsItIsAndSizeAndUndamaged) {
    IconWorld world;
    const QString file = world.addPng(world.path("art/lantern.png"), Qt::red, {64, 64});
    const QString folder = world.path("cache/icons");
    IconDiskCache cache(folder);
    QImage icon(48, 48, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(10, 200, 30));
    // store writes one entry for this file and size; load returns an optional image, which is
    // compared directly.
    ASSERT_TRUE(cache.store(file, 48, icon));
    EXPECT_EQ(cache.load(file, 48), icon);
    EXPECT_FALSE(cache.load(file, 32));                         // another size
    EXPECT_FALSE(cache.load(world.path("art/other.png"), 48));  // another file
    // The image is 48 × 48, so storing it as size 32 is refused.
    EXPECT_FALSE(cache.store(file, 32, icon));                  // not of the size it claims

    const QStringList entries = QDir(folder).entryList({"*.icon"}, QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    const QString entry = folder + "/" + entries.front();
    QFile in(entry);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    in.close();
    const auto damaged = [&](const QByteArray& bytes) {
        world.addFile(entry, bytes);
        return !cache.load(file, 48).has_value();
    };
    QByteArray flipped = good;
    // Flips one bit of the fifth byte from the end, inside the pixel data, while keeping the
    // length.
    flipped[flipped.size() - 5] = char(flipped[flipped.size() - 5] ^ 0x40);
    EXPECT_TRUE(damaged(good.left(good.size() - 1)));  // torn
    EXPECT_TRUE(damaged(good + "x"));
    EXPECT_TRUE(damaged(flipped));  // altered pixels
    EXPECT_TRUE(damaged(QByteArray()));
    world.addFile(entry, good);
    EXPECT_EQ(cache.load(file, 48), icon);

    // The application's icon changes: the entry no longer answers for it.
    world.addPng(world.path("art/lantern.png"), Qt::blue, {32, 32});
    // The file is rewritten with another size and content, so the entry made for the old file no
    // longer answers.
    EXPECT_FALSE(cache.load(file, 48));
    // Nowhere to write: nothing is kept, nothing breaks.
    world.addFile(world.path("cache/blocked"), "a file, not a folder");
    // The folder path runs through a regular file, so the folder can't be made and store reports
    // false.
    EXPECT_FALSE(IconDiskCache(world.path("cache/blocked/icons")).store(file, 48, icon));
}

TEST(IconDiskCacheTest, KeepsTheFolderUnderItsLimitDroppingTheLeastRecentlyUsed) {
    IconWorld world;
    const QString folder = world.path("cache/icons");
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::red);
    QStringList files;
    for (int i = 0; i < 3; ++i) files << world.addPng(world.path(QString("art/%1.png").arg(i)), Qt::red);
    // Room for two entries of 16 × 16 pixels (1 KB each and a header with the file's path).
    const qint64 entrySize = 16 * 16 * 4 + 24 + 200;
    {
        // Each entry counts 1024 pixel bytes plus 224, so the limit of 2496 bytes holds two
        // entries.
        IconDiskCache cache(folder, 2 * entrySize);
        ASSERT_TRUE(cache.store(files[0], 16, icon));
        ASSERT_TRUE(cache.store(files[1], 16, icon));
    }
    // A later run: the first entry is used, so the second is the one to go.
    for (const QString& entry : QDir(folder).entryList({"*.icon"}, QDir::Files)) {
        const QByteArray name = QFile::encodeName(folder + "/" + entry);
        const utimbuf longAgo{1000000, 1000000};
        // Both entries get the same old access and modification times, so only use in the next run
        // sets them apart.
        ASSERT_EQ(utime(name.constData(), &longAgo), 0);
    }
    // Parts of stores cut short: an old one is removed, one that may be under way stays.
    const QString oldPart = world.addFile(folder + "/a.icon.AbCdEf.part", "torn");
    const QString newPart = world.addFile(folder + "/b.icon.AbCdEf.part", "being written");
    const utimbuf longAgo{1000000, 1000000};
    // Only the a part is made old; the b part keeps its fresh time and counts as possibly being
    // written.
    ASSERT_EQ(utime(QFile::encodeName(oldPart).constData(), &longAgo), 0);
    IconDiskCache cache(folder, 2 * entrySize);
    // This load makes the first entry recently used, so storing the third over the limit drops the
    // second.
    ASSERT_TRUE(cache.load(files[0], 16));
    ASSERT_TRUE(cache.store(files[2], 16, icon));
    EXPECT_FALSE(QFile::exists(oldPart));
    EXPECT_TRUE(QFile::exists(newPart));
    EXPECT_TRUE(cache.load(files[0], 16));
    EXPECT_FALSE(cache.load(files[1], 16));
    EXPECT_TRUE(cache.load(files[2], 16));
    EXPECT_EQ(QDir(folder).entryList({"*.icon"}, QDir::Files).size(), 2);
}

TEST_F(IconStoreTest, ALaterRunTakesTheIconsShownBeforeFromTheDiskAndRendersTheRest) {
    // Uncompressed pictures: a file can be given other pixels at the very same length.
    const auto bitmap = [](QColor colour) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    };
    const QString shown = world.addFile(world.path("art/shown.bmp"), bitmap(Qt::red));
    const QString preloaded = world.addFile(world.path("art/preloaded.bmp"), bitmap(Qt::red));
    IconStore::Options withDisk = options();
    withDisk.diskCacheFolder = world.path("cache/icons");
    {
        IconStore store(withDisk);
        // The first run renders both files. As the second run's colours show, only the one warmed
        // with visible priority is found on disk later.
        store.warm({shown}, 48, IconStore::Priority::visible);
        store.warm({preloaded}, 48, IconStore::Priority::background);
        store.waitForLoads();
    }
    // Both files now draw green, but keep their size, time and inode: only a rendering shows it.
    for (const QString& file : {shown, preloaded}) {
        struct stat before {};
        ASSERT_EQ(stat(QFile::encodeName(file).constData(), &before), 0);
        const QByteArray green = bitmap(Qt::green);
        QFile out(file);
        // Opening read-write does not truncate, so the same inode is rewritten in place, and the
        // equal sizes make the new bytes replace the old ones exactly.
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_EQ(out.size(), green.size());
        out.write(green);
        out.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        // Restores the access and modification times taken before the write.
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }
    IconStore store(withDisk);
    store.warm({shown, preloaded}, 48, IconStore::Priority::visible);
    store.waitForLoads();
    EXPECT_EQ(centreColour(store.icon(shown, 48).value_or(QImage())), QColor(Qt::red));        // from the disk
    // The disk entry answers only for the shown file, so the preloaded one is rendered afresh and
    // shows the new green.
    EXPECT_EQ(centreColour(store.icon(preloaded, 48).value_or(QImage())), QColor(Qt::green));  // rendered
}

TEST_F(IconStoreTest, DestroyingTheStoreWithLoadsUnderwayDeliversNothing) {
    QStringList sources;
    for (int i = 0; i < 40; ++i) sources << world.addPng(world.path(QString("art/%1.png").arg(i)), Qt::red, {256, 256});
    int delivered = 0;
    {
        IconStore store(options());
        QObject::connect(&store, &IconStore::iconReady, [&] { ++delivered; });
        // Forty 256-pixel files scaled to 128 give the workers enough to do that loads are likely
        // under way when the block ends and the store is destroyed.
        store.warm(sources, 128, IconStore::Priority::background);
    }
    // Pumps events so any iconReady posted during or after destruction would be delivered; none
    // may arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace tb

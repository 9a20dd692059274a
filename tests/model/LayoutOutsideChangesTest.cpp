// A running launcher and the layout file changed by someone else (tilebloomctl import, a
// file-sync tool): the change is taken in, our own saves are not mistaken for one, and a file
// that does not decode is neither taken nor overwritten without being kept.

#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "model/LayoutDump.h"
#include "model/LayoutFile.h"
#include "model/LayoutFileCodec.h"
#include "model/RudidiveItemManager.h"
#include "platform/FileWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace tb;

namespace {

// One page with one app whose id, name and bundle are all `app`; the tests tell layouts apart by
// that id.
RudidiveItem::List onePage(const QString& app) {
    return {RudidiveItem::makePage("p", std::nullopt, {RudidiveItem::makeApp(app, app, {app, 0, {}})})};
}

// Each test starts from a saved layout holding the app mine. The store is built over that file
// with no apps to discover, and its other callbacks return empty results. Warnings are recorded
// and rootPagesDidChange notifications counted.
class LayoutOutsideChangesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("tilebloom_data.json");
    VirtualScheduler scheduler;
    NotificationCenter notifications{scheduler.main()};
    std::vector<QString> warnings;
    int changes = 0;
    std::shared_ptr<RudidiveItemManager> store;
    Subscription subscription;

    void SetUp() override {
        // The file must exist before the store loads, so that load reports fromSavedFile.
        ASSERT_FALSE(LayoutFile::writeAtomically(path, LayoutFileCodec::encode(onePage("mine"))));
        store = RudidiveItemManager::create({scheduler, notifications, std::make_shared<LayoutFile>(path),
                                             std::make_shared<EmptyApplicationSource>(),
                                             [] { return Result<std::optional<QString>>(std::optional<QString>()); },
                                             [] { return std::optional<QString>(); }, [](const QString&) {},
                                             [this](const QString& line) { warnings.push_back(line); }});
        ASSERT_EQ(store->load(), RudidiveItemManager::fromSavedFile);
        // Subscribing after load makes changes count only what the test itself causes.
        subscription = notifications.addObserver(RudidiveItemManager::rootPagesDidChange,
                                                 [this](const Notification&) { ++changes; });
    }

    // Runs `work` as main-queue work, the way the launcher calls the store.
    template <typename Work>
    auto onMain(Work work) {
        // result is value-initialized first; by the time runReady has drained the virtual main
        // queue the lambda has run and set it.
        decltype(work()) result{};
        scheduler.main().async([&] { result = work(); });
        scheduler.runReady();
        return result;
    }

    std::string layout() const { return LayoutDump::dump(store->rootPages()).toStdString(); }
    // Matches the names the store gives to a file it keeps aside.
    QStringList keptAside() const { return QDir(dir.path()).entryList({"tilebloom_data.json.corrupt-*"}); }
};

TEST_F(LayoutOutsideChangesTest, AnOutsideChangeIsTakenInAndOurOwnSavesAreNot) {
    EXPECT_FALSE(onMain([&] { return store->reloadIfChangedOutside(); }));  // nothing changed yet

    ASSERT_FALSE(LayoutFile::writeAtomically(path, LayoutFileCodec::encode(onePage("imported"))));
    // The file now holds a different layout, so reload returns true and adopts it.
    EXPECT_TRUE(onMain([&] { return store->reloadIfChangedOutside(); }));
    EXPECT_EQ(layout(), "Page p title=nil\n  App imported bundle=imported\n");
    EXPECT_EQ(changes, 1);  // through setRootPages, so the launcher redisplays

    // Our own save is not an outside change.
    onMain([&] {
        store->setRootPages(onePage("arranged"));
        return 0;
    });
    // save returns an empty value on success, hence ASSERT_FALSE.
    ASSERT_FALSE(store->save());
    EXPECT_FALSE(onMain([&] { return store->reloadIfChangedOutside(); }));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(layout(), "Page p title=nil\n  App arranged bundle=arranged\n");

    // The same layout written differently changes nothing.
    ASSERT_FALSE(LayoutFile::writeAtomically(path, "  " + LayoutFileCodec::encode(onePage("arranged"))));
    // The leading spaces change the bytes but not the decoded layout, and no notification follows,
    // so the comparison is by content rather than by bytes.
    EXPECT_FALSE(onMain([&] { return store->reloadIfChangedOutside(); }));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LayoutOutsideChangesTest, AFileThatDoesNotDecodeIsIgnoredAndKeptAsideBeforeTheNextSave) {
    const QByteArray broken = R"([{"id":"half-written")";
    {
        // A plain truncating write in place, as a half-written file would look, rather than an
        // atomic replace.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
    }
    EXPECT_FALSE(onMain([&] { return store->reloadIfChangedOutside(); }));
    // A second call sees the same broken file; the layout and the change count stay as they were.
    EXPECT_FALSE(onMain([&] { return store->reloadIfChangedOutside(); }));
    EXPECT_EQ(layout(), "Page p title=nil\n  App mine bundle=mine\n");
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(warnings.size(), 1u);  // once, however often the folder is reported
    EXPECT_TRUE(warnings[0].startsWith("The layout file was changed into something that cannot be read"))
        << warnings[0].toStdString();
    EXPECT_TRUE(keptAside().isEmpty());  // the watcher writes nothing

    // The first save after the broken file moves that file aside before replacing it, so exactly
    // one kept file holds the broken bytes.
    ASSERT_FALSE(store->save());
    ASSERT_EQ(keptAside().size(), 1);
    QFile kept(dir.filePath(keptAside()[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
    // The file now decodes to the store's own layout again.
    EXPECT_EQ(LayoutFileCodec::decode(*LayoutFile(path).read()).value(), store->rootPages());
}

TEST(FileWatcher, ReportsAFileReplacedByARename) {
    QTemporaryDir dir;
    const QString path = dir.filePath("watched.json");
    ASSERT_FALSE(LayoutFile::writeAtomically(path, "one"));
    int calls = 0;
    // The watcher starts after the first write. Each later writeAtomically replaces the file by a
    // rename, and the loop pumps events for up to 10 seconds until the callback count rises.
    FileWatcher watcher(path, [&] { ++calls; });
    for (const QByteArray& bytes : {QByteArray("two"), QByteArray("three")}) {
        const int before = calls;
        ASSERT_FALSE(LayoutFile::writeAtomically(path, bytes));
        QElapsedTimer waited;
        waited.start();
        while (calls == before && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_GT(calls, before) << bytes.toStdString();
    }
}

}  // namespace

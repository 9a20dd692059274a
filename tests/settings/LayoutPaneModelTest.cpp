/*
 * Tests LayoutPaneModel, the Layout settings pane's grid-size picker and its Reset and Import
 * commands. The fixture wires a real RudidiveItemManager to in-memory settings and layout file,
 * temporary SQLite databases, and a fixed list of installed applications. It then gives the store
 * a layout holding the single item "mine", so any command that succeeds visibly replaces it.
 * ScriptedAlerts answers confirmations and the file chooser from its fields, and it appends every
 * alert to one shared log. The reset observer appends "posted" to the same log, so tests can check
 * the exact order of confirmation, post and result alert.
 */
#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "model/InMemoryLayoutPersistence.h"
#include "model/LayoutDump.h"
#include "model/LayoutFileCodec.h"
#include "../model/LegacyDatabaseFixture.h"
#include "model/RudidiveItemManager.h"
#include "platform/InMemoryDefaultsStore.h"
#include "settings/LayoutPaneModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

using namespace tb;

namespace {

// Seeds a root, one page and one Files app, all with ids prefixed "default-", so the ids left
// after a reset show which database was read.
const QByteArray kDefaultDatabase = QByteArray(LegacyDatabaseFixture::schema()) + R"(
    INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);
    INSERT INTO items VALUES (2, 'default-page', 0, 3, 1, 0);
    INSERT INTO items VALUES (3, 'default-files', 0, 4, 2, 0);
    INSERT INTO apps VALUES (3, 'Files', 'files', NULL, NULL, 0, NULL);
)";

// Like the default database, but with "legacy-" ids and the Quillpad app, so an import can be told
// apart from a reset.
const QByteArray kLegacyDatabase = QByteArray(LegacyDatabaseFixture::schema()) + R"(
    INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);
    INSERT INTO items VALUES (2, 'legacy-page', 0, 3, 1, 0);
    INSERT INTO items VALUES (3, 'legacy-quillpad', 0, 4, 2, 0);
    INSERT INTO apps VALUES (3, 'Quillpad', 'quillpad', NULL, NULL, 0, NULL);
)";

// Answers the pane's alerts from a script and writes down every alert and post, in order.
class ScriptedAlerts final : public SettingsAlerts {
public:
    // SetUp points this at the fixture's log before any alert is shown.
    QStringList* log = nullptr;
    bool confirms = true;
    // Leaving this empty plays the person cancelling the chooser.
    std::optional<QString> chosenFile;
    // Kept so a test can check the informative text of the latest failure, not only its logged
    // line.
    SettingsAlert lastCritical;

    bool confirm(const SettingsAlert& alert) override {
        *log << "confirm " + alert.message;
        return confirms;
    }
    void inform(const SettingsAlert& alert) override { *log << "inform " + alert.message + ": " + alert.informativeText; }
    void critical(const SettingsAlert& alert) override {
        lastCritical = alert;
        *log << "critical " + alert.message + ": " + alert.informativeText;
    }
    std::optional<QString> chooseImportFile() override {
        *log << "choose file";
        return chosenFile;
    }
};

class LayoutPaneModelTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    NotificationCenter notifications{scheduler.main()};
    std::shared_ptr<ConfigurationManager> settings =
        ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler);
    std::shared_ptr<InMemoryLayoutPersistence> file = std::make_shared<InMemoryLayoutPersistence>();
    LegacyDatabaseFixture databases;
    QTemporaryDir folder;
    // The legacy locator's answer. By default it succeeds and finds nothing, so Import falls back
    // to asking for a file; tests set a path or an Error instead.
    Result<std::optional<QString>> legacy = std::optional<QString>();
    std::optional<QString> defaultDatabase;
    QString defaultDatabasePath;
    std::shared_ptr<RudidiveItemManager> store;
    QStringList log;
    ScriptedAlerts alerts;
    // Declared after notifications and log, so both are built before this observer is added and
    // both outlive it.
    Subscription resets = notifications.addObserver(LayoutPaneModel::kLayoutDidReset,
                                                    [this](const Notification&) { log << "posted"; });

    void SetUp() override {
        alerts.log = &log;
        defaultDatabasePath = databases.create("db-en", kDefaultDatabase);
        defaultDatabase = defaultDatabasePath;
        // Every application the databases and files name is installed, so the merge keeps them.
        std::vector<DiscoveredApp> installed;
        for (const QString id : {"files", "quillpad", "ferrymail"}) {
            installed.push_back({id + " app", id, "/apps/" + id, 7, "bm"});
        }
        RudidiveItemManager::Environment environment{scheduler, notifications, file,
                                                     std::make_shared<FixedApplicationSource>(installed)};
        // The locators read these members when called, so a test can change legacy and
        // defaultDatabase after setup and the next command sees the new value.
        environment.legacyDatabaseURL = [this] { return legacy; };
        environment.defaultDatabaseURL = [this] { return defaultDatabase; };
        store = RudidiveItemManager::create(std::move(environment));
        // A layout of the person's own, which the commands replace.
        store->setRootPages(LayoutFileCodec::decode(R"([{"id":"mine","title":"Mine","content":{"page":{"items":[]}}}])")
                                .value());
        // Saved so the in-memory layout file holds "mine" too before any command runs.
        ASSERT_FALSE(store->save());
    }

    // The ids of the layout, sorted, joined with commas.
    [[nodiscard]] std::string layoutIds() const {
        QStringList ids;
        for (const auto& [id, item] : store->byID().asKeyValueRange()) {
            (void)item;
            ids << id;
        }
        // Sorted so the result does not depend on the map's iteration order.
        ids.sort();
        return ids.join(',').toStdString();
    }

    // Whether the layout was replaced by one holding `expected` (the merge may add installed
    // applications beside them).
    [[nodiscard]] bool replacedWith(const QStringList& expected) const {
        // Commas on both ends make each lookup match a whole id, so "page" would not match
        // "default-page".
        const QString ids = QString::fromStdString(',' + layoutIds() + ',');
        for (const QString& id : expected) {
            if (!ids.contains(',' + id + ',')) {
                return false;
            }
        }
        // The old item must also be gone; otherwise the command only added to the layout.
        return !ids.contains(QStringLiteral(",mine,"));
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // out is closed when this function returns, which flushes the bytes before the caller's
        // file is read.
        return out.fileName();
    }
};

TEST_F(LayoutPaneModelTest, OffersTwentyGridsFromFiveBySixToNineByNine) {
    const auto& options = LayoutPaneModel::gridOptions();
    // The grids run rows 5 to 9 by columns 6 to 9, titled "rows x columns", with columns varying
    // fastest. So index = (rows − 5) × 4 + (columns − 6), and 6 x 6 is index 4.
    ASSERT_EQ(options.size(), 20u);
    EXPECT_EQ(options.front().title, QStringLiteral("5 x 6"));
    EXPECT_EQ(options[4].title, QStringLiteral("6 x 6"));
    EXPECT_EQ(options.back().title, QStringLiteral("9 x 9"));
}

TEST_F(LayoutPaneModelTest, ChoosingAGridStoresItAndOutOfRangeChoicesDoNothing) {
    LayoutPaneModel model(*settings, store, notifications, alerts);
    EXPECT_EQ(model.selectedOption(), 1);  // the default 5 x 7
    struct Case {
        int index;
        double rows;
        double columns;
    };
    // Index 10 is 7 rows by 8 columns. Then -1 and 20 are out of range and leave 7 x 8 stored,
    // before 0 and 19 reach the two ends.
    const Case cases[] = {{10, 7, 8}, {-1, 7, 8}, {20, 7, 8}, {0, 5, 6}, {19, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        model.chooseOption(c.index);
        EXPECT_EQ(settings->rows.get(), c.rows);
        EXPECT_EQ(settings->columns.get(), c.columns);
    }
}

TEST_F(LayoutPaneModelTest, SelectionFollowsTheStoreAndShowsNothingForGridsNotOffered) {
    LayoutPaneModel model(*settings, store, notifications, alerts);
    int changes = 0;
    const Subscription counting = model.selectionChanged.connect([&changes] { ++changes; });
    settings->rows.set(8);
    // With the default 7 columns, 8 rows gives (8 − 5) × 4 + 1 = 13.
    EXPECT_EQ(model.selectedOption(), 13);  // 8 x 7
    // A grid written by another program stays as it is until the next assignment.
    settings->rows.adopt(3);
    EXPECT_EQ(model.selectedOption(), std::nullopt);
    settings->rows.adopt(9);
    settings->columns.adopt(9);
    EXPECT_EQ(model.selectedOption(), 19);
    // One notification for each of the four writes, set and adopt alike.
    EXPECT_EQ(changes, 4);
}

TEST_F(LayoutPaneModelTest, CancellingEitherCommandChangesAndPostsNothing) {
    LayoutPaneModel model(*settings, store, notifications, alerts);
    alerts.confirms = false;
    model.resetLayout();
    model.importLayout();
    // Both commands ask first and stop at the refusal, with no file chooser, post or result alert.
    EXPECT_EQ(log, (QStringList{"confirm Reset Layout", "confirm Import Layout"}));
    EXPECT_EQ(layoutIds(), "mine");
}

TEST_F(LayoutPaneModelTest, ResetPostsOnceBeforeTheSuccessAlert) {
    LayoutPaneModel model(*settings, store, notifications, alerts);
    model.resetLayout();
    EXPECT_EQ(log, (QStringList{"confirm Reset Layout", "posted",
                                "inform Reset Successful: Layout has been reinitialized"}));
    EXPECT_TRUE(replacedWith({"default-files", "default-page"})) << layoutIds();
    // The reset layout is also written to the layout file, which decodes to a single root page.
    EXPECT_TRUE(LayoutFileCodec::decode(*file->read()).value().size() == 1);
}

TEST_F(LayoutPaneModelTest, FailuresAreReportedAndPostNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        void (LayoutPaneModel::*command)();
        QString expected;
    };
    const Case cases[] = {
        {"reset without a default database", [this] { defaultDatabase.reset(); }, &LayoutPaneModel::resetLayout,
         "critical Reset Failed: Database file not found"},
        {"import when the locator fails", [this] { legacy = Error{"getconf could not be started"}; },
         &LayoutPaneModel::importLayout, "critical Import Failed: getconf could not be started"},
        {"import of a chosen file that is gone",
         [this] { alerts.chosenFile = folder.filePath("gone.db"); }, &LayoutPaneModel::importLayout,
         "critical Import Failed: Database file not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each puts the log, chooser, locator and default database
        // back before its own arrange step.
        log.clear();
        alerts.chosenFile.reset();
        legacy = std::optional<QString>();
        defaultDatabase = defaultDatabasePath;
        c.arrange();
        LayoutPaneModel model(*settings, store, notifications, alerts);
        (model.*c.command)();
        EXPECT_FALSE(log.contains("posted"));
        // The error's text becomes the critical alert's informative text; for example, the second
        // case shows the locator's own message.
        EXPECT_EQ(log.last(), c.expected);
        EXPECT_EQ(layoutIds(), "mine");
    }
}

TEST_F(LayoutPaneModelTest, ImportUsesTheLocatedDatabaseWithoutAskingForAFile) {
    legacy = std::optional<QString>(databases.create("db", kLegacyDatabase));
    LayoutPaneModel model(*settings, store, notifications, alerts);
    model.importLayout();
    EXPECT_EQ(log, (QStringList{"confirm Import Layout", "posted",
                                "inform Import Successful: Layout imported from system"}));
    // The "legacy-" ids show that the located database was read, not the default one.
    EXPECT_TRUE(replacedWith({"legacy-page", "legacy-quillpad"})) << layoutIds();
}

TEST_F(LayoutPaneModelTest, WithNothingLocatedImportOffersAFile) {
    LayoutPaneModel model(*settings, store, notifications, alerts);
    // Cancelling the chooser changes nothing.
    model.importLayout();
    EXPECT_EQ(log, (QStringList{"confirm Import Layout", "choose file"}));
    EXPECT_EQ(layoutIds(), "mine");

    struct Case {
        const char* name;
        QString path;
        QStringList ids;
    };
    // An exported layout in the JSON form LayoutFileCodec reads: one page holding a Ferrymail app,
    // which the fixture lists as installed.
    const QByteArray exported = R"([{"id":"exported-page","content":{"page":{"items":[
        {"id":"exported-ferrymail","title":"Ferrymail","content":{"app":{"_0":{"bookmark":"","bundleID":"ferrymail","modificationDate":0}}}}]}}}])";
    const Case cases[] = {
        {"a legacy database", databases.create("copy-of-db", kLegacyDatabase), {"legacy-page", "legacy-quillpad"}},
        {"a layout export", writeFile("export.json", exported), {"exported-ferrymail", "exported-page"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        alerts.chosenFile = c.path;
        // One model serves both cases, and each import replaces the layout left by the case
        // before.
        model.importLayout();
        EXPECT_EQ(log, (QStringList{"confirm Import Layout", "choose file", "posted",
                                    "inform Import Successful: Layout imported from the chosen file"}));
        EXPECT_TRUE(replacedWith(c.ids)) << layoutIds();
        // After an import, the layout file holds exactly the pages now in the store.
        EXPECT_EQ(LayoutFileCodec::decode(*file->read()).value(), store->rootPages());
    }
}

TEST_F(LayoutPaneModelTest, AnUnreadableChosenFileFailsWithItsOwnMessage) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* inMessage;
    };
    // Plain text; a file starting with the SQLite header and padded with zero bytes; and JSON cut
    // off mid-array. Each is written as notes.txt.
    const Case cases[] = {
        {"text that is neither", "just some notes\n", "notes.txt"},
        {"a database of another kind", QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\0'), ""},
        {"a layout cut short", R"([{"id":"p","content":{"page":{"items":[)", "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        alerts.chosenFile = writeFile("notes.txt", c.bytes);
        LayoutPaneModel model(*settings, store, notifications, alerts);
        model.importLayout();
        EXPECT_FALSE(log.contains("posted"));
        EXPECT_TRUE(log.last().startsWith("critical Import Failed: ")) << log.last().toStdString();
        EXPECT_FALSE(alerts.lastCritical.informativeText.isEmpty());
        // For the database case the expected fragment is empty, which any text contains, so only
        // the non-empty check above applies to it. The other two messages must name the file.
        EXPECT_TRUE(alerts.lastCritical.informativeText.contains(QString::fromLatin1(c.inMessage)));
        EXPECT_EQ(layoutIds(), "mine");
    }
}

}  // namespace

// Random sequences of drags, drops, cancels, folder visits, renames and layout changes arriving
// mid-drag, interleaved with typing, search text, Escape and other keys, window resizes, grid
// changes, store reloads and a second drag begun while one is carried, in virtual time. After
// every step the stored layout holds no placeholder, empty page, empty folder, nested folder or
// duplicate; whenever no drag is in progress, and after each sequence settles, every application
// that was in the layout is in it exactly once. A drag's reorder on its own page stays shown
// until it ends, and an open folder cut again for a new size is stored as shown.
//
// CI runs a fixed set of seeds: 20,000, or 1,000 under the sanitizers, which slow this down
// many times. TILEBLOOM_ARRANGING_SEEDS=N runs seeds 0 … N − 1;
// TILEBLOOM_ARRANGING_SEED=S runs only seed S (a failure prints the seed to use).

#include "ArrangingTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string_view>

namespace tb::test {
namespace {

// Every draw comes from one mt19937 seeded per sequence, so a seed replays the same run exactly.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // Returns 0 for a bound of zero or less, so callers can pass an empty list's size.
    int below(int bound) { return bound <= 0 ? 0 : static_cast<int>(engine_() % static_cast<std::uint32_t>(bound)); }
    // percent is out of 100; for example, 25 is true when below(100) gives 0–24.
    bool chance(int percent) { return below(100) < percent; }
    // Picks one of 10,001 evenly spaced values from low to high, both ends included.
    double between(double low, double high) { return low + (high - low) * (engine_() % 10001) / 10000.0; }

private:
    std::mt19937 engine_;
};

// A layout of one to three pages of applications and folders (mostly one to four applications
// each).
RudidiveItem::List randomLayout(Random& random, std::set<QString>* apps) {
    RudidiveItem::List roots;
    // One counter numbers both folders and apps, so no two items share a number and every id is
    // unique.
    int next = 0;
    // One to three pages; the first holds 1–13 items, and the others hold 1–36.
    const int pageCount = 1 + random.below(3);
    for (int p = 0; p < pageCount; ++p) {
        RudidiveItem::List items;
        const int count = 1 + random.below(p == 0 ? 14 : 37);
        for (int i = 0; i < count; ++i) {
            // About one item in five is a folder.
            if (random.chance(20)) {
                const QString folderId = QStringLiteral("f%1").arg(next++);
                RudidiveItem::List inner;
                // Now and then one large enough to need several pages in a small folder grid.
                const int members = random.chance(10) ? 20 + random.below(40) : 1 + random.below(4);
                for (int m = 0; m < members; ++m) {
                    const QString id = QStringLiteral("a%1").arg(next++);
                    // Every app id, including those inside folders, goes into the set that the
                    // exactly-once check compares against.
                    apps->insert(id);
                    inner.push_back(app(id));
                }
                // 70% of folders get the title F plus their id; the rest have none.
                const bool titled = random.chance(70);
                items.push_back(RudidiveItem::makeFolder(
                    folderId, titled ? std::optional<QString>(QStringLiteral("F") + folderId) : std::nullopt,
                    {page(folderId + QStringLiteral("-p"), inner)}));
            } else {
                const QString id = QStringLiteral("a%1").arg(next++);
                apps->insert(id);
                items.push_back(app(id));
            }
        }
        roots.push_back(RudidiveItem::makePage(QStringLiteral("page-%1").arg(p), std::nullopt, items));
    }
    return roots;
}

// Another arrangement of the same applications, as a rescan or another window might write:
// one item moves to another root page, or two root pages swap.
RudidiveItem::List shuffledLayout(Random& random, RudidiveItem::List roots) {
    if (roots.empty()) {
        return roots;
    }
    // In 30% of calls two pages swap; a and b may be the same draw, which leaves the order
    // unchanged.
    if (roots.size() >= 2 && random.chance(30)) {
        const int a = random.below(static_cast<int>(roots.size()));
        const int b = random.below(static_cast<int>(roots.size()));
        std::swap(roots[static_cast<std::size_t>(a)], roots[static_cast<std::size_t>(b)]);
        return roots;
    }
    const int from = random.below(static_cast<int>(roots.size()));
    const int to = random.below(static_cast<int>(roots.size()));
    RudidiveItem::List source = roots[static_cast<std::size_t>(from)].children();
    // A page with fewer than two items is left alone, so moving an item never empties its source
    // page.
    if (source.size() < 2) {
        return roots;
    }
    const int index = random.below(static_cast<int>(source.size()));
    const RudidiveItem moved = source[static_cast<std::size_t>(index)];
    source.erase(source.begin() + index);
    roots[static_cast<std::size_t>(from)] = roots[static_cast<std::size_t>(from)].withChildren(source);
    // The target is read after the source was rewritten. When from equals to, this moves the item
    // within one page rather than duplicating it.
    RudidiveItem::List target = roots[static_cast<std::size_t>(to)].children();
    target.insert(target.begin() + random.below(static_cast<int>(target.size()) + 1), moved);
    roots[static_cast<std::size_t>(to)] = roots[static_cast<std::size_t>(to)].withChildren(target);
    return roots;
}

// A pointer position that matters to the rules: an item's middle or edge, a gap, the edges of
// the grid, the insets, or anywhere.
Point randomPoint(Random& random, const ArrangingTestWorld& world) {
    // The count, width and height are those of the grid now shown, which is a folder's grid while
    // one is open.
    const int count = static_cast<int>(world.vm->filteredItems().size());
    const double width = world.vm->shownGridFrame().size.width;
    const double height = world.vm->shownGridFrame().size.height;
    switch (random.below(7)) {
        // Two of the seven choices land within four points of an item's centre. With no items
        // shown, these fall through to a gap, then to the left inset.
        case 0:
        case 1:
            if (count > 0) {
                const Point c = world.centre(random.below(count));
                return {c.x + random.between(-4, 4), c.y + random.between(-4, 4)};
            }
            [[fallthrough]];
        case 2:
            if (count > 0) {
                return world.gapAfter(random.below(count));
            }
            [[fallthrough]];
        case 3:
            return {random.between(0, 60), random.between(0, height)};
        case 4:
            return {width - random.between(0, 60), random.between(0, height)};
        case 5:
            if (count > 0) {
                // Lands within 12 points of an item's left edge, inside the 16-point band that a
                // folder grid uses for insertion.
                const Rect frame = world.geometry().frameOfItem(random.below(count));
                return {frame.minX() + random.between(0, 12), frame.midY()};
            }
            [[fallthrough]];
        // Covers choice 6 and any fallthrough, ranging up to 20 points beyond every side of the
        // grid.
        default:
            return {random.between(-20, width + 20), random.between(-20, height + 20)};
    }
}

// The dragged item, while on the shown page it was taken from, stands where its last reorder put it.
QString dragReorderFault(const ArrangingTestWorld& world) {
    const auto& drag = world.state().drag();
    // The check applies only when a reorder is recorded on the page the drag came from, and never
    // to a main grid filtered by search.
    if (!drag || !drag->hoverIndex || !drag->isFromPage(world.state().pageIndex()) ||
        (!world.vm->isShowingFolder() && world.state().isSearching())) {
        return {};
    }
    const int shownAt = static_cast<int>(ids(world.vm->filteredItems()).indexOf(drag->item.id()));
    // A shownAt of −1 means the item is not shown at all, which this check does not judge.
    if (shownAt >= 0 && shownAt != *drag->hoverIndex) {
        return QStringLiteral("%1 is shown at %2 after its reorder to %3")
            .arg(drag->item.id())
            .arg(shownAt)
            .arg(*drag->hoverIndex);
    }
    return {};
}

// With no drag, an open folder cut again for a new window size or grid is stored as shown.
QString openFolderStoreFault(const ArrangingTestWorld& world) {
    const auto& open = world.state().openFolder();
    // The check is skipped while any drag or drag session is in progress.
    if (!open || world.state().drag() || world.state().isDragSessionActive()) {
        return {};
    }
    for (const auto& root : world.store.roots) {
        for (const auto& item : root.children()) {
            if (item.id() != open->folder.id()) {
                continue;
            }
            QStringList stored;
            for (const auto& folderPage : item.children()) {
                stored << ids(folderPage.children()).join(QLatin1Char(' '));
            }
            QStringList shown;
            for (const auto& folderPage : open->pages) {
                // Empty shown pages are dropped before comparing, because the stored layout must
                // never hold an empty page.
                if (!folderPage.empty()) {
                    shown << ids(folderPage).join(QLatin1Char(' '));
                }
            }
            if (stored != shown) {
                return QStringLiteral("folder %1 is shown as [%2] but stored as [%3]")
                    .arg(item.id(), shown.join(QStringLiteral(" | ")), stored.join(QStringLiteral(" | ")));
            }
        }
    }
    return {};
}

// Input that arrives while arranging: typing, search text, keys, a new window size or grid, a
// store reloading the same layout, or a second drag begun while one is carried.
const char* interleaveOther(Random& random, ArrangingTestWorld& world) {
    // Nine choices; default covers the ninth.
    switch (random.below(9)) {
        case 0: {
            static const char* const letters[] = {"a", "1", "f", " ", "z"};
            world.type(QString::fromLatin1(letters[random.below(5)]));
            return "type";
        }
        case 1: {
            static const char* const texts[] = {"", "a1", "  ", "zz", "a"};
            // runReady lets work scheduled by the text change run before the next step.
            world.vm->searchFieldTextChanged(QString::fromLatin1(texts[random.below(5)]));
            world.scheduler.runReady();
            return "search text";
        }
        case 2:
            world.key(KeyEvent::Key::escape);
            return "escape";
        case 3: {
            static const KeyEvent::Key keys[] = {
                KeyEvent::Key::left,  KeyEvent::Key::right,     KeyEvent::Key::up,       KeyEvent::Key::down,
                KeyEvent::Key::enter, KeyEvent::Key::returnKey, KeyEvent::Key::character};
            world.key(keys[random.below(7)], random.chance(20) ? KeyEvent::command : KeyEvent::none);
            return "key";
        }
        case 4: {
            static const Size sizes[] = {{1440, 900}, {1000, 700}, {800, 600}, {1920, 1080}, {1300, 820}};
            const Size size = sizes[random.below(5)];
            // The session and the view model both receive the new size, then scheduled work runs.
            world.session->setRootSize(size);
            world.vm->relayout(size);
            world.scheduler.runReady();
            return "resize";
        }
        case 5:
            // Rows and columns are each set to between 3 and 9.
            world.settings->rows.set(3 + random.below(7));
            world.settings->columns.set(3 + random.below(7));
            world.scheduler.runReady();
            return "grid";
        case 6:
            // Half the time the same roots are written back; otherwise only the reset notification
            // fires.
            if (random.chance(50)) {
                world.store.setRootPages(world.store.roots);
            } else {
                world.store.layoutReset.notify();
            }
            world.scheduler.runReady();
            return "store reload";
        case 7: {
            const int count = static_cast<int>(world.vm->filteredItems().size());
            // The second session begins only if the controller returns a writer for the chosen
            // item.
            if (count > 0 && world.arranging->pasteboardWriterForItem(random.below(count))) {
                world.arranging->draggingSessionWillBegin();
            }
            world.scheduler.runReady();
            return "second drag";
        }
        default:
            // Drops any drag in progress, then begins a new one and rests 0.05–0.6 s at a
            // rule-relevant point.
            if (world.state().isDragSessionActive()) {
                world.drop();
            }
            if (const int count = static_cast<int>(world.vm->filteredItems().size()); count > 0) {
                world.beginDrag(random.below(count));
                world.restAt(randomPoint(random, world), random.between(0.05, 0.6));
            }
            return "drop and drag again";
    }
}

// Counters summed over all seeds and printed at the end to show how much each rule was exercised.
struct RunFigures {
    long sequences = 0;
    long operations = 0;
    long dragStepsInFolder = 0;  // steps of a drag with a folder open
    // Counts folders whose id does not start with f; every generated folder's id does, so these
    // are the folders made during the run.
    long foldersMade = 0;
};

// Runs one sequence; the fault found, or an empty string.
QString runSequence(std::uint32_t seed, RunFigures& figures) {
    Random random(seed);
    std::set<QString> apps;
    ArrangingTestWorld world(randomLayout(random, &apps));
    world.start();
    ArrangingController& arranging = *world.arranging;

    // layoutFault fills counts with each id's occurrences in the stored roots. At most one
    // placeholder may be shown during a drag, and none otherwise. Exactly-once is checked only
    // with no drag, because a carried item is absent from the store.
    const auto check = [&](int step, const char* what) -> QString {
        std::map<QString, int> counts;
        const QString fault = layoutFault(world.store.roots, &counts);
        if (!fault.isEmpty()) {
            return QStringLiteral("step %1 (%2): %3").arg(step).arg(QLatin1String(what), fault);
        }
        const bool dragInProgress = world.state().drag() || world.state().isDragSessionActive();
        const auto& shown = world.vm->filteredItems();
        const auto placeholders = std::count_if(shown.begin(), shown.end(), [](const RudidiveItem& item) {
            return item.id() == QStringLiteral("placeholder");
        });
        if (placeholders > (dragInProgress ? 1 : 0)) {
            return QStringLiteral("step %1 (%2): %3 placeholders shown")
                .arg(step)
                .arg(QLatin1String(what))
                .arg(placeholders);
        }
        if (!dragInProgress) {
            for (const QString& id : apps) {
                if (counts[id] != 1) {
                    return QStringLiteral("step %1 (%2): %3 is missing").arg(step).arg(QLatin1String(what), id);
                }
            }
        }
        return {};
    };

    std::set<QString> made;
    // Each sequence has 20 to 79 steps.
    const int steps = 20 + random.below(60);
    for (int step = 0; step < steps; ++step) {
        ++figures.operations;
        const char* what = "";
        // Read before the step, so the step is chosen by the state it starts from.
        const bool dragging = world.state().isDragSessionActive();
        const int choice = random.below(100);
        // The 25% interleave draw is independent of choice. Without a drag, choices 30–81 skip
        // every drag branch and land on wait.
        if (random.chance(25)) {
            what = interleaveOther(random, world);
        } else if (!dragging && choice < 30) {
            what = "drag";
            const int count = static_cast<int>(world.vm->filteredItems().size());
            if (count > 0) {
                world.beginDrag(random.below(count));
            }
        } else if (dragging && choice < 55) {
            what = "move";
            world.moveTo(randomPoint(random, world));
            // In 40% of moves the pointer rests 0.05–1.6 s, long enough to reach the bubble and
            // folder-opening waits.
            if (random.chance(40)) {
                world.restAt(*world.lastDragPoint, random.between(0.05, 1.6));
            }
        } else if (dragging && choice < 65) {
            what = "drop";
            world.drop();
        } else if (dragging && choice < 70) {
            what = "end outside";
            world.endOutside();
        } else if (dragging && choice < 75) {
            what = "leave folder";
            arranging.dragExitedFolderGrid();
        } else if (choice < 82) {
            what = "wait";
            world.advance(random.between(0.01, 1.2));
        } else if (choice < 86) {
            what = "layout change";
            world.store.setRootPages(shuffledLayout(random, world.store.roots));
            world.scheduler.runReady();
        } else if (choice < 90) {
            what = "open folder";
            const auto& items = world.vm->filteredItems();
            // Opens the first folder shown, passing a random flag as activateItem's second
            // argument.
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (items[i].content().isFolder()) {
                    world.vm->activateItem(static_cast<int>(i), random.chance(50));
                    break;
                }
            }
            world.scheduler.runReady();
        } else if (choice < 93) {
            what = "close folder";
            world.vm->closeFolder();
            world.scheduler.runReady();
        } else if (choice < 96) {
            what = "rename";
            // The names include blank, whitespace-only and padded titles.
            static const char* const names[] = {"  ", "Games", " Work \n", "", "Tools"};
            arranging.folderTitleEditingEnded(QString::fromUtf8(names[random.below(5)]));
        } else {
            what = "page";
            world.vm->goToPage(random.below(4));
            world.scheduler.runReady();
        }
        if (std::getenv("TILEBLOOM_ARRANGING_TRACE")) {
            std::cerr << step << " " << what << " folder=" << (world.vm->isShowingFolder() ? "yes" : "no")
                      << " page=" << world.vm->currentPageIndex() << " shown=["
                      << ids(world.vm->filteredItems()).join(' ').toStdString()
                      << "] dragged=" << (world.state().drag() ? world.state().drag()->item.id().toStdString() : "-")
                      << " source=" << (world.state().drag() ? world.state().drag()->source.page.value_or(-1) : -99)
                      << " hover=" << (world.state().drag() ? world.state().drag()->hoverIndex.value_or(-1) : -99)
                      << " store=" << world.rootPageIds().join(" | ").toStdString() << "\n";
        }
        if (world.state().isDragSessionActive() && world.vm->isShowingFolder()) {
            ++figures.dragStepsInFolder;
        }
        // Each new folder is counted once, using the made set.
        for (const auto& root : world.store.roots) {
            for (const auto& item : root.children()) {
                if (item.content().isFolder() && !item.id().startsWith(QLatin1Char('f')) &&
                    made.insert(item.id()).second) {
                    ++figures.foldersMade;
                }
            }
        }
        if (const QString fault = check(step, what); !fault.isEmpty()) {
            return fault;
        }
        // The open-folder check runs only after a resize or grid change, and the reorder check
        // runs after every step.
        const bool relayout = what == std::string_view("resize") || what == std::string_view("grid");
        for (const QString& fault : {dragReorderFault(world), relayout ? openFolderStoreFault(world) : QString()}) {
            if (!fault.isEmpty()) {
                return QStringLiteral("step %1 (%2): %3").arg(step).arg(QLatin1String(what), fault);
            }
        }
    }
    // Settle: the drag ends outside, the folder closes, every timer runs out.
    if (world.state().isDragSessionActive() || world.state().drag()) {
        world.endOutside();
    }
    // Two seconds let pending timers finish; the folder then closes and timers run out again
    // before the final check.
    world.advance(2);
    world.vm->closeFolder();
    world.advance(2);
    ++figures.sequences;
    // Passing steps as the step number labels the settled check after the last real step.
    return check(steps, "settled");
}

std::vector<std::uint32_t> seedsToRun() {
    // A single seed overrides the count; a value strtoul cannot parse yields seed 0.
    if (const char* one = std::getenv("TILEBLOOM_ARRANGING_SEED")) {
        return {static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10))};
    }
#ifdef TILEBLOOM_TEST_SANITIZED
    long count = 1000;
#else
    long count = 20000;
#endif
    if (const char* many = std::getenv("TILEBLOOM_ARRANGING_SEEDS")) {
        // Zero, a negative number or an unparsable value all give one seed, seed 0.
        count = std::max(1L, std::strtol(many, nullptr, 10));
    }
    std::vector<std::uint32_t> seeds;
    for (long i = 0; i < count; ++i) {
        seeds.push_back(static_cast<std::uint32_t>(i));
    }
    return seeds;
}

// Stops after five failing seeds, each printed with its reproduce variable; the figures are
// printed and recorded either way.
TEST(NeverLoseItems, RandomRearrangingKeepsEveryApplicationExactlyOnce) {
    RunFigures figures;
    int failures = 0;
    for (const std::uint32_t seed : seedsToRun()) {
        const QString fault = runSequence(seed, figures);
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ": " << fault.toStdString()
                          << " (reproduce with TILEBLOOM_ARRANGING_SEED=" << seed << ")";
            if (failures >= 5) {
                break;
            }
        }
    }
    std::cout << "[ figures  ] " << figures.sequences << " sequences, " << figures.operations << " operations, "
              << figures.dragStepsInFolder << " drag steps in an open folder, " << figures.foldersMade
              << " folders made\n";
    // The long totals are narrowed to int for RecordProperty.
    RecordProperty("sequences", static_cast<int>(figures.sequences));
    RecordProperty("operations", static_cast<int>(figures.operations));
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tb::test

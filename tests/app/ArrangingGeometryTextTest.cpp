#include "app/ArrangingGeometryText.h"

#include "arranging/ArrangingTestWorld.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>

#include <vector>

namespace tb::test {
namespace {

// The line read back as a script does: the cells in order, the other fields by name.
struct ParsedLine {
    struct Cell {
        QString id;
        Point at;
    };
    std::vector<Cell> cells;
    std::vector<Point> dots;
    QMap<QString, QString> fields;
};

Point parsePoint(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    return parts.size() >= 2 ? Point{parts[0].toDouble(), parts[1].toDouble()} : Point{-1, -1};
}

// Splits at spaces outside double quotes; a quoted word loses its quotes and escapes.
QStringList words(const QString& line) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar next = line[++i];
            current += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(' ') && !quoted) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

ParsedLine parse(const QString& line) {
    ParsedLine parsed;
    const QStringList all = words(line);
    int i = 0;
    while (i < all.size()) {
        const QString& word = all[i++];
        const auto equals = word.indexOf(QLatin1Char('='));
        const QString key = word.left(equals);
        const QString value = word.mid(equals + 1);
        parsed.fields[key] = value;
        if (key == QLatin1String("cells")) {
            for (int n = value.toInt(); n > 0 && i < all.size(); --n, ++i) {
                const auto at = all[i].lastIndexOf(QLatin1Char('@'));
                parsed.cells.push_back({all[i].left(at), parsePoint(all[i].mid(at + 1))});
            }
        } else if (key == QLatin1String("dots")) {
            for (int n = value.toInt(); n > 0 && i < all.size(); --n, ++i) {
                parsed.dots.push_back(parsePoint(all[i]));
            }
        }
    }
    return parsed;
}

struct GeometryWorld : ArrangingTestWorld {
    using ArrangingTestWorld::ArrangingTestWorld;

    ParsedLine line() const { return parse(arrangingGeometryLine(*vm, *arranging)); }
    // A window point as the window hands it to the shown grid.
    Point inGrid(Point window) const { return window - vm->shownGridFrame().origin; }
    std::optional<QString> idUnder(Point window) const {
        const auto index = vm->itemAtGridPoint(inGrid(window));
        return index ? std::optional<QString>(vm->filteredItems()[static_cast<std::size_t>(*index)].id()) : std::nullopt;
    }
};

RudidiveItem::List twoPagesAndAFolder() {
    RudidiveItem::List first = apps(QStringLiteral("a"), 33);
    first.push_back(folder(QStringLiteral("f"), QStringLiteral("Tools"), apps(QStringLiteral("in"), 12)));
    return {page(QStringLiteral("p0"), first), page(QStringLiteral("p1"), apps(QStringLiteral("b"), 4))};
}

// Every listed cell is where a press finds its item, in the main grid and in an open folder,
// on screens of different sizes; the gap half a pitch to a cell's right takes the dragged item
// after that cell.
TEST(ArrangingGeometryText, CellsAreWhereAPressFindsTheirItemAndGapsLieHalfAPitchToTheRight) {
    struct Case {
        Size root;
        bool inFolder;
        int expectedCells;
    };
    const Case cases[] = {
        {{1440, 900}, false, 34},
        {{1920, 1080}, false, 34},
        {{1280, 720}, false, 34},
        {{1440, 900}, true, 12},
        {{1920, 1080}, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 folder=%3").arg(c.root.width).arg(c.root.height).arg(c.inFolder).toStdString());
        GeometryWorld world(twoPagesAndAFolder());
        world.show(c.root);
        world.arranging = &world.session->arranging();
        if (c.inFolder) {
            world.vm->openFolder(world.vm->filteredItems().back());
            world.advance(1);
            ASSERT_TRUE(world.vm->isShowingFolder());
        }
        const ParsedLine line = world.line();
        EXPECT_EQ(line.fields.value(QStringLiteral("grid")), c.inFolder ? QStringLiteral("folder") : QStringLiteral("main"));
        ASSERT_EQ(static_cast<int>(line.cells.size()), c.expectedCells);
        for (std::size_t i = 0; i < line.cells.size(); ++i) {
            EXPECT_EQ(line.cells[i].id, world.vm->filteredItems()[i].id());
            EXPECT_EQ(world.idUnder(line.cells[i].at), line.cells[i].id) << "cell " << i;
        }
        // The gap after the first cell of the first row: dragging the last cell there puts it second.
        const Point pitch = parsePoint(line.fields.value(QStringLiteral("pitch")));
        const Point gap{line.cells[0].at.x + pitch.x / 2, line.cells[0].at.y};
        EXPECT_EQ(world.idUnder(gap), std::nullopt);
        EXPECT_EQ(world.arranging->insertionIndex(world.inGrid(gap)), std::optional<int>(1));
        // One pitch down from the first cell is the first cell of the second row.
        const int columns = line.fields.value(QStringLiteral("cols")).toInt();
        ASSERT_GT(c.expectedCells, columns);
        EXPECT_EQ(world.idUnder({line.cells[0].at.x, line.cells[0].at.y + pitch.y}),
                  line.cells[static_cast<std::size_t>(columns)].id);
    }
}

TEST(ArrangingGeometryText, ADotsCentreTurnsToItsPageAndOnePageShowsNoDots) {
    GeometryWorld world(twoPagesAndAFolder());
    world.start();
    const ParsedLine line = world.line();
    ASSERT_EQ(line.dots.size(), 2u);
    world.vm->pageControlMouseDown(line.dots[1]);
    world.advance(2);
    EXPECT_EQ(world.vm->displayedPageIndex(), 1);
    EXPECT_EQ(world.line().cells.front().id, QStringLiteral("b0"));

    GeometryWorld single({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 3))});
    single.start();
    EXPECT_TRUE(single.line().dots.empty());
    EXPECT_EQ(single.line().fields.value(QStringLiteral("dots")), QStringLiteral("0"));
}

TEST(ArrangingGeometryText, TheOpenFolderHasAPanelAroundItsGridWithTheTitleAboveTheGrid) {
    GeometryWorld world(twoPagesAndAFolder());
    world.start();
    EXPECT_EQ(world.line().fields.value(QStringLiteral("panel")), QStringLiteral("-"));
    EXPECT_EQ(world.line().fields.value(QStringLiteral("title")), QStringLiteral("-"));
    world.vm->openFolder(world.vm->filteredItems().back());
    world.advance(1);
    const ParsedLine line = world.line();
    const QStringList panel = line.fields.value(QStringLiteral("panel")).split(QLatin1Char(','));
    ASSERT_EQ(panel.size(), 4);
    const Rect panelRect = Rect::make(panel[0].toDouble(), panel[1].toDouble(), panel[2].toDouble(), panel[3].toDouble());
    const Rect folderGrid = world.vm->rootLayout().folderGrid;
    const Point title = parsePoint(line.fields.value(QStringLiteral("title")));
    EXPECT_TRUE(panelRect.contains(title));
    EXPECT_LT(title.y, folderGrid.minY());
    EXPECT_TRUE(panelRect.contains(folderGrid.origin));
    EXPECT_TRUE(panelRect.contains({folderGrid.maxX() - 1, folderGrid.maxY() - 1}));
}

// The drag's steps as a script waits on them: the dragged item, where it stands, the bubble's
// phases over another application, and the folder made from both opening with the item detached.
TEST(ArrangingGeometryText, TheDragAndTheBubbleAreReportedStepByStep) {
    GeometryWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 6))});
    world.start();
    EXPECT_EQ(world.line().fields.value(QStringLiteral("drag")), QStringLiteral("none"));
    EXPECT_EQ(world.line().fields.value(QStringLiteral("dragged")), QStringLiteral("-"));
    ASSERT_TRUE(world.beginDrag(0));
    ParsedLine line = world.line();
    EXPECT_EQ(line.fields.value(QStringLiteral("drag")), QStringLiteral("moving"));
    EXPECT_EQ(line.fields.value(QStringLiteral("dragged")), QStringLiteral("a0"));
    EXPECT_EQ(line.fields.value(QStringLiteral("detached")), QStringLiteral("no"));

    world.restAt(world.gapAfter(2), 0.3);
    EXPECT_EQ(world.line().fields.value(QStringLiteral("hover")), QStringLiteral("3"));

    // Resting on another application: the bubble grows, holds and fades, then the folder opens.
    const Point target = world.centre(4);
    const QStringList expected = {QStringLiteral("growing"), QStringLiteral("holding"), QStringLiteral("fading")};
    QStringList seen;
    for (int step = 0; step < 60 && !world.vm->isShowingFolder(); ++step) {
        world.restAt(target, 0.05);
        const QString phase = world.line().fields.value(QStringLiteral("bubble"));
        if (phase != QLatin1String("none") && (seen.isEmpty() || seen.back() != phase)) {
            seen << phase;
        }
        if (phase == QLatin1String("growing")) {
            EXPECT_EQ(world.line().fields.value(QStringLiteral("hovering")), world.vm->filteredItems()[4].id());
        }
    }
    EXPECT_EQ(seen, expected);
    line = world.line();
    EXPECT_EQ(line.fields.value(QStringLiteral("grid")), QStringLiteral("folder"));
    EXPECT_EQ(line.fields.value(QStringLiteral("detached")), QStringLiteral("yes"));
    EXPECT_EQ(line.fields.value(QStringLiteral("drag")), QStringLiteral("moving"));

    world.drop();
    world.advance(1);
    line = world.line();
    EXPECT_EQ(line.fields.value(QStringLiteral("drag")), QStringLiteral("none"));
    EXPECT_EQ(line.fields.value(QStringLiteral("hover")), QStringLiteral("-"));
    EXPECT_EQ(line.fields.value(QStringLiteral("bubble")), QStringLiteral("none"));
}

// Ids come from layout files and desktop entries: one with a space, a quote or a backslash is
// quoted so the line still splits into one word per cell, and reads back to the same id.
TEST(ArrangingGeometryText, IdsThatWouldBreakTheLineAreQuotedAndReadBack) {
    const QStringList odd = {QStringLiteral("with space"), QStringLiteral("quote\"d"), QStringLiteral("back\\slash"),
                             QStringLiteral("at@sign"), QStringLiteral("plain.id")};
    RudidiveItem::List items;
    for (const QString& id : odd) {
        items.push_back(app(id));
    }
    GeometryWorld world({page(QStringLiteral("p0"), items)});
    world.start();
    const QString text = arrangingGeometryLine(*world.vm, *world.arranging);
    EXPECT_TRUE(text.contains(QStringLiteral("\"with space\"@")));
    EXPECT_TRUE(text.contains(QStringLiteral(" plain.id@")));
    const ParsedLine line = world.line();
    ASSERT_EQ(line.cells.size(), static_cast<std::size_t>(odd.size()));
    for (int i = 0; i < odd.size(); ++i) {
        EXPECT_EQ(line.cells[static_cast<std::size_t>(i)].id, odd[i]);
        EXPECT_EQ(world.idUnder(line.cells[static_cast<std::size_t>(i)].at), odd[i]);
    }
    EXPECT_EQ(line.fields.value(QStringLiteral("grid")), QStringLiteral("main"));
}

}  // namespace
}  // namespace tb::test

// tilebloomctl simulate: drives the launcher core from a script in virtual time and prints what
// happens, so behaviours can be checked line by line without a display.

#include "CtlCommand.h"
#include "SimulateWorld.h"

#include "launcher/FlowLayoutGeometry.h"
#include "model/LayoutDump.h"
#include "model/LayoutFileCodec.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace tb::ctl {
namespace {

const QString kHelp = QStringLiteral(
    "usage: tilebloomctl simulate [SCRIPT]\n"
    "\n"
    "Runs the launcher's logic in virtual time with an in-memory layout and settings, reading one\n"
    "command per line from SCRIPT or standard input, and prints what happens. Lines starting\n"
    "with # are comments. Nothing is saved and no application is started.\n"
    "\n"
    "  layout FILE | grid ROWS COLUMNS | threshold T | view WIDTH HEIGHT | show\n"
    "  swipe-detector off | advance SECONDS\n"
    "  key NAME [shift|ctrl|alt|cmd|repeat...]   NAME: return enter escape left right up down space or a character\n"
    "  type TEXT | focus search|grid | search TEXT\n"
    "  press X Y | move X Y | release X Y | click INDEX | longpress INDEX | pagedot I\n"
    "  background press|move|release X Y\n"
    "  wheel DY | scroll began|changed|ended DX | swipe began|changed|ended DX VX\n"
    "  option down|up | menu INDEX | choose open|reveal\n"
    "  drag INDEX | drag-move X Y | drag-exit | drop | drag-end | rename TEXT\n"
    "  print state|page|pages|layout|offset|drag\n");

constexpr double kLongestAdvance = 86400;

struct ScriptError {
    QString message;
};

double number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        throw ScriptError{QStringLiteral("not a number: \"%1\"").arg(text)};
    }
    return value;
}

int integer(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        throw ScriptError{QStringLiteral("not a whole number: \"%1\"").arg(text)};
    }
    return value;
}

void expectCount(const QStringList& words, int count) {
    if (words.size() != count + 1) {
        throw ScriptError{QStringLiteral("%1 takes %2 argument(s)").arg(words.first()).arg(count)};
    }
}

QString escaped(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return out;
}

QString idsOf(const RudidiveItem::List& items) {
    QStringList ids;
    for (const RudidiveItem& item : items) {
        ids << item.id();
    }
    return ids.join(QLatin1Char(' '));
}

class Simulator {
public:
    Simulator() : world_([](const QString& line) { printLine(line); }) {}

    void run(int lineNumber, const QString& line);

private:
    LauncherViewController& vm() { return world_.controller(); }
    [[nodiscard]] std::optional<Point> itemCenter(int index);
    void key(const QStringList& words);
    void print(const QString& what);
    void pointer(const QString& action, Point location);
    void background(const QString& action, Point location);
    void loadLayout(const QString& path);
    void drag(const QStringList& words);

    SimulateWorld world_;
};

std::optional<Point> Simulator::itemCenter(int index) {
    if (index < 0 || index >= static_cast<int>(vm().filteredItems().size())) {
        return std::nullopt;
    }
    const FlowLayoutGeometry geometry(vm().flowLayout(), vm().shownGridFrame().size.width);
    return geometry.frameOfItem(index).center();
}

void Simulator::loadLayout(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ScriptError{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    }
    auto decoded = LayoutFileCodec::decode(file.readAll());
    if (!decoded) {
        throw ScriptError{QStringLiteral("%1 is not a layout file: %2").arg(path, decoded.error().message)};
    }
    world_.itemManager->setRootPages(std::move(decoded).value());
}

void Simulator::key(const QStringList& words) {
    if (words.size() < 2) {
        throw ScriptError{QStringLiteral("key needs a key name")};
    }
    KeyEvent event;
    const QString name = words[1];
    using Key = KeyEvent::Key;
    const std::pair<const char*, Key> named[] = {
        {"return", Key::returnKey}, {"enter", Key::enter}, {"escape", Key::escape}, {"left", Key::left},
        {"right", Key::right},      {"up", Key::up},       {"down", Key::down}};
    bool found = false;
    for (const auto& [text, key] : named) {
        if (name == QLatin1String(text)) {
            event.key = key;
            found = true;
        }
    }
    if (!found) {
        if (name == QStringLiteral("space")) {
            event.text = QStringLiteral(" ");
        } else if (name.toUcs4().size() == 1) {
            event.text = name;
        } else {
            throw ScriptError{QStringLiteral("unknown key \"%1\"").arg(name)};
        }
    }
    for (const QString& modifier : words.mid(2)) {
        if (modifier == QStringLiteral("shift")) {
            event.modifiers |= KeyEvent::shift;
        } else if (modifier == QStringLiteral("ctrl")) {
            event.modifiers |= KeyEvent::control;
        } else if (modifier == QStringLiteral("alt")) {
            event.modifiers |= KeyEvent::option;
        } else if (modifier == QStringLiteral("cmd")) {
            event.modifiers |= KeyEvent::command;
        } else if (modifier == QStringLiteral("repeat")) {
            event.isRepeat = true;
        } else {
            throw ScriptError{QStringLiteral("unknown modifier \"%1\"").arg(modifier)};
        }
    }
    world_.session().keyDown(event);
}

void Simulator::print(const QString& what) {
    LauncherViewController& controller = vm();
    if (what == QStringLiteral("state")) {
        const auto selected = controller.selectedIndex();
        const QString selectedId =
            selected ? controller.filteredItems()[static_cast<std::size_t>(*selected)].id() : QStringLiteral("-");
        const auto& folder = controller.activeFolder();
        printLine(QStringLiteral("page=%1/%2 search=\"%3\" selected=%4 folder=%5 edit=%6 transition=%7")
                      .arg(controller.displayedPageIndex())
                      .arg(controller.displayedPages().size())
                      .arg(escaped(controller.searchText()), selectedId, folder ? folder->id() : QStringLiteral("-"),
                           controller.isWiggleActive() ? QStringLiteral("on") : QStringLiteral("off"),
                           controller.transitions().state().name()));
    } else if (what == QStringLiteral("page")) {
        printLine(idsOf(controller.filteredItems()));
    } else if (what == QStringLiteral("pages")) {
        for (const auto& page : controller.pages()) {
            printLine(idsOf(page));
        }
    } else if (what == QStringLiteral("layout")) {
        QString dump = LayoutDump::dump(world_.itemManager->rootPages());
        if (dump.endsWith(QLatin1Char('\n'))) {
            dump.chop(1);
        }
        printLine(dump);
    } else if (what == QStringLiteral("offset")) {
        const double rounded = std::round(world_.view.offset * 100) / 100;
        printLine(QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2));
    } else if (what == QStringLiteral("drag")) {
        const auto& drag = world_.session().state().drag();
        const auto number = [](std::optional<int> value) {
            return value ? QString::number(*value) : QStringLiteral("-");
        };
        // A detached item (carried into or out of a folder) shows its source as -1.
        const QString source = !drag                ? QStringLiteral("-")
                               : drag->isDetached() ? QStringLiteral("-1")
                                                    : number(drag->source.page);
        printLine(QStringLiteral("dragged=%1 source=%2 hover=%3")
                      .arg(drag ? drag->item.id() : QStringLiteral("-"), source,
                           number(drag ? drag->hoverIndex : std::nullopt)));
    } else {
        throw ScriptError{QStringLiteral("print takes state, page, pages, layout, offset or drag")};
    }
}

// The drag commands: a press that the launcher turns into an item drag, then what the
// platform's drag and drop reports to the shown grid.
void Simulator::drag(const QStringList& words) {
    LauncherSession& session = world_.session();
    const QString& command = words.first();
    if (command == QStringLiteral("drag")) {
        expectCount(words, 1);
        const auto center = itemCenter(integer(words[1]));
        if (!center) {
            return;
        }
        // Pressed and moved beyond the long-press slop at once: the drag starts (not while
        // searching: then the press stays the grid's, and nothing is released here).
        const double now = world_.nowSeconds();
        session.gridPointerPressed({*center, now});
        session.gridPointerDragged({{center->x + 3, center->y}, now});
    } else if (command == QStringLiteral("drag-move")) {
        expectCount(words, 2);
        session.itemDragMoved({number(words[1]), number(words[2])});
    } else if (command == QStringLiteral("drag-exit")) {
        expectCount(words, 0);
        session.itemDragExitedFolderGrid();
    } else if (command == QStringLiteral("drop")) {
        expectCount(words, 0);
        std::optional<Point> location = session.lastItemDragLocation();
        if (!location && world_.session().state().drag()) {
            const auto& items = vm().filteredItems();
            for (std::size_t i = 0; i < items.size() && !location; ++i) {
                if (items[i].id() == session.state().drag()->item.id()) {
                    location = itemCenter(static_cast<int>(i));
                }
            }
        }
        session.itemDragDropped(location.value_or(Point{0, 0}));
    } else if (command == QStringLiteral("drag-end")) {
        expectCount(words, 0);
        session.itemDragEndedOutside();
    }
}

void Simulator::pointer(const QString& action, Point location) {
    LauncherSession& session = world_.session();
    const PointerEvent event{location, world_.nowSeconds()};
    if (action == QStringLiteral("press")) {
        session.gridPointerPressed(event);
    } else if (action == QStringLiteral("move")) {
        session.gridPointerDragged(event);
    } else {
        session.gridPointerReleased(event);
    }
}

void Simulator::background(const QString& action, Point location) {
    LauncherSession& session = world_.session();
    const PointerEvent event{location, world_.nowSeconds()};
    if (action == QStringLiteral("press")) {
        session.backgroundPointerPressed(event);
    } else if (action == QStringLiteral("move")) {
        session.backgroundPointerDragged(event);
    } else if (action == QStringLiteral("release")) {
        session.backgroundPointerReleased(event);
    } else {
        throw ScriptError{QStringLiteral("background takes press, move or release")};
    }
}

ScrollPhase scrollPhase(const QString& word) {
    if (word == QStringLiteral("began")) {
        return ScrollPhase::began;
    }
    if (word == QStringLiteral("changed")) {
        return ScrollPhase::changed;
    }
    if (word == QStringLiteral("ended")) {
        return ScrollPhase::ended;
    }
    throw ScriptError{QStringLiteral("phase must be began, changed or ended")};
}

void Simulator::run(int lineNumber, const QString& line) {
    Q_UNUSED(lineNumber);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
        return;
    }
    const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString& command = words.first();
    // The verbatim rest of the line after "COMMAND ", for commands that take text.
    const auto restOfLine = [&line, &command]() {
        const QString body = line.mid(line.indexOf(command) + command.size());
        return body.startsWith(QLatin1Char(' ')) ? body.mid(1) : body;
    };

    if (command == QStringLiteral("layout")) {
        expectCount(words, 1);
        loadLayout(words[1]);
    } else if (command == QStringLiteral("grid")) {
        expectCount(words, 2);
        const double rows = number(words[1]);
        const double columns = number(words[2]);
        world_.settings->rows.set(rows);
        world_.settings->columns.set(columns);
    } else if (command == QStringLiteral("threshold")) {
        expectCount(words, 1);
        world_.settings->pageGestureThreshold.set(number(words[1]));
    } else if (command == QStringLiteral("view")) {
        expectCount(words, 2);
        const double width = number(words[1]);
        const double height = number(words[2]);
        if (width <= 0 || height <= 0) {
            throw ScriptError{QStringLiteral("view needs a positive width and height")};
        }
        world_.resize({width, height});
    } else if (command == QStringLiteral("show")) {
        expectCount(words, 0);
        if (!world_.window.isVisible()) {
            world_.session().showLauncher();
        }
    } else if (command == QStringLiteral("swipe-detector")) {
        expectCount(words, 1);
        if (words[1] != QStringLiteral("off")) {
            throw ScriptError{QStringLiteral("swipe-detector takes off")};
        }
        world_.swipes.startSucceeds = false;
    } else if (command == QStringLiteral("advance")) {
        expectCount(words, 1);
        const double duration = number(words[1]);
        // A day of virtual time at most: the 10 s refresh timer alone makes 8,640 steps of it.
        if (duration < 0 || duration > kLongestAdvance) {
            throw ScriptError{QStringLiteral("advance takes 0 to %1 seconds").arg(kLongestAdvance)};
        }
        vm();
        world_.scheduler.advance(seconds(duration));
    } else if (command == QStringLiteral("key")) {
        key(words);
    } else if (command == QStringLiteral("type")) {
        const QString text = restOfLine();
        for (const char32_t scalar : text.toUcs4()) {
            KeyEvent event;
            event.text = QString::fromUcs4(&scalar, 1);
            world_.session().keyDown(event);
            world_.scheduler.runReady();
        }
    } else if (command == QStringLiteral("focus")) {
        expectCount(words, 1);
        if (words[1] == QStringLiteral("search")) {
            vm().focusSearchField();
        } else if (words[1] == QStringLiteral("grid")) {
            vm().focusGrid();
        } else {
            throw ScriptError{QStringLiteral("focus takes search or grid")};
        }
    } else if (command == QStringLiteral("search")) {
        vm().focusSearchField();
        const QString text = restOfLine();
        world_.view.showSearchText(text);
        vm().searchFieldTextChanged(text);
    } else if (command == QStringLiteral("press") || command == QStringLiteral("move") ||
               command == QStringLiteral("release")) {
        expectCount(words, 2);
        pointer(command, {number(words[1]), number(words[2])});
    } else if (command == QStringLiteral("click") || command == QStringLiteral("longpress")) {
        expectCount(words, 1);
        const int index = integer(words[1]);
        if (const auto center = itemCenter(index)) {
            LauncherSession& session = world_.session();
            session.gridPointerPressed({*center, world_.nowSeconds()});
            if (command == QStringLiteral("longpress")) {
                world_.scheduler.advance(GridPressInterpreter::kLongPressDuration);
            }
            session.gridPointerReleased({*center, world_.nowSeconds()});
        }
    } else if (command == QStringLiteral("background")) {
        expectCount(words, 3);
        background(words[1], {number(words[2]), number(words[3])});
    } else if (command == QStringLiteral("pagedot")) {
        expectCount(words, 1);
        vm().pageControlChanged(integer(words[1]));
    } else if (command == QStringLiteral("wheel")) {
        expectCount(words, 1);
        world_.session().scrollWheel({0, number(words[1]), ScrollPhase::none, ScrollPhase::none, world_.nowSeconds()});
    } else if (command == QStringLiteral("scroll")) {
        expectCount(words, 2);
        world_.session().scrollWheel(
            {number(words[2]), 0, scrollPhase(words[1]), ScrollPhase::none, world_.nowSeconds()});
    } else if (command == QStringLiteral("swipe")) {
        expectCount(words, 3);
        const ScrollPhase phase = scrollPhase(words[1]);
        SwipeSample sample;
        sample.phase = phase == ScrollPhase::began     ? SwipeSamplePhase::began
                       : phase == ScrollPhase::changed ? SwipeSamplePhase::changed
                                                       : SwipeSamplePhase::ended;
        sample.translationX = number(words[2]);
        sample.velocityX = number(words[3]);
        sample.timestamp = world_.nowSeconds();
        vm();
        world_.swipes.deliver(sample);
    } else if (command == QStringLiteral("option")) {
        expectCount(words, 1);
        if (words[1] != QStringLiteral("down") && words[1] != QStringLiteral("up")) {
            throw ScriptError{QStringLiteral("option takes down or up")};
        }
        world_.session().modifierFlagsChanged(words[1] == QStringLiteral("down"));
    } else if (command == QStringLiteral("menu")) {
        expectCount(words, 1);
        vm().showItemMenu(integer(words[1]));
    } else if (command == QStringLiteral("choose")) {
        expectCount(words, 1);
        if (words[1] == QStringLiteral("open")) {
            vm().chooseItemMenuAction(ItemMenu::Action::open);
        } else if (words[1] == QStringLiteral("reveal")) {
            vm().chooseItemMenuAction(ItemMenu::Action::reveal);
        } else {
            throw ScriptError{QStringLiteral("choose takes open or reveal")};
        }
    } else if (command == QStringLiteral("drag") || command == QStringLiteral("drag-move") ||
               command == QStringLiteral("drag-exit") || command == QStringLiteral("drop") ||
               command == QStringLiteral("drag-end")) {
        drag(words);
    } else if (command == QStringLiteral("rename")) {
        world_.session().arranging().folderTitleEditingEnded(restOfLine());
    } else if (command == QStringLiteral("print")) {
        expectCount(words, 1);
        print(words[1]);
    } else {
        throw ScriptError{QStringLiteral("unknown command \"%1\"").arg(command)};
    }
    world_.scheduler.runReady();
}

int runSimulate(const QStringList& arguments) {
    if (wantsHelp(arguments)) {
        return printHelp(kHelp);
    }
    if (arguments.size() > 1) {
        return fail(QStringLiteral("usage: tilebloomctl simulate [SCRIPT]"));
    }
    QFile input;
    if (arguments.isEmpty()) {
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            return fail(QStringLiteral("cannot read standard input"));
        }
    } else {
        input.setFileName(arguments.first());
        if (!input.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("cannot read %1: %2").arg(arguments.first(), input.errorString()));
        }
    }
    Simulator simulator;
    int lineNumber = 0;
    while (!input.atEnd()) {
        QString line = QString::fromUtf8(input.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        ++lineNumber;
        try {
            simulator.run(lineNumber, line);
        } catch (const ScriptError& error) {
            std::fflush(stdout);
            return fail(QStringLiteral("line %1: %2").arg(lineNumber).arg(error.message));
        }
    }
    return 0;
}

const CommandRegistration registration({QStringLiteral("simulate"),
                                        QStringLiteral("run the launcher's logic from a script in virtual time"), kHelp,
                                        runSimulate});

}  // namespace
}  // namespace tb::ctl

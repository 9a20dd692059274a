// tilebloomctl simulate: drives the launcher core from a script in virtual time and prints what
// happens, so behaviours can be checked line by line without a display.

#include "CtlCommand.h"
#include "SimulateWorld.h"

#include "launcher/LauncherStateText.h"
#include "launcher/FlowLayoutGeometry.h"
#include "model/LayoutDump.h"
#include "model/LayoutFileCodec.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace tb::ctl {
namespace {

// Shown at the top of the help and used again as the error when more than one argument is given.
const char* const kUsage = "usage: tilebloomctl simulate [SCRIPT]";
const char* const kIntro =
    "Runs the launcher's logic in virtual time with an in-memory layout and settings, reading one\n"
    "command per line from SCRIPT or standard input, and prints what happens. Lines starting\n"
    "with # are comments. Nothing is saved and no application is started.\n";

// Upper bound, in seconds, for one advance command.
constexpr double kLongestAdvance = 86400;
// Numbers are clamped to this size: coordinates, sizes and deltas beyond it are far off any
// screen already, and much larger ones would overflow where the launcher turns them into whole
// numbers. (Still far above the longest `advance`, so its own range check keeps its message.)
constexpr double kLargestNumber = 1e6;

// Thrown by the parsers and command handlers. runSimulate catches it around each line, reports it
// as "line N: message" and stops the script there.
struct ScriptError {
    QString message;
};

// Rejects unparsable text, NaN and infinities, then clamps what is left. Example: "2e9" becomes
// 1e6 and "-3e7" becomes -1e6, while "abc" throws.
double number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        throw ScriptError{QStringLiteral("not a number: \"%1\"").arg(text)};
    }
    return std::clamp(value, -kLargestNumber, kLargestNumber);
}

// Takes base-10 whole numbers only, so "1.5" and "0x2" throw. Values are not clamped.
int integer(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        throw ScriptError{QStringLiteral("not a whole number: \"%1\"").arg(text)};
    }
    return value;
}

// words includes the command name, so a command with count arguments needs count + 1 words.
// Example: "grid 4" has 2 words where 3 are needed and throws "grid takes 2 argument(s)".
void expectCount(const QStringList& words, int count) {
    if (words.size() != count + 1) {
        throw ScriptError{QStringLiteral("%1 takes %2 argument(s)").arg(words.first()).arg(count)};
    }
}

// The item IDs joined by single spaces; an empty list gives an empty string.
QString idsOf(const RudidiveItem::List& items) {
    QStringList ids;
    for (const RudidiveItem& item : items) {
        ids << item.id();
    }
    return ids.join(QLatin1Char(' '));
}

// One script line: its words, and the verbatim text after the command and one space.
struct ScriptLine {
    // Refers to the word list local to run, so a ScriptLine is only valid while its handler runs.
    const QStringList& words;
    QString rest;
};

// Owns the simulated world and turns each script line into calls on its session, controller, view,
// scheduler and settings. Every line ends with the scheduler's ready work being run.
class Simulator {
public:
    // The world's own printed lines go to standard output together with the command output.
    Simulator() : world_([](const QString& line) { printLine(line); }) {}

    void run(int lineNumber, const QString& line);

    // The commands, one handler each (some share one and look at the command's name).
    void layoutCommand(const ScriptLine& line) { loadLayout(line.words[1]); }
    void gridCommand(const ScriptLine& line);
    void thresholdCommand(const ScriptLine& line);
    void viewCommand(const ScriptLine& line);
    void showCommand(const ScriptLine& line);
    void swipeDetectorCommand(const ScriptLine& line);
    void advanceCommand(const ScriptLine& line);
    void keyCommand(const ScriptLine& line) { key(line.words); }
    void typeCommand(const ScriptLine& line);
    void focusCommand(const ScriptLine& line);
    void searchCommand(const ScriptLine& line);
    void pointerCommand(const ScriptLine& line);
    void clickCommand(const ScriptLine& line);
    void backgroundCommand(const ScriptLine& line);
    // The index is passed on without a range check.
    void pageDotCommand(const ScriptLine& line) { vm().pageControlChanged(integer(line.words[1])); }
    void wheelCommand(const ScriptLine& line);
    void scrollCommand(const ScriptLine& line);
    void swipeCommand(const ScriptLine& line);
    void optionCommand(const ScriptLine& line);
    void menuCommand(const ScriptLine& line) { vm().showItemMenu(integer(line.words[1])); }
    void chooseCommand(const ScriptLine& line);
    void dragCommand(const ScriptLine& line) { drag(line.words); }
    // Uses the verbatim rest of the line, so spaces inside the title are kept, and "rename" alone
    // ends editing with an empty title.
    void renameCommand(const ScriptLine& line) { world_.session().arranging().folderTitleEditingEnded(line.rest); }
    void printCommand(const ScriptLine& line) { print(line.words[1]); }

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

// The index is checked against the shown (filtered) items. The centre comes from the flow layout
// laid out at the shown grid frame's width. Out of range, it returns nothing, and click, longpress
// and drag then do nothing.
std::optional<Point> Simulator::itemCenter(int index) {
    if (index < 0 || index >= static_cast<int>(vm().filteredItems().size())) {
        return std::nullopt;
    }
    const FlowLayoutGeometry geometry(vm().flowLayout(), vm().shownGridFrame().size.width);
    return geometry.frameOfItem(index).center();
}

// The whole file is decoded, and its pages replace the item manager's root pages; a read or decode
// failure stops the script.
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

// A named key sets event.key. Otherwise "space" or any single character sets event.text. Each
// later word adds a modifier or marks the event as a repeat; for example, "key a shift" sends text
// "a" with shift.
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

// Each argument selects one view of the controller, the item manager or the session's drag state;
// any other word throws.
void Simulator::print(const QString& what) {
    LauncherViewController& controller = vm();
    if (what == QStringLiteral("state")) {
        printLine(launcherStateLine(controller));
    } else if (what == QStringLiteral("page")) {
        printLine(idsOf(controller.filteredItems()));
    } else if (what == QStringLiteral("pages")) {
        for (const auto& page : controller.pages()) {
            printLine(idsOf(page));
        }
    } else if (what == QStringLiteral("layout")) {
        QString dump = LayoutDump::dump(world_.itemManager->rootPages());
        // One trailing newline is removed from the dump before printLine gets it.
        if (dump.endsWith(QLatin1Char('\n'))) {
            dump.chop(1);
        }
        printLine(dump);
    } else if (what == QStringLiteral("offset")) {
        // Rounds to two decimals, and the zero test turns -0.0 into 0.0. Example: an offset of
        // -0.004 rounds to -0.0 and prints "0.00", not "-0.00".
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
    // Each word calls one session entry point. "drag" presses the item's centre and moves 3 points
    // right at the same moment; an out-of-range index does nothing.
    LauncherSession& session = world_.session();
    const QString& command = words.first();
    if (command == QStringLiteral("drag")) {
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
        session.itemDragMoved({number(words[1]), number(words[2])});
    } else if (command == QStringLiteral("drag-exit")) {
        session.itemDragExitedFolderGrid();
    } else if (command == QStringLiteral("drop")) {
        // The drop uses the last drag-move location. With none and a drag under way, it falls back
        // to the dragged item's centre among the shown items, and to (0, 0) when that item is not
        // shown either.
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
        session.itemDragEndedOutside();
    }
}

// Only press, move and release reach this through the command table, so any action other than
// press or move is a release.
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

// Shared by scroll and swipe; any word other than the three phases throws.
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

// --- the command table ------------------------------------------------------------------------

constexpr int kAnyArguments = -1;

// One row of the command table. The handler is a member pointer called on the Simulator, and
// argumentCount is checked before the handler runs.
struct SimulateCommandSpec {
    const char* name;
    const char* arguments;  // as the help shows them
    int argumentCount;      // words after the name, or kAnyArguments
    void (Simulator::*handler)(const ScriptLine&);
    const char* help;
};

// Lookup takes the first row whose name matches, and the help lists the rows in this order.
// Commands that share a handler (press, move and release; click and longpress; the drag family)
// pass their own name through words[0].
const SimulateCommandSpec kCommands[] = {
    {"layout", "FILE", 1, &Simulator::layoutCommand, "load a layout file into the store"},
    {"grid", "ROWS COLUMNS", 2, &Simulator::gridCommand, "set the grid size"},
    {"threshold", "T", 1, &Simulator::thresholdCommand, "set the page-swipe distance threshold"},
    {"view", "WIDTH HEIGHT", 2, &Simulator::viewCommand, "resize the launcher's root view"},
    {"show", "", 0, &Simulator::showCommand, "show the launcher window"},
    {"swipe-detector", "off", 1, &Simulator::swipeDetectorCommand, "make the swipe detector fail to start"},
    {"advance", "SECONDS", 1, &Simulator::advanceCommand, "let virtual time pass (at most a day)"},
    {"key", "NAME [shift|ctrl|alt|cmd|repeat...]", kAnyArguments, &Simulator::keyCommand, "press a key (NAME below)"},
    {"type", "TEXT", kAnyArguments, &Simulator::typeCommand, "type the rest of the line, key by key"},
    {"focus", "search|grid", 1, &Simulator::focusCommand, "give the keyboard to the search field or the grid"},
    {"search", "TEXT", kAnyArguments, &Simulator::searchCommand, "set the search field's text"},
    {"press", "X Y", 2, &Simulator::pointerCommand, "press the pointer on the shown grid"},
    {"move", "X Y", 2, &Simulator::pointerCommand, "move the pressed pointer over the shown grid"},
    {"release", "X Y", 2, &Simulator::pointerCommand, "release the pointer on the shown grid"},
    {"click", "INDEX", 1, &Simulator::clickCommand, "click the shown item"},
    {"longpress", "INDEX", 1, &Simulator::clickCommand, "press the shown item for 1.5 seconds"},
    {"pagedot", "I", 1, &Simulator::pageDotCommand, "choose a page on the page dots"},
    {"background", "press|move|release X Y", 3, &Simulator::backgroundCommand, "the pointer on the root view"},
    {"wheel", "DY", 1, &Simulator::wheelCommand, "turn the scroll wheel"},
    {"scroll", "began|changed|ended DX", 2, &Simulator::scrollCommand, "a phased horizontal scroll"},
    {"swipe", "began|changed|ended DX VX", 3, &Simulator::swipeCommand, "a two-finger swipe sample"},
    {"option", "down|up", 1, &Simulator::optionCommand, "hold or release Option"},
    {"menu", "INDEX", 1, &Simulator::menuCommand, "open the shown item's menu"},
    {"choose", "open|reveal", 1, &Simulator::chooseCommand, "choose in the open item menu"},
    {"drag", "INDEX", 1, &Simulator::dragCommand, "press the shown item and move off it: an item drag"},
    {"drag-move", "X Y", 2, &Simulator::dragCommand, "move the item drag over the shown grid"},
    {"drag-exit", "", 0, &Simulator::dragCommand, "the item drag leaves the open folder's grid"},
    {"drop", "", 0, &Simulator::dragCommand, "drop the dragged item where it was last moved"},
    {"drag-end", "", 0, &Simulator::dragCommand, "end the item drag outside the window"},
    {"rename", "TEXT", kAnyArguments, &Simulator::renameCommand, "end editing the open folder's title"},
    {"print", "state|page|pages|layout|offset|drag", 1, &Simulator::printCommand, "print what is shown"},
};

// Two passes: the first builds each synopsis and finds the widest one, and the second pads every
// synopsis to that width so the descriptions line up. A command with no arguments, such as "show",
// gets no trailing space in its synopsis.
QString helpText() {
    QString text = QString::fromLatin1(kUsage) + QStringLiteral("\n\n") + QString::fromLatin1(kIntro) +
                   QStringLiteral("\nCommands:\n");
    int width = 0;
    QStringList synopses;
    for (const SimulateCommandSpec& command : kCommands) {
        QString synopsis = QString::fromLatin1(command.name);
        if (*command.arguments != '\0') {
            synopsis += QLatin1Char(' ') + QString::fromLatin1(command.arguments);
        }
        width = std::max(width, static_cast<int>(synopsis.size()));
        synopses << synopsis;
    }
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        text += QStringLiteral("  ") + synopses[static_cast<qsizetype>(i)].leftJustified(width) + QStringLiteral("  ") +
                QString::fromLatin1(kCommands[i].help) + QLatin1Char('\n');
    }
    return text + QStringLiteral("\nNAME is return, enter, escape, left, right, up, down, space or one character.\n");
}

void Simulator::run(int lineNumber, const QString& line) {
    Q_UNUSED(lineNumber);
    const QString trimmed = line.trimmed();
    // Blank lines and lines whose first non-blank character is '#' are skipped.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
        return;
    }
    // Words are split on spaces with empty words dropped, so "grid  4  5" works; tabs are not
    // separators.
    const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString& name = words.first();
    const auto command =
        std::find_if(std::begin(kCommands), std::end(kCommands),
                     [&name](const SimulateCommandSpec& command) { return name == QLatin1String(command.name); });
    // Anything not in the table throws, and a fixed argument count is enforced here so handlers
    // can index words directly.
    if (command == std::end(kCommands)) {
        throw ScriptError{QStringLiteral("unknown command \"%1\"").arg(name)};
    }
    if (command->argumentCount != kAnyArguments) {
        expectCount(words, command->argumentCount);
    }
    // The verbatim rest of the line after "COMMAND ", for commands that take text.
    QString rest = line.mid(line.indexOf(name) + name.size());
    // rest comes from the untrimmed line and only one space is removed from it. Example: "search
    // foo " gives " foo ", with the extra leading space and the trailing space kept.
    if (rest.startsWith(QLatin1Char(' '))) {
        rest = rest.mid(1);
    }
    (this->*(command->handler))(ScriptLine{words, rest});
    // Runs whatever the command left ready on the scheduler before the next line is read.
    world_.scheduler.runReady();
}

// --- the commands --------------------------------------------------------------------------------

void Simulator::gridCommand(const ScriptLine& line) {
    // Rows and columns go through number, not integer, so fractional values reach the settings,
    // clamped to 1e6.
    const double rows = number(line.words[1]);
    const double columns = number(line.words[2]);
    world_.settings->rows.set(rows);
    world_.settings->columns.set(columns);
}

void Simulator::thresholdCommand(const ScriptLine& line) {
    world_.settings->pageGestureThreshold.set(number(line.words[1]));
}

// Zero or negative sizes throw; sizes are clamped before the check.
void Simulator::viewCommand(const ScriptLine& line) {
    const double width = number(line.words[1]);
    const double height = number(line.words[2]);
    if (width <= 0 || height <= 0) {
        throw ScriptError{QStringLiteral("view needs a positive width and height")};
    }
    world_.resize({width, height});
}

// Shows the launcher only when the window is hidden, so a repeated show does nothing.
void Simulator::showCommand(const ScriptLine&) {
    if (!world_.window.isVisible()) {
        world_.session().showLauncher();
    }
}

void Simulator::swipeDetectorCommand(const ScriptLine& line) {
    if (line.words[1] != QStringLiteral("off")) {
        throw ScriptError{QStringLiteral("swipe-detector takes off")};
    }
    // Affects only later starts of the swipe detector, and nothing turns it back on within a run.
    world_.swipes.startSucceeds = false;
}

void Simulator::advanceCommand(const ScriptLine& line) {
    // number has already clamped the value, so "advance 2e6" arrives as 1e6 and still fails this
    // range check with the advance message.
    const double duration = number(line.words[1]);
    // A day of virtual time at most: the 10 s refresh timer alone makes 8,640 steps of it.
    if (duration < 0 || duration > kLongestAdvance) {
        throw ScriptError{QStringLiteral("advance takes 0 to %1 seconds").arg(kLongestAdvance)};
    }
    vm();
    // Moving virtual time forward lets timers that fall due within the duration fire.
    world_.scheduler.advance(seconds(duration));
}

void Simulator::typeCommand(const ScriptLine& line) {
    // Each code point of the verbatim rest becomes its own keyDown, with ready work run after
    // each. Example: "type a b" sends "a", " " and "b" in turn.
    for (const char32_t scalar : line.rest.toUcs4()) {
        KeyEvent event;
        event.text = QString::fromUcs4(&scalar, 1);
        world_.session().keyDown(event);
        world_.scheduler.runReady();
    }
}

void Simulator::focusCommand(const ScriptLine& line) {
    if (line.words[1] == QStringLiteral("search")) {
        vm().focusSearchField();
    } else if (line.words[1] == QStringLiteral("grid")) {
        vm().focusGrid();
    } else {
        throw ScriptError{QStringLiteral("focus takes search or grid")};
    }
}

void Simulator::searchCommand(const ScriptLine& line) {
    // The field gets focus and the view shows the text before the controller hears of the change,
    // so both see the same text.
    vm().focusSearchField();
    world_.view.showSearchText(line.rest);
    vm().searchFieldTextChanged(line.rest);
}

void Simulator::pointerCommand(const ScriptLine& line) {
    pointer(line.words[0], {number(line.words[1]), number(line.words[2])});
}

void Simulator::clickCommand(const ScriptLine& line) {
    // A click presses and releases at the same point and time. For longpress, virtual time moves
    // by the long-press duration between the two, so timers due by then fire while the pointer is
    // still down.
    const int index = integer(line.words[1]);
    if (const auto center = itemCenter(index)) {
        LauncherSession& session = world_.session();
        session.gridPointerPressed({*center, world_.nowSeconds()});
        if (line.words[0] == QStringLiteral("longpress")) {
            world_.scheduler.advance(GridPressInterpreter::kLongPressDuration);
        }
        session.gridPointerReleased({*center, world_.nowSeconds()});
    }
}

void Simulator::backgroundCommand(const ScriptLine& line) {
    background(line.words[1], {number(line.words[2]), number(line.words[3])});
}

void Simulator::wheelCommand(const ScriptLine& line) {
    // Vertical wheel delta only, with no scroll or momentum phase.
    world_.session().scrollWheel({0, number(line.words[1]), ScrollPhase::none, ScrollPhase::none, world_.nowSeconds()});
}

void Simulator::scrollCommand(const ScriptLine& line) {
    // Horizontal delta with the given phase and no momentum phase.
    world_.session().scrollWheel(
        {number(line.words[2]), 0, scrollPhase(line.words[1]), ScrollPhase::none, world_.nowSeconds()});
}

void Simulator::swipeCommand(const ScriptLine& line) {
    const ScrollPhase phase = scrollPhase(line.words[1]);
    SwipeSample sample;
    // scrollPhase returns only began, changed or ended, so the last arm is always ended.
    sample.phase = phase == ScrollPhase::began     ? SwipeSamplePhase::began
                   : phase == ScrollPhase::changed ? SwipeSamplePhase::changed
                                                   : SwipeSamplePhase::ended;
    sample.translationX = number(line.words[2]);
    sample.velocityX = number(line.words[3]);
    sample.timestamp = world_.nowSeconds();
    vm();
    world_.swipes.deliver(sample);
}

void Simulator::optionCommand(const ScriptLine& line) {
    if (line.words[1] != QStringLiteral("down") && line.words[1] != QStringLiteral("up")) {
        throw ScriptError{QStringLiteral("option takes down or up")};
    }
    // "down" passes true and "up" passes false; any other word has already been rejected.
    world_.session().modifierFlagsChanged(line.words[1] == QStringLiteral("down"));
}

void Simulator::chooseCommand(const ScriptLine& line) {
    if (line.words[1] == QStringLiteral("open")) {
        vm().chooseItemMenuAction(ItemMenu::Action::open);
    } else if (line.words[1] == QStringLiteral("reveal")) {
        vm().chooseItemMenuAction(ItemMenu::Action::reveal);
    } else {
        throw ScriptError{QStringLiteral("choose takes open or reveal")};
    }
}

// Reads SCRIPT, or standard input when no argument is given. More than one argument is a usage
// error.
int runSimulate(const QStringList& arguments) {
    if (wantsHelp(arguments)) {
        return printHelp(helpText());
    }
    if (arguments.size() > 1) {
        return fail(QString::fromLatin1(kUsage));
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
        // Each line is decoded as UTF-8, and trailing "\n" and "\r" are stripped, so CRLF scripts
        // read the same.
        QString line = QString::fromUtf8(input.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        // Every line counts, comments and blanks included, so an error names the line as it stands
        // in the script.
        ++lineNumber;
        try {
            simulator.run(lineNumber, line);
        } catch (const ScriptError& error) {
            // Output already printed is flushed before the error is reported, and the script stops
            // at the first failing line.
            std::fflush(stdout);
            return fail(QStringLiteral("line %1: %2").arg(lineNumber).arg(error.message));
        }
    }
    return 0;
}

// helpText is built once, when this registration is constructed at start-up.
const CommandRegistration registration({QStringLiteral("simulate"),
                                        QStringLiteral("run the launcher's logic from a script in virtual time"),
                                        helpText(), runSimulate});

}  // namespace
}  // namespace tb::ctl

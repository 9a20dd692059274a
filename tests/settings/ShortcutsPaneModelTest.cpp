/*
 * Checks ShortcutsPaneModel against an in-memory ShortcutRecorder and checks how key presses turn
 * into combinations. The fake recorder stores combinations by shortcut name and refuses any
 * combination listed as held by another program, returning an error message. The model reads and
 * writes through that recorder, reports a refused recording as a one-line problem, emits
 * `changed`, and clears the problem on the next recording that succeeds. keyCombinationForPress is
 * tested on its own over a table of key and modifier pairs.
 */
#include "base/Text.h"
#include "platform/ShortcutRecorder.h"
#include "settings/ShortcutsPaneModel.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace tb;

namespace {

// Keeps recordings in memory; combinations in `heldElsewhere` are grabbed by another program.
class FakeRecorder final : public ShortcutRecorder {
public:
    QHash<QString, KeyCombination> recorded;
    QList<KeyCombination> heldElsewhere;

    // A name never recorded, or one cleared, yields no combination, which the model shows as an
    // empty string.
    std::optional<KeyCombination> combination(const QString& name) const override {
        return recorded.contains(name) ? std::optional(recorded.value(name)) : std::nullopt;
    }
    std::optional<Error> setCombination(const QString& name, const std::optional<KeyCombination>& combination) override {
        // The refusal is checked before storing, so a refused combination leaves the earlier
        // recording in place.
        if (combination && heldElsewhere.contains(*combination)) {
            return Error{QStringLiteral("%1 is taken by another program").arg(combination->toString())};
        }
        if (combination) {
            recorded.insert(name, *combination);
        } else {
            recorded.remove(name);
        }
        return std::nullopt;
    }
};

// Calls value() on the parse result, so every text passed here must be a combination that parses.
KeyCombination keys(const char* text) { return KeyCombination::parse(QString::fromLatin1(text)).value(); }

TEST(ShortcutsPaneModelTest, RowsNameTheThreeShortcuts) {
    const auto& rows = ShortcutsPaneModel::rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, QStringLiteral("toggleLauncher"));
    EXPECT_STREQ(rows[0].title, "Show/Hide Tilebloom");
    EXPECT_EQ(rows[1].name, QStringLiteral("nextPage"));
    EXPECT_STREQ(rows[1].title, "Next Page");
    EXPECT_EQ(rows[2].name, QStringLiteral("previousPage"));
    EXPECT_STREQ(rows[2].title, "Previous Page");
}

TEST(ShortcutsPaneModelTest, RecordingShowsTheCombinationAndClearingRemovesIt) {
    FakeRecorder recorder;
    ShortcutsPaneModel model(recorder);
    EXPECT_EQ(model.shownCombination("toggleLauncher"), QString());
    EXPECT_TRUE(model.record("toggleLauncher", keys("Super+Ctrl+space")));
    // The combination is recorded as "Super+Ctrl+space" but shown as "Ctrl+Super+space": the
    // display puts the modifiers in a fixed order, not in the order they were typed.
    EXPECT_EQ(model.shownCombination("toggleLauncher"), QStringLiteral("Ctrl+Super+space"));
    model.clear("toggleLauncher");
    EXPECT_EQ(model.shownCombination("toggleLauncher"), QString());
    EXPECT_TRUE(model.problem().isEmpty());
}

TEST(ShortcutsPaneModelTest, RefusedCombinationsLeaveTheRecordingAndSayWhyInOneLine) {
    struct Case {
        const char* name;
        const char* combination;
        const char* problemContains;
    };
    // The first case is refused by the model because nextPage already holds Ctrl+Alt+Right; the
    // second gets past the model and is refused by the fake recorder, which holds Ctrl+Alt+P for
    // another program.
    const Case cases[] = {
        {"used by another row", "Ctrl+Alt+Right", "already used for “Next Page”"},
        {"grabbed by another program", "Ctrl+Alt+P", "taken by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecorder recorder;
        recorder.recorded.insert("nextPage", keys("Ctrl+Alt+Right"));
        recorder.recorded.insert("previousPage", keys("Ctrl+Alt+Left"));
        recorder.heldElsewhere << keys("Ctrl+Alt+P");
        ShortcutsPaneModel model(recorder);
        int changes = 0;
        const Subscription counting = model.changed.connect([&changes] { ++changes; });
        // previousPage starts on Ctrl+Alt+Left, so a refusal must leave that combination showing.
        EXPECT_FALSE(model.record("previousPage", keys(c.combination)));
        EXPECT_EQ(model.shownCombination("previousPage"), QStringLiteral("Ctrl+Alt+Left"));
        EXPECT_TRUE(model.problem().contains(QString::fromUtf8(c.problemContains))) << model.problem().toStdString();
        EXPECT_FALSE(model.problem().contains('\n'));
        // A refused recording still emits `changed` exactly once, so the view can show the problem
        // line.
        EXPECT_EQ(changes, 1);
        // The next recording that works clears the line.
        EXPECT_TRUE(model.record("previousPage", keys("Ctrl+Alt+Down")));
        EXPECT_TRUE(model.problem().isEmpty());
    }
}

TEST(ShortcutsPaneModelTest, KeyPressesBecomeCombinationsTheRegistryCanGrab) {
    struct Case {
        int key;
        int modifiers;
        const char* expected;  // nullptr: nothing recorded
        bool refused;
    };
    // The expectations show Shift listed before Super, Page Down named "Next", and function and
    // arrow keys accepted with few or no modifiers. A typing key without Ctrl, Alt or Super is
    // refused with a problem. A modifier pressed alone, or an accented letter with Ctrl, yields
    // neither a combination nor a problem.
    const Case cases[] = {
        {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+space", false},
        {Qt::Key_T, Qt::MetaModifier | Qt::ShiftModifier, "Shift+Super+T", false},
        {Qt::Key_F5, 0, "F5", false},
        {Qt::Key_Right, Qt::ControlModifier, "Ctrl+Right", false},
        {Qt::Key_PageDown, Qt::AltModifier, "Alt+Next", false},
        {Qt::Key_T, 0, nullptr, true},                       // a plain typing key
        {Qt::Key_T, Qt::ShiftModifier, nullptr, true},
        {Qt::Key_Control, Qt::ControlModifier, nullptr, false},  // the modifier alone: still recording
        {Qt::Key_Eacute, Qt::ControlModifier, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const RecordedKey recorded = keyCombinationForPress(c.key, c.modifiers);
        if (c.expected) {
            ASSERT_TRUE(recorded.combination);
            EXPECT_EQ(recorded.combination->toString(), QString::fromLatin1(c.expected));
        } else {
            EXPECT_FALSE(recorded.combination);
        }
        // A problem is reported exactly for the refused cases; the other cases without a result
        // stay silent.
        EXPECT_EQ(!recorded.problem.isEmpty(), c.refused);
    }
}

}  // namespace

// gtest comes before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "XvfbTest.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ShortcutRegistry.h"

#include <X11/Xlib.h>

namespace tb {
namespace {

// Each test builds its own registry over the suite's connection and a fresh in-memory store, so no
// combination is stored unless the test puts one there.
class X11ShortcutRegistryTest : public test::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        // Without a server the base setup has nothing ready, so no listener is added and the test
        // body is skipped.
        if (!isReady()) {
            return;
        }
        // Count the key presses this connection sees, to know when the server has sent them.
        presses = connection->addListener([this](XEvent& event) { pressCount += event.type == KeyPress ? 1 : 0; });
    }

    // True only when xdotool exits normally with code 0 within 10 s.
    bool keys(const QStringList& arguments) { return server->xdotool(arguments); }
    bool pumpUntil(const std::function<bool()>& done) {
        // Processes events in 50 ms slices until `done` holds, and gives up after 5 s.
        return test::waitUntil([this] { connection->waitAndProcess(50); }, done);
    }

    // The registry reads stored combinations from here and writes accepted ones under "shortcuts."
    // plus the shortcut name.
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    // Keeps the key press listener registered for as long as the fixture lives.
    Subscription presses;
    int pressCount = 0;
};

TEST_F(X11ShortcutRegistryTest, ARecordedShortcutFiresOncePerReleaseHoweverLongItIsHeld) {
    X11ShortcutRegistry registry(*connection, *defaults);
    EXPECT_TRUE(registry.hasDetectableAutoRepeat());
    int toggles = 0;
    int pages = 0;
    registry.onKeyUp(QStringLiteral("toggleLauncher"), [&] { ++toggles; });
    registry.onKeyUp(QStringLiteral("nextPage"), [&] { ++pages; });
    const auto combination = KeyCombination::parse(QStringLiteral("Ctrl+Alt+t"));
    ASSERT_TRUE(combination);
    // A result of nullopt means the grab succeeded, and the combination is then saved as text.
    ASSERT_EQ(registry.setCombination(QStringLiteral("toggleLauncher"), combination.value()), std::nullopt);
    EXPECT_EQ(defaults->value(QStringLiteral("shortcuts.toggleLauncher")).toString(), QStringLiteral("Ctrl+Alt+t"));

    // Pressed, and pressed again while held (as auto-repeat does): nothing until the release.
    ASSERT_TRUE(keys({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+t")}));
    ASSERT_TRUE(keys({QStringLiteral("keydown"), QStringLiteral("t")}));
    ASSERT_TRUE(keys({QStringLiteral("keydown"), QStringLiteral("t")}));
    // There are three presses: one from ctrl+alt+t and two from the repeated t. Waiting for all
    // three shows the server has delivered them before the toggle count is checked.
    ASSERT_TRUE(pumpUntil([&] { return pressCount >= 3; }));
    EXPECT_EQ(toggles, 0);
    ASSERT_TRUE(keys({QStringLiteral("keyup"), QStringLiteral("t")}));
    // Releasing t alone fires the callback once, even though ctrl and alt are still held.
    ASSERT_TRUE(pumpUntil([&] { return toggles == 1; }));
    ASSERT_TRUE(keys({QStringLiteral("keyup"), QStringLiteral("ctrl+alt")}));

    // With Caps Lock on, the same combination still fires; other names stay quiet.
    ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    // The first Caps_Lock tap turns the lock on. The one after this combination turns it off
    // again, so later steps run without it.
    ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    ASSERT_TRUE(pumpUntil([&] { return toggles == 2; }));
    ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    EXPECT_EQ(pages, 0);

    // A different modifier set is not the shortcut.
    const int before = pressCount;
    ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("ctrl+t")}));
    connection->sync();
    // The sync and the 200 ms wait give any event time to arrive. An unchanged count therefore
    // means no press reached this connection.
    connection->waitAndProcess(200);
    EXPECT_EQ(pressCount, before) << "ctrl+t is not grabbed, so the root window does not see it";
    EXPECT_EQ(toggles, 2);

    // Cleared: the key is no longer taken.
    ASSERT_EQ(registry.setCombination(QStringLiteral("toggleLauncher"), std::nullopt), std::nullopt);
    ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    connection->sync();
    connection->waitAndProcess(200);
    EXPECT_EQ(toggles, 2);
}

TEST_F(X11ShortcutRegistryTest, StoredCombinationsAreGrabbedAndBadOnesIgnored) {
    // Both values are stored before the registry is built, so it reads them when it is
    // constructed.
    defaults->setValues({{QStringLiteral("shortcuts.nextPage"), QStringLiteral("Super+Right")},
                         {QStringLiteral("shortcuts.previousPage"), QStringLiteral("Hyper+Left")}});
    X11ShortcutRegistry registry(*connection, *defaults);
    int next = 0;
    int previous = 0;
    registry.onKeyUp(QStringLiteral("nextPage"), [&] { ++next; });
    registry.onKeyUp(QStringLiteral("previousPage"), [&] { ++previous; });
    EXPECT_EQ(registry.combination(QStringLiteral("nextPage"))->toString(), QStringLiteral("Super+Right"));
    // "Hyper+Left" gives no combination for previousPage, while "Super+Right" is kept.
    EXPECT_FALSE(registry.combination(QStringLiteral("previousPage")).has_value());

    ASSERT_TRUE(keys({QStringLiteral("key"), QStringLiteral("super+Right")}));
    ASSERT_TRUE(pumpUntil([&] { return next == 1; }));
    EXPECT_EQ(previous, 0);
}

TEST_F(X11ShortcutRegistryTest, ACombinationAnotherProgramHoldsIsRefused) {
    auto other = X11Connection::open(server->display());
    ASSERT_NE(other, nullptr);
    const KeyCode keycode = XKeysymToKeycode(other->display(), XStringToKeysym("F7"));
    // The second connection holds Ctrl+F7 on the root window before the registry asks for the same
    // key.
    XGrabKey(other->display(), keycode, ControlMask, other->rootWindow(), False, GrabModeAsync, GrabModeAsync);
    other->sync();

    X11ShortcutRegistry registry(*connection, *defaults);
    registry.onKeyUp(QStringLiteral("toggleLauncher"), [] {});
    const auto error =
        registry.setCombination(QStringLiteral("toggleLauncher"), KeyCombination::parse("Ctrl+F7").value());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, QStringLiteral("Ctrl+F7 is taken by another program"));
    // A refused combination leaves nothing stored under its name.
    EXPECT_FALSE(defaults->value(QStringLiteral("shortcuts.toggleLauncher")).isValid());

    const auto unknown =
        registry.setCombination(QStringLiteral("toggleLauncher"), KeyCombination{KeyCombination::control, "NoSuchKey"});
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(unknown->message.contains(QStringLiteral("no key")));
}

}  // namespace
}  // namespace tb

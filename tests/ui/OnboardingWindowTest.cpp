#include "UiTestWorld.h"

#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "imaging/Wallpaper.h"
#include "platform/InMemoryDefaultsStore.h"
#include "settings/OnboardingLayout.h"
#include "ui/onboarding/OnboardingWindow.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyle>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tb::test {
namespace {

// A desktop picture with colour in it, blurred as the program's picture source delivers it.
QImage blurredDesktopPicture() {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(38, 84, 150));
    sky.setColorAt(0.55, QColor(222, 132, 108));
    sky.setColorAt(1, QColor(54, 40, 84));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        hill.moveTo(0, 1080);
        for (int x = 0; x <= 1920; x += 60) {
            hill.lineTo(x, 640 + layer * 110 + 70 * std::sin(x / (180.0 + layer * 60) + layer));
        }
        hill.lineTo(1920, 1080);
        painter.fillPath(hill, QColor(40 - layer * 8, 60 - layer * 14, 92 - layer * 20));
    }
    QRadialGradient sun(1300, 520, 200);
    sun.setColorAt(0, QColor(255, 226, 160));
    sun.setColorAt(1, QColor(255, 226, 160, 0));
    painter.fillRect(picture.rect(), sun);
    painter.end();
    return wallpaper::blurWallpaper(picture);
}

QPalette darkPalette() {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, QColor(236, 236, 236));
    palette.setColor(QPalette::Base, QColor(24, 24, 26));
    palette.setColor(QPalette::Text, QColor(236, 236, 236));
    palette.setColor(QPalette::Button, QColor(48, 48, 52));
    palette.setColor(QPalette::ButtonText, QColor(236, 236, 236));
    return palette;
}

// Restores the application's palette when a test changed it.
struct PaletteScope {
    QPalette saved = QApplication::palette();
    ~PaletteScope() { QApplication::setPalette(saved); }
};

class OnboardingWorld {
public:
    explicit OnboardingWorld(bool withPicture = true) {
        OnboardingWindow::Hooks hooks;
        if (withPicture) {
            static const QImage picture = blurredDesktopPicture();
            hooks.wallpaper = [](const QRect&, std::function<void(const QImage&)> deliver) { deliver(picture); };
        }
        hooks.showLauncher = [this] { ++launcherShown; };
        hooks.icon = QIcon(QStringLiteral(TILEBLOOM_TEST_FIXTURES
                                          "/../../resources/icons/hicolor/scalable/apps/com.tilebloom.Tilebloom.svg"));
        window = std::make_unique<OnboardingWindow>(scheduler, *settings, std::move(hooks));
    }

    QWidget& widget() { return *window->widget(); }
    QPushButton& button() { return *widget().findChild<QPushButton*>(); }
    bool storedCompleted() const { return store->value(ConfigurationManager::kHasCompletedOnboardingKey).toBool(); }

    void pressReturn(bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
        QCoreApplication::sendEvent(&widget(), &press);
    }
    // Presses Return and waits until the button has taken it (its press shows for a moment).
    bool pressReturnAndWaitFor(int step) {
        pressReturn();
        return waitUntil([&] { return window->model().currentStep() == step && !button().isDown(); });
    }
    // The picture once every entrance and colour change of the step has come to rest.
    QImage settledPicture() {
        scheduler.advance(seconds(3));
        return widget().grab().toImage();
    }

    VirtualScheduler scheduler;
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<ConfigurationManager> settings = ConfigurationManager::create(store, scheduler.clock());
    int launcherShown = 0;
    std::unique_ptr<OnboardingWindow> window;
};

bool near(const QColor& a, const QColor& b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// --- the window and its button ----------------------------------------------------------------------

TEST(OnboardingWindowTest, ReturnWalksThroughTheStepsAndTheThirdFinishesThenTheLauncherComes) {
    OnboardingWorld world;
    world.window->show();
    QWidget& widget = world.widget();
    // Fixed in size, with a close button and neither minimize nor maximize.
    EXPECT_EQ(widget.minimumSize(), QSize(800, 600));
    EXPECT_EQ(widget.maximumSize(), QSize(800, 600));
    const Qt::WindowFlags flags = widget.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    const QString buttonTitles[] = {"Start", "Continue", "Start Using"};
    EXPECT_EQ(world.window->model().stateText(), "step0");
    EXPECT_EQ(world.button().text(), buttonTitles[0]);
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(world.pressReturnAndWaitFor(step));
        EXPECT_EQ(world.button().text(), buttonTitles[step]);
        // A held Return repeats; a repeat does not press the button.
        world.pressReturn(true);
        EXPECT_FALSE(world.button().isDown());
    }
    EXPECT_FALSE(world.settings->hasCompletedOnboarding.get());

    world.pressReturn();
    ASSERT_TRUE(waitUntil([&] { return world.storedCompleted(); }));
    // Fading: still on screen, then closed when the fade ends, the launcher half a second later.
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(world.window->isAnimating());
    world.scheduler.advance(*SettingsAnimations::kWindowFadeOut.endTime());
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(world.window->model().stateText(), "none");
    EXPECT_EQ(world.launcherShown, 0);
    world.scheduler.advance(SettingsAnimations::kLauncherAfterFinishDelay);
    EXPECT_EQ(world.launcherShown, 1);
}

TEST(OnboardingWindowTest, ClosingTheWindowLeavesTheSettingFalseAndShowsNoLauncher) {
    for (int closedAt = 0; closedAt < OnboardingModel::kTotalSteps; ++closedAt) {
        SCOPED_TRACE(closedAt);
        OnboardingWorld world;
        world.window->show();
        for (int step = 1; step <= closedAt; ++step) {
            ASSERT_TRUE(world.pressReturnAndWaitFor(step));
        }
        // As the window manager's close button does.
        world.widget().close();
        EXPECT_FALSE(world.widget().isVisible());
        EXPECT_EQ(world.window->model().stateText(), "none");
        world.scheduler.advance(seconds(5));
        EXPECT_EQ(world.launcherShown, 0);
        EXPECT_FALSE(world.settings->hasCompletedOnboarding.get());
        EXPECT_FALSE(world.storedCompleted());
    }
}

// --- what it draws -----------------------------------------------------------------------------------

// The feature emoji come out in colour: each of the four rows has strongly coloured pixels
// (a missing glyph's box or a monochrome fallback has none). Without a picture behind, nothing
// else above the dots is coloured.
TEST(OnboardingWindowTest, TheFeatureEmojiAreDrawnInColour) {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji"))) {
        GTEST_SKIP() << "the emoji font is not installed (scripts/install-deps.sh installs it)";
    }
    OnboardingWorld world(false);
    world.window->show();
    ASSERT_TRUE(world.pressReturnAndWaitFor(1));
    const QImage picture = world.settledPicture();
    const int bottom = static_cast<int>(OnboardingLayout::dots(OnboardingLayout::kWindowSize, 3)[0].minY()) - 4;
    // Bands of rows that hold coloured pixels, top to bottom; an emoji's own gaps are narrower
    // than the space between rows.
    int bands = 0;
    int lastColouredRow = -100;
    for (int y = 0; y < bottom; ++y) {
        int coloured = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.hsvSaturation() > 120 && colour.value() > 80) {
                ++coloured;
            }
        }
        if (coloured >= 3) {
            if (y - lastColouredRow > 8) {
                ++bands;
            }
            lastColouredRow = y;
        }
    }
    EXPECT_EQ(bands, 4);
}

TEST(OnboardingWindowTest, OnlyTheCurrentStepsDotHasTheAccentColourInTheLightAndTheDarkAppearance) {
    PaletteScope keepPalette;
    OnboardingWorld world(false);
    world.window->show();
    const std::vector<Rect> dots = OnboardingLayout::dots(OnboardingLayout::kWindowSize, 3);
    const auto checkDots = [&](int current) {
        const QColor accent = world.widget().palette().color(QPalette::Active, QPalette::Highlight);
        const QImage picture = world.settledPicture();
        for (int i = 0; i < 3; ++i) {
            const QColor seen = picture.pixelColor(static_cast<int>(dots[i].midX()), static_cast<int>(dots[i].midY()));
            EXPECT_EQ(near(seen, accent), i == current)
                << "dot " << i << " on step " << current << ": " << seen.name().toStdString();
        }
    };
    checkDots(0);
    ASSERT_TRUE(world.pressReturnAndWaitFor(1));
    checkDots(1);
    EXPECT_FALSE(world.window->isDark());
    // The desktop switches to dark: the window follows, the dots keep the rule.
    QApplication::setPalette(darkPalette());
    ASSERT_TRUE(waitUntil([&] { return world.window->isDark(); }));
    checkDots(1);
    ASSERT_TRUE(world.pressReturnAndWaitFor(2));
    checkDots(2);
}

// Pictures of the three steps, light and dark, for people to look at. Runs only when
// TILEBLOOM_UI_SHOTS names a folder to write them to.
TEST(OnboardingWindowScreenshots, EveryStepLightAndDark) {
    const QString folder = qEnvironmentVariable("TILEBLOOM_UI_SHOTS");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "set TILEBLOOM_UI_SHOTS to a folder to take the window's pictures";
    }
    QDir().mkpath(folder);
    PaletteScope keepPalette;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        OnboardingWorld world;
        world.window->show();
        for (int step = 0; step < OnboardingModel::kTotalSteps; ++step) {
            if (step > 0) {
                ASSERT_TRUE(world.pressReturnAndWaitFor(step));
            }
            const QString name = QStringLiteral("%1/onboarding-step%2%3.png")
                                     .arg(folder)
                                     .arg(step)
                                     .arg(dark ? QStringLiteral("-dark") : QString());
            ASSERT_TRUE(world.settledPicture().save(name));
        }
    }
}

}  // namespace
}  // namespace tb::test

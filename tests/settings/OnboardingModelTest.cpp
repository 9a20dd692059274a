/*
 * Tests OnboardingModel, which walks a three-step welcome window, together with the step catalogue
 * and layout it uses. The model drives an OnboardingView and a launcher callback from timers on a
 * virtual scheduler, and it stores completion in the settings. The recording view logs each
 * request with its virtual time and whether the stored setting was already true, so tests check
 * both order and timing. The static tests check each step's texts, elements, dots and entrance
 * animations, the light or dark choice, and the frames OnboardingLayout computes.
 */
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "platform/InMemoryDefaultsStore.h"
#include "settings/OnboardingLayout.h"
#include "settings/OnboardingModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tb {
namespace {

// Records what the model asks of its window, with the virtual time of each request, and what
// the settings store held at that moment.
class RecordingOnboardingView final : public OnboardingView {
public:
    // One request from the model. step holds the shown index for step events and -1 for the
    // others.
    struct Event {
        enum class Kind { step, fadeOut, close } kind;
        int step = -1;
        Duration at{};
        // Read from the store at the moment of the request, so a test can prove the setting was
        // saved before the fade began.
        bool settingStoredTrue = false;
    };

    RecordingOnboardingView(VirtualScheduler& scheduler, InMemoryDefaultsStore& store)
        : scheduler_(scheduler), store_(store) {}

    void showStep(const OnboardingStep& step) override {
        steps.push_back(step);
        record(Event::Kind::step, step.index);
    }
    void fadeOut(const Animation& fade) override {
        fades.push_back(fade);
        record(Event::Kind::fadeOut);
    }
    void close() override { record(Event::Kind::close); }

    // Filters the log by kind while keeping its order, so a test can count fades or closes and
    // read their times.
    [[nodiscard]] std::vector<Event> eventsOf(Event::Kind kind) const {
        std::vector<Event> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [kind](const Event& event) { return event.kind == kind; });
        return found;
    }

    std::vector<Event> events;
    std::vector<OnboardingStep> steps;
    std::vector<Animation> fades;

private:
    void record(Event::Kind kind, int step = -1) {
        // Reads the in-memory store itself rather than going through the ConfigurationManager.
        const bool stored = store_.value(ConfigurationManager::kHasCompletedOnboardingKey).toBool();
        events.push_back({kind, step, scheduler_.mediaTime(), stored});
    }

    VirtualScheduler& scheduler_;
    InMemoryDefaultsStore& store_;
};

class OnboardingModelTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<ConfigurationManager> settings = ConfigurationManager::create(store, scheduler.clock());
    RecordingOnboardingView view{scheduler, *store};
    std::vector<Duration> launcherShownAt;
    // Declared after view and launcherShownAt, which it refers to, so both exist when it is built.
    std::unique_ptr<OnboardingModel> model = std::make_unique<OnboardingModel>(
        view, OnboardingModel::Environment{scheduler.main(), *settings,
                                           [this] { launcherShownAt.push_back(scheduler.mediaTime()); }});

    // Each press is followed by 0.25 s of virtual time, so timed work started by one press runs
    // before the next.
    void press(int times) {
        for (int i = 0; i < times; ++i) {
            model->continuePressed();
            scheduler.advance(seconds(0.25));
        }
    }
    [[nodiscard]] bool storedCompleted() const {
        return store->value(ConfigurationManager::kHasCompletedOnboardingKey).toBool();
    }
};

// --- walking through the steps and finishing ------------------------------------------------------

TEST_F(OnboardingModelTest, ThreePressesFinishStoringTheSettingBeforeTheFadeAndShowTheLauncherLater) {
    model->start();
    // Before any press the model shows step 0, and two presses reach the last step.
    EXPECT_EQ(model->stateText(), "step0");
    press(2);
    EXPECT_EQ(model->stateText(), "step2");
    EXPECT_FALSE(settings->hasCompletedOnboarding.get());
    EXPECT_TRUE(view.fades.empty());

    const Duration thirdPress = scheduler.mediaTime();
    model->continuePressed();
    // The third press, on the last step, finishes: the setting is already stored before any time
    // passes.
    EXPECT_TRUE(settings->hasCompletedOnboarding.get());
    const auto fades = view.eventsOf(RecordingOnboardingView::Event::Kind::fadeOut);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_TRUE(fades[0].settingStoredTrue) << "the setting must be saved before the window fades";
    EXPECT_EQ(view.fades[0], SettingsAnimations::kWindowFadeOut);
    // The window stays on its last step while it fades.
    EXPECT_EQ(model->stateText(), "step2");

    // Closed when the fade ends, the launcher half a second after that: 0.8 s after the press.
    const Duration fadeEnd = *SettingsAnimations::kWindowFadeOut.endTime();
    const Duration launcherAt = fadeEnd + SettingsAnimations::kLauncherAfterFinishDelay;
    EXPECT_EQ(launcherAt, seconds(0.8));
    // Stopping 1 ms short of 0.8 s shows the window already closed but the launcher not yet shown;
    // the last millisecond then brings the launcher.
    scheduler.advance(launcherAt - seconds(0.001));
    const auto closes = view.eventsOf(RecordingOnboardingView::Event::Kind::close);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].at - thirdPress, fadeEnd);
    // Once the window is closed, the model reports no step.
    EXPECT_EQ(model->stateText(), "none");
    EXPECT_TRUE(launcherShownAt.empty());
    scheduler.advance(seconds(0.001));
    ASSERT_EQ(launcherShownAt.size(), 1u);
    EXPECT_EQ(launcherShownAt[0] - thirdPress, launcherAt);

    std::vector<int> shown;
    for (const OnboardingStep& step : view.steps) {
        shown.push_back(step.index);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
}

TEST_F(OnboardingModelTest, PressesAfterTheThirdAndClosingDuringTheFadeFinishOnlyOnce) {
    model->start();
    press(2);
    model->continuePressed();
    model->continuePressed();  // Return held down, or pressed again while the window fades
    model->windowClosed();     // closed by the person while it fades
    model->continuePressed();
    // Five seconds is past every delay, so anything the repeated presses or the close had
    // scheduled would have run by now.
    scheduler.advance(seconds(5));
    EXPECT_EQ(view.fades.size(), 1u);
    EXPECT_EQ(view.eventsOf(RecordingOnboardingView::Event::Kind::close).size(), 1u);
    EXPECT_EQ(launcherShownAt.size(), 1u);
    EXPECT_TRUE(storedCompleted());
    // Steps never go back or repeat.
    EXPECT_EQ(view.steps.size(), 3u);
}

TEST_F(OnboardingModelTest, ClosingTheWindowWithoutFinishingLeavesTheSettingFalse) {
    for (int closedAt = 0; closedAt < OnboardingModel::kTotalSteps; ++closedAt) {
        SCOPED_TRACE(closedAt);
        // The view is shared across rounds, so its step list and the launcher times are cleared
        // and a fresh model is built. fades is not cleared, because it must stay empty in every
        // round.
        view.steps.clear();
        launcherShownAt.clear();
        model = std::make_unique<OnboardingModel>(
            view, OnboardingModel::Environment{scheduler.main(), *settings,
                                               [this] { launcherShownAt.push_back(scheduler.mediaTime()); }});
        model->start();
        press(closedAt);
        model->windowClosed();
        EXPECT_EQ(model->stateText(), "none");
        // The button of a closed window does nothing.
        press(3);
        scheduler.advance(seconds(5));
        // Only the steps shown before closing remain: the first one plus one for each press.
        EXPECT_EQ(view.steps.size(), static_cast<std::size_t>(closedAt + 1));
        EXPECT_TRUE(view.fades.empty());
        EXPECT_TRUE(launcherShownAt.empty());
        EXPECT_FALSE(settings->hasCompletedOnboarding.get());
        EXPECT_FALSE(storedCompleted());
    }
}

TEST_F(OnboardingModelTest, AModelGoneBeforeItsDelaysEndLeavesNothingBehind) {
    model->start();
    press(2);
    model->continuePressed();
    // Destroying the model after the finishing press must drop its pending close and launcher
    // work.
    model.reset();
    scheduler.advance(seconds(5));
    EXPECT_TRUE(view.eventsOf(RecordingOnboardingView::Event::Kind::close).empty());
    EXPECT_TRUE(launcherShownAt.empty());
    // What was stored stays stored.
    EXPECT_TRUE(storedCompleted());
}

// --- what each step shows -----------------------------------------------------------------------------

TEST(OnboardingSteps, EachStepShowsItsTextsViewsAndExactlyOneAccentDot) {
    using E = OnboardingElement;
    struct Case {
        int index;
        QString title;
        QString button;
        std::vector<E> elements;
        std::size_t featureRows;
    };
    const Case cases[] = {
        {0, "Welcome to Tilebloom", "Start", {E::icon, E::title, E::subtitle}, 0},
        {1, "Powerful Features", "Continue", {E::title, E::subtitle, E::features}, 4},
        {2, "All Set!", "Start Using", {E::badge, E::title, E::subtitle}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const OnboardingStep step = OnboardingModel::step(c.index);
        EXPECT_EQ(step.index, c.index);
        EXPECT_EQ(step.title, c.title);
        EXPECT_EQ(step.buttonTitle, c.button);
        EXPECT_EQ(step.elements, c.elements);
        EXPECT_EQ(step.features.size(), c.featureRows);
        EXPECT_FALSE(step.subtitle.isEmpty());
        // The accent dot marks the current step, so step 0 lights the first dot and step 2 the
        // third.
        for (std::size_t dot = 0; dot < step.dots.size(); ++dot) {
            EXPECT_EQ(step.dots[dot] == OnboardingDot::accent, static_cast<int>(dot) == c.index) << "dot " << dot;
        }
    }
    // The welcome and completion subtitles are two lines; the product's name is in the texts.
    EXPECT_EQ(OnboardingModel::step(0).subtitle.count('\n'), 1);
    EXPECT_EQ(OnboardingModel::step(2).subtitle.count('\n'), 1);
    EXPECT_TRUE(OnboardingModel::step(1).subtitle.contains("Tilebloom"));
    EXPECT_TRUE(OnboardingModel::step(2).subtitle.contains("Tilebloom"));
}

TEST(OnboardingSteps, TheFeatureRowsAreTheFourFeaturesWithTheirEmoji) {
    const auto features = OnboardingModel::features();
    ASSERT_EQ(features.size(), 4u);
    // The third emoji carries U+FE0F after U+26A1, so the model's string must include that
    // selector as well.
    const QString emoji[] = {QStringLiteral("\U0001F680"), QStringLiteral("\U0001F4C1"), QStringLiteral("\u26A1\uFE0F"),
                             QStringLiteral("\U0001F3A8")};
    const QString titles[] = {"Quick Launch", "Smart Grouping", "Efficient Search", "Personalization"};
    for (std::size_t i = 0; i < features.size(); ++i) {
        EXPECT_EQ(features[i].emoji, emoji[i]);
        EXPECT_EQ(features[i].title, titles[i]);
        EXPECT_FALSE(features[i].description.isEmpty());
    }
}

TEST(OnboardingSteps, EveryViewComesInAndEndsAtRestInTheCatalogueOrder) {
    for (int index = 0; index < OnboardingModel::kTotalSteps; ++index) {
        SCOPED_TRACE(index);
        const OnboardingStep step = OnboardingModel::step(index);
        ASSERT_EQ(step.entrances.size(), step.elements.size());
        // Starting below zero lets the first entrance have a delay of zero.
        Duration previousDelay = Duration(-1);
        for (const auto& entrance : step.entrances) {
            // Hidden at the start of the step, fully shown and in place at the end.
            EXPECT_EQ(entrance.opacity.valueAt(Duration::zero()), 0.0);
            // Ten seconds is taken to be past the end of every entrance.
            EXPECT_EQ(entrance.opacity.valueAt(seconds(10)), 1.0);
            EXPECT_EQ(entrance.offsetY.valueAt(seconds(10)), 0.0);
            // Views further down start later.
            EXPECT_GT(entrance.opacity.delay, previousDelay);
            previousDelay = entrance.opacity.delay;
        }
    }
    // The welcome step rises its texts from below; the others drop their views from above,
    // 0.1 s apart, while the whole stack fades in.
    const OnboardingStep welcome = OnboardingModel::step(0);
    // The welcome step has no whole-stack fade. Its first entrance starts in place, while the
    // second starts 30 below its place.
    EXPECT_FALSE(welcome.contentOpacity.has_value());
    EXPECT_EQ(welcome.entrances[0].offsetY.valueAt(Duration::zero()), 0.0);
    EXPECT_EQ(welcome.entrances[1].offsetY.valueAt(Duration::zero()), 30.0);
    const OnboardingStep features = OnboardingModel::step(1);
    ASSERT_TRUE(features.contentOpacity.has_value());
    // The third entrance waits 2 × 0.1 s and starts 20 above its place.
    EXPECT_EQ(features.entrances[2].opacity.delay, seconds(0.2));
    EXPECT_EQ(features.entrances[2].offsetY.valueAt(Duration::zero()), -20.0);
}

TEST(OnboardingSteps, TheWindowColourDecidesTheAppearance) {
    const struct {
        double lightness;
        bool dark;
    } cases[] = {{0.0, true}, {0.19, true}, {0.49, true}, {0.5, false}, {0.94, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isDarkAppearance(c.lightness), c.dark) << c.lightness;
    }
}

// --- where the views go ----------------------------------------------------------------------------------

TEST(OnboardingLayoutTest, TheContentStackIsCentredAboveTheMiddleAndTheButtonAndDotsSitAtTheBottom) {
    const Size window = OnboardingLayout::kWindowSize;
    // An icon, a title and a wrapping subtitle; text takes the whole content width.
    const std::vector<Rect> frames = OnboardingLayout::stack(window, {{120, 120}, {0, 43}, {0, 40}});
    ASSERT_EQ(frames.size(), 3u);
    const double top = frames.front().minY();
    const double bottom = frames.back().maxY();
    // The stack is 120 + 43 + 40 tall plus two 32-point gaps, 267 in all. It is centred 20 above
    // the window's middle of 300, so it runs from 146.5 to 413.5.
    EXPECT_DOUBLE_EQ((top + bottom) / 2, 300 - 20);
    EXPECT_DOUBLE_EQ(frames[1].minY() - frames[0].maxY(), 32);
    EXPECT_DOUBLE_EQ(frames[2].minY() - frames[1].maxY(), 32);
    // The icon keeps its size and is centred, so x = 400 − 60 = 340. Text frames are 480 wide from
    // x 160, centred the same way.
    EXPECT_EQ(frames[0], Rect::make(340, frames[0].minY(), 120, 120));
    EXPECT_DOUBLE_EQ(frames[1].size.width, 480);
    EXPECT_DOUBLE_EQ(frames[1].minX(), 160);
    // A narrow window keeps the margins; the content never gets wider than the cap.
    EXPECT_DOUBLE_EQ(OnboardingLayout::contentWidth({500, 600}), 380);
    EXPECT_DOUBLE_EQ(OnboardingLayout::contentWidth({2000, 600}), 480);

    // The 200 × 36 button is centred on x = 400 and ends at y = 560.
    EXPECT_EQ(OnboardingLayout::button(window), Rect::make(300, 524, 200, 36));
    const std::vector<Rect> dots = OnboardingLayout::dots(window, 3);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0], Rect::make(380, 484, 8, 8));
    // Dots are 8 wide at 16-point steps (380, 396, 412), so the row spans 380 to 420, centred on
    // 400, and sits 40 above the button's top.
    EXPECT_EQ(dots[2], Rect::make(412, 484, 8, 8));
}

}  // namespace
}  // namespace tb

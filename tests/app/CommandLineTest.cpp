#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tb {
namespace {

using Action = CommandLine::Action;

struct ParseCase {
    QStringList arguments;
    Action action;
    bool atLogin;
};

TEST(CommandLineTest, ParsesEachAcceptedForm) {
    const std::vector<ParseCase> cases{
        {{}, Action::start, false},
        {{"--login"}, Action::start, true},
        {{"--toggle"}, Action::toggle, false},
        {{"--show"}, Action::show, false},
        {{"--hide"}, Action::hide, false},
        {{"--settings"}, Action::settings, false},
        {{"--quit"}, Action::quit, false},
        {{"--state"}, Action::state, false},
        {{"--login", "--show"}, Action::show, true},
        {{"--show", "--login"}, Action::show, true},
        // The same request twice is still one request.
        {{"--hide", "--hide"}, Action::hide, false},
        // Help and version answer at once, whatever else was asked.
        {{"--help"}, Action::help, false},
        {{"--quit", "--help"}, Action::help, false},
        {{"--version"}, Action::version, false},
        {{"--version", "--help"}, Action::help, false},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.ok()) << c.arguments.join(' ').toStdString() << ": " << parsed.error().message.toStdString();
        EXPECT_EQ(parsed.value(), (CommandLine{c.action, c.atLogin})) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLineTest, RefusesWrongCommandLinesInOneLinePointingAtHelp) {
    const std::vector<std::pair<QStringList, QString>> cases{
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-show"}, "unknown option '-show'"},
        {{"--show=1"}, "unknown option '--show=1'"},
        {{"--"}, "unknown option '--'"},
        {{"show"}, "unexpected argument 'show'"},
        {{""}, "unexpected argument ''"},
        {{"--show", "--hide"}, "--show and --hide cannot be used together"},
        {{"--quit", "--state"}, "--quit and --state cannot be used together"},
        // An unknown option is reported even when help was asked for too.
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
        // Control characters never reach the terminal.
        {{"--a\x1b[2Jb"}, "unknown option '--a?[2Jb'"},
    };
    for (const auto& [arguments, problem] : cases) {
        const auto parsed = parseCommandLine(arguments);
        ASSERT_FALSE(parsed.ok()) << arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.error().message, QStringLiteral("tilebloom: %1. Try 'tilebloom --help'.").arg(problem));
        EXPECT_FALSE(parsed.error().message.contains(QLatin1Char('\n')));
    }
}

TEST(CommandLineTest, HelpNamesEveryOptionTheParserAccepts) {
    const QString help = commandLineHelp();
    for (const char* option :
         {"--login", "--toggle", "--show", "--hide", "--settings", "--quit", "--state", "--help", "--version"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
        EXPECT_TRUE(parseCommandLine({QString::fromLatin1(option)}).ok()) << option;
    }
    EXPECT_TRUE(help.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(versionLine(), QStringLiteral("Tilebloom ") + QLatin1String(TILEBLOOM_VERSION));
}

struct StartCase {
    CommandLine commandLine;
    std::optional<QString> request;  // sent to a running instance
    NoInstancePlan plan;             // when none runs
};

TEST(CommandLineTest, ARunningInstanceGetsTheRequestOtherwiseStartUpFollowsThePlan) {
    const std::vector<StartCase> cases{
        // A second start from the menu or the dock toggles the launcher.
        {{Action::start, false}, QStringLiteral("toggle"), NoInstancePlan::showAfterDelay},
        // A login start leaves a running launcher alone and otherwise waits to be summoned.
        {{Action::start, true}, std::nullopt, NoInstancePlan::stayHidden},
        {{Action::toggle, false}, QStringLiteral("toggle"), NoInstancePlan::showNow},
        {{Action::show, false}, QStringLiteral("show"), NoInstancePlan::showNow},
        // An explicit request wins over the login flag.
        {{Action::show, true}, QStringLiteral("show"), NoInstancePlan::showNow},
        {{Action::settings, false}, QStringLiteral("settings"), NoInstancePlan::showNow},
        {{Action::hide, false}, QStringLiteral("hide"), NoInstancePlan::reportNotRunning},
        {{Action::quit, false}, QStringLiteral("quit"), NoInstancePlan::reportNotRunning},
        {{Action::state, false}, QStringLiteral("state"), NoInstancePlan::reportNotRunning},
    };
    for (const auto& c : cases) {
        const auto label = static_cast<int>(c.commandLine.action) * 10 + (c.commandLine.atLogin ? 1 : 0);
        EXPECT_EQ(instanceRequest(c.commandLine), c.request) << label;
        EXPECT_EQ(whenNoInstance(c.commandLine), c.plan) << label;
        // Whatever is sent is understood by the instance as the same action.
        if (c.request && c.commandLine.action != Action::start) {
            EXPECT_EQ(actionForRequest(*c.request), c.commandLine.action) << label;
        }
    }
    EXPECT_EQ(instanceRequest({Action::help, false}), std::nullopt);
    EXPECT_EQ(instanceRequest({Action::version, false}), std::nullopt);
}

TEST(CommandLineTest, TheInstanceUnderstandsOnlyExactRequestNames) {
    for (const char* request : {"", "Toggle", "toggle ", "--toggle", "help", "version", "start", "login"}) {
        EXPECT_EQ(actionForRequest(QString::fromLatin1(request)), std::nullopt) << request;
    }
}

// The forwarding program reads simple command lines itself: whatever it sends must be what the
// full parser would send, and what it leaves to the launcher must include every other form.
TEST(CommandLineTest, TheForwardingProgramSendsWhatTheParserWould) {
    const std::vector<QStringList> commandLines{
        {}, {"--toggle"}, {"--show"}, {"--hide"}, {"--settings"}, {"--quit"}, {"--state"},
        {"--login"}, {"--help"}, {"--version"}, {"--show", "--login"}, {"--hide", "--hide"}, {"--show", "--hide"},
        {"-toggle"}, {"toggle"}, {"--Toggle"}, {"--toggle="}, {"--"}, {"--bogus"}, {"-install"}, {""},
    };
    for (const QStringList& arguments : commandLines) {
        std::vector<std::string> bytes;
        for (const QString& argument : arguments) {
            bytes.push_back(argument.toStdString());
        }
        const std::vector<std::string_view> views(bytes.begin(), bytes.end());
        const auto direct = instance_protocol::directRequest(views);
        if (!direct) {
            continue;  // the launcher reads it with the full parser
        }
        const auto parsed = parseCommandLine(arguments);
        ASSERT_TRUE(parsed.ok()) << arguments.join(' ').toStdString();
        const auto request = instanceRequest(parsed.value());
        ASSERT_TRUE(request.has_value()) << arguments.join(' ').toStdString();
        EXPECT_EQ(*request, QString::fromUtf8(direct->data(), qsizetype(direct->size())))
            << arguments.join(' ').toStdString();
        EXPECT_TRUE(actionForRequest(*request).has_value());
    }
    // The common summons are the ones it forwards without the launcher.
    for (const char* option : {"--toggle", "--show", "--hide", "--settings", "--quit", "--state"}) {
        EXPECT_TRUE(instance_protocol::directRequest(std::vector<std::string_view>{option}).has_value()) << option;
    }
    EXPECT_EQ(instance_protocol::directRequest(std::vector<std::string_view>{}), "toggle");
}

}  // namespace
}  // namespace tb

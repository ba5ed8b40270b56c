/*
 * Tests ParseCommandLine and UsageText with gtest. It covers accepted options and their errors,
 * the setup options taken only after --configure, the --no-notify switch, and the signals named in
 * the usage text.
 */
#include "CommandLine.h"
#include "QtPrinters.h"
#include "TerminationSignals.h"

#include <gtest/gtest.h>

namespace tapemill {
namespace {

// For error cases only the presence of an error is checked. "7:05" is accepted, "23:59" is the
// last valid time, and "24:00" and "12:60" fail.
TEST(CommandLineTest, OptionsAndTheirErrors)
{
    using Kind = StartTimeChoice::Kind;
    const struct Case {
        QStringList arguments;
        bool headless;
        std::optional<Kind> startKind;
        int hour;
        // The run-now case expects both hour and minute to be 99.
        int minute;
        bool error;
    } cases[] = {
        {{}, false, std::nullopt, 0, 0, false},
        {{"--headless"}, true, std::nullopt, 0, 0, false},
        {{"--headless", "--run-now"}, true, Kind::RunNow, 99, 99, false},
        {{"--start", "7:05"}, false, Kind::Run, 7, 5, false},
        {{"--start", "23:59"}, false, Kind::Run, 23, 59, false},
        {{"--start", "24:00"}, false, std::nullopt, 0, 0, true},
        {{"--start", "12:60"}, false, std::nullopt, 0, 0, true},
        {{"--start"}, false, std::nullopt, 0, 0, true},
        {{"--start", "noon"}, false, std::nullopt, 0, 0, true},
        {{"--frobnicate"}, false, std::nullopt, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Each failure report carries the joined arguments of its case.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(!line.error.isEmpty(), c.error);
        if (c.error)
            continue;
        EXPECT_EQ(line.headless, c.headless);
        // The assertion stops the case before *c.startKind could be read when it is empty.
        ASSERT_EQ(line.startTime.has_value(), c.startKind.has_value());
        if (line.startTime) {
            EXPECT_EQ(line.startTime->kind, *c.startKind);
            EXPECT_EQ(line.startTime->StartHH, c.hour);
            EXPECT_EQ(line.startTime->StartMM, c.minute);
            // MinutesLeft is zero exactly in the run-now case.
            EXPECT_EQ(line.startTime->MinutesLeft == 0, *c.startKind == Kind::RunNow);
        }
    }
}

// Each setting's option is taken after --configure and listed in the usage.
TEST(CommandLineTest, EveryConfigureOptionIsTakenAndListed)
{
    // This keeps the loop from passing vacuously on an empty list.
    ASSERT_FALSE(SetupOptionNames().isEmpty());
    const QString usage = UsageText();
    for (const QString& name : SetupOptionNames()) {
        SCOPED_TRACE(name.toStdString());
        const CommandLine line = ParseCommandLine({"--configure", "--" + name, "value"});
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
        EXPECT_EQ(line.setupAnswers.value(name), QStringLiteral("value"));
        // The usage must list each option as "[--name " followed by a space.
        EXPECT_TRUE(usage.contains("[--" + name + ' ')) << usage.toStdString();
        EXPECT_FALSE(ParseCommandLine({"--" + name, "value"}).error.isEmpty()) << "only with --configure";
    }
}

TEST(CommandLineTest, NoNotifyTurnsTheNotificationsOff)
{
    const struct Case {
        QStringList arguments;
        bool notify;
    } cases[] = {{{}, true}, {{"--no-notify"}, false}, {{"--headless", "--no-notify", "--run-now"}, false}};
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
        EXPECT_EQ(line.notify, c.notify) << c.arguments.join(u' ').toStdString();
    }
    EXPECT_TRUE(UsageText().contains(QStringLiteral("[--no-notify]")));
}

// Each signal the program ends on is named in --help.
TEST(CommandLineTest, TheUsageNamesEverySignalThatEndsTheProgram)
{
    const QString usage = UsageText();
    // Each handled signal's name must appear somewhere in the usage text.
    for (const int signal : TerminationSignals::kHandled)
        EXPECT_TRUE(usage.contains(TerminationSignals::nameOf(signal))) << signal;
}

} // namespace
} // namespace tapemill

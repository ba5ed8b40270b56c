/*
 * Checks how SettingsFromValues turns the stored text values into typed Settings: flags, run mode,
 * target folder, file extension and card drive. passedValues gives a complete set with every flag
 * and the mode at "0". Each test changes only the fields it examines.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace tapemill;

namespace {

SettingsValues passedValues()
{
    SettingsValues values;
    values.targetFolder = QStringLiteral("C:\\Rec");
    values.extIndex = QStringLiteral("0");
    values.sessionFile = QStringLiteral("C:\\Tapemill\\PPC2002.WME");
    values.useMemoryCard = QStringLiteral("0");
    values.useLocalFolder = QStringLiteral("0");
    values.runMode = QStringLiteral("0");
    values.deleteSource = QStringLiteral("0");
    return values;
}

} // namespace

TEST(Settings, FlagsAreOnOnlyForOne)
{
    struct Case {
        const char* text;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"2", false}, {" 1", false}, {"yes", false}};
    for (const Case& c : cases) {
        SettingsValues values = passedValues();
        // All three flags get the same case text, so all three must parse alike: only the exact
        // text 1 turns a flag on.
        values.useMemoryCard = values.useLocalFolder = values.deleteSource = QString::fromLatin1(c.text);
        const Settings settings = SettingsFromValues(values);
        EXPECT_EQ(settings.bUseMemoryCard, c.on) << c.text;
        EXPECT_EQ(settings.bUseLocalFolder, c.on) << c.text;
        EXPECT_EQ(settings.bDeleteSource, c.on) << c.text;
    }
}

TEST(Settings, RunsOnceForAnyModeButZero)
{
    for (const char* text : {"1", "2", ""}) {
        SettingsValues values = passedValues();
        values.runMode = QString::fromLatin1(text);
        // Only the text 0 means Always; every other text, the empty one included, means Once.
        EXPECT_EQ(SettingsFromValues(values).runMode, RunMode::Once) << text;
    }
    EXPECT_EQ(SettingsFromValues(passedValues()).runMode, RunMode::Always);
}

TEST(Settings, ExtensionFolderAndCardDrive)
{
    SettingsValues values = passedValues();
    values.targetFolder = QStringLiteral("C:\\Rec\\");
    values.extIndex = QStringLiteral("2");
    values.cardDrive = QStringLiteral("E");
    Settings settings = SettingsFromValues(values);
    EXPECT_EQ(settings.sTargetFolder, QStringLiteral("C:\\Rec")) << "one trailing backslash goes";
    EXPECT_EQ(settings.nExtIndex, 2);
    EXPECT_EQ(settings.sFileExt, QStringLiteral("avi"));
    EXPECT_EQ(settings.cCardDrive, QChar(u'E'));

    // Choice 5 takes its extension from otherExt, and an empty card drive leaves the character
    // null.
    values.extIndex = QStringLiteral("5");
    values.otherExt = QStringLiteral("ts");
    values.cardDrive.clear();
    settings = SettingsFromValues(values);
    EXPECT_EQ(settings.sFileExt, QStringLiteral("ts"));
    EXPECT_TRUE(settings.cCardDrive.isNull());
}

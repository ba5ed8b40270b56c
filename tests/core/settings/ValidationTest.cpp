/*
 * Checks ValidateSettings against a fake platform that has drives of known types, a target folder
 * and a session file. A call returns an empty string when the set passes, or else the catalogue
 * text of the first check that failed. For a session using MP3 audio, it may ask through the fake
 * message boxes and write the codec entry into the fake registry. Tests build a passing
 * SettingsSet, change the fields under test and compare the returned text, preparing the session
 * file, registry file or permissions first where needed.
 */
#include "Catalogue.h"
#include "FakePlatform.h"
#include "session/Mp3CodecEntry.h"
#include "session/SessionFile.h"
#include "settings/Validation.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tapemill;

namespace {

// A set that passes; each case changes it.
struct SettingsSet : SettingsValues {
    // Starts from values that pass, since every case changes only what it tests; fields not set
    // here stay empty.
    SettingsSet()
    {
        targetFolder = QStringLiteral("C:\\Rec");
        extIndex = QStringLiteral("0");
        sessionFile = QStringLiteral("C:\\Tapemill\\PPC2002.WME");
        useMemoryCard = QStringLiteral("0");
        useLocalFolder = QStringLiteral("0");
    }
};

// A session without the MP3 format tag, so validation raises no codec question for it.
const QString kPlainSession = QStringLiteral("<WMEncoder><audio bitrate=\"64000\"/></WMEncoder>");
// Carries the format tag value that UsesMp3Audio accepts, so validation goes on to check the codec
// entry.
const QString kMp3Session = QStringLiteral("<WMEncoder><WaveFormatEx wFormatTag=\"85\"/></WMEncoder>");

} // namespace

// C: fixed, D: CD-ROM, E: removable, F: a second fixed disk; C:\Rec exists
// and the program folder holds a session file.
class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.drives.addDrive(u'D', DriveType::CdRom);
        fake.drives.addDrive(u'E', DriveType::Removable);
        fake.drives.addDrive(u'F', DriveType::Fixed);
        QDir().mkpath(fake.native(QStringLiteral("C:\\Rec")));
        // D:\Rec exists too, so the CD-drive case fails on the drive's type rather than on a
        // missing folder.
        QDir().mkpath(fake.native(QStringLiteral("D:\\Rec")));
        writeSession(QStringLiteral("C:\\Tapemill\\PPC2002.WME"), kPlainSession);
    }

    void writeSession(const QString& path, const QString& text)
    {
        QDir().mkpath(fake.native(path.left(path.lastIndexOf(u'\\') + 1)));
        WriteSessionText(fake.files, path, text);
    }

    QString validate(const SettingsSet& s)
    {
        return ValidateSettings(fake.platform(), s);
    }

    test::FakePlatform fake;
};

TEST_F(ValidationTest, EachCheckPassesAndFails)
{
    // message holds the numeric MessageId of the expected text. The cases show that the card drive
    // and the local folder are checked even while their flags are off, that the local folder is
    // compared with the target case-sensitively, and that an earlier check's failure hides later
    // ones.
    struct Case {
        const char* name;
        std::function<void(SettingsSet&)> change;
        int message; // 0: the set passes
    } cases[] = {
        {"defaults pass", [](SettingsSet&) {}, 0},
        {"drive root needs no existence test", [](SettingsSet& s) { s.targetFolder = "C:\\"; }, 0},
        {"no drive in the target", [](SettingsSet& s) { s.targetFolder = "Rec"; }, 1001},
        {"UNC target", [](SettingsSet& s) { s.targetFolder = "\\\\server\\share"; }, 1001},
        {"target on a CD drive", [](SettingsSet& s) { s.targetFolder = "D:\\Rec"; }, 1002},
        {"target on a removable drive", [](SettingsSet& s) { s.targetFolder = "E:\\"; }, 1002},
        {"target on an unmapped drive", [](SettingsSet& s) { s.targetFolder = "Q:\\Rec"; }, 1002},
        {"missing target folder", [](SettingsSet& s) { s.targetFolder = "C:\\NoSuchFolder"; }, 1001},
        {"target folder with a trailing backslash", [](SettingsSet& s) { s.targetFolder = "C:\\Rec\\"; }, 0},
        {"wildcard target", [](SettingsSet& s) { s.targetFolder = "C:\\Re*"; }, 1001},
        {"extension choice 5 of 0-5", [](SettingsSet& s) { s.extIndex = "4"; }, 0},
        {"extension choice 6", [](SettingsSet& s) { s.extIndex = "6"; }, 1003},
        {"extension choice of two digits", [](SettingsSet& s) { s.extIndex = "05"; }, 1003},
        {"empty extension choice", [](SettingsSet& s) { s.extIndex = ""; }, 1003},
        {"other without text", [](SettingsSet& s) { s.extIndex = "5"; s.otherExt = "   "; }, 1004},
        {"other wmv with blanks", [](SettingsSet& s) { s.extIndex = "5"; s.otherExt = " wmv "; }, 1005},
        {"other m2p", [](SettingsSet& s) { s.extIndex = "5"; s.otherExt = "m2p"; }, 0},
        {"other with a leading dot", [](SettingsSet& s) { s.extIndex = "5"; s.otherExt = ".m2p"; }, 1006},
        {"other text ignored for a list choice", [](SettingsSet& s) { s.otherExt = ".wmv"; }, 0},
        {"session without a drive", [](SettingsSet& s) { s.sessionFile = "PPC2002.WME"; }, 1007},
        {"session not a wme", [](SettingsSet& s) { s.sessionFile = "C:\\x\\a.wmx"; }, 1007},
        {"session on a removable drive", [](SettingsSet& s) { s.sessionFile = "E:\\a.wme"; }, 1009},
        {"missing session file", [](SettingsSet& s) { s.sessionFile = "C:\\Tapemill\\none.wme"; }, 1007},
        {"card on without a drive", [](SettingsSet& s) { s.useMemoryCard = "1"; }, 1008},
        {"card on with a drive", [](SettingsSet& s) { s.useMemoryCard = "1"; s.cardDrive = "E"; }, 0},
        {"card drive of two letters", [](SettingsSet& s) { s.useMemoryCard = "1"; s.cardDrive = "EF"; }, 1008},
        {"card drive as the drive list shows it", [](SettingsSet& s) { s.cardDrive = "E:\\  (Free"; }, 1008},
        {"card drive in lower case", [](SettingsSet& s) { s.useMemoryCard = "1"; s.cardDrive = "e"; }, 1008},
        {"card drive a digit, card off", [](SettingsSet& s) { s.cardDrive = "1"; }, 1008},
        {"card drive with a colon", [](SettingsSet& s) { s.cardDrive = "E:"; }, 1008},
        {"local on without a folder", [](SettingsSet& s) { s.useLocalFolder = "1"; }, 1010},
        {"local on with blanks only", [](SettingsSet& s) { s.useLocalFolder = "1"; s.localFolder = "  "; }, 0},
        {"local folder on a removable drive", [](SettingsSet& s) { s.localFolder = "E:\\Out"; }, 1011},
        {"local folder with a leading blank", [](SettingsSet& s) { s.localFolder = " F:\\Out"; }, 1011},
        {"local folder on another fixed disk", [](SettingsSet& s) { s.localFolder = "F:\\Out"; }, 0},
        {"local folder equal to the target, unused", [](SettingsSet& s) { s.localFolder = "C:\\Rec"; }, 1012},
        {"local folder with another case", [](SettingsSet& s) { s.localFolder = "c:\\rec"; }, 0},
        {"local folder with a trailing backslash", [](SettingsSet& s) { s.localFolder = "C:\\Rec\\"; }, 0},
        {"first failure wins", [](SettingsSet& s) { s.extIndex = "7"; s.useMemoryCard = "1"; }, 1003},
    };
    // Each case starts from a fresh passing set, so no change leaks into the next case; a zero
    // message expects the empty string.
    for (const Case& c : cases) {
        SettingsSet set;
        c.change(set);
        EXPECT_EQ(validate(set), c.message ? GetRcString(MessageId(c.message)) : QString()) << c.name;
    }
}

TEST_F(ValidationTest, SessionSuffixIsComparedInUpperCase)
{
    // The file really exists under the mixed-case name, so only the suffix comparison and the
    // lower-case drive letter are under test.
    writeSession(QStringLiteral("C:\\x\\a.Wme"), kPlainSession);
    SettingsSet set;
    set.sessionFile = QStringLiteral("c:\\x\\a.Wme");
    EXPECT_EQ(validate(set), QString());
}

TEST_F(ValidationTest, UnreadableSessionFileIsIncorrect)
{
    // A file holding only the two-byte header cannot be read, and validation reports this as an
    // incorrect session file.
    fake.writeFile(QStringLiteral("C:\\Tapemill\\short.wme"), QByteArray("\xFF\xFE", 2));
    SettingsSet set;
    set.sessionFile = QStringLiteral("C:\\Tapemill\\short.wme");
    EXPECT_EQ(validate(set), GetRcString(MessageId::SessionFileIncorrect));
}

TEST_F(ValidationTest, ASessionFileThatCannotBeRewrittenIsRefusedByName)
{
    // Permission bits do not bind root, so under root the locked file or folder would not make the
    // rewrite fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file; the program's own tests cover it under another account";
    const QString folder = fake.native(QStringLiteral("C:\\Tapemill"));
    const QString file = folder + QStringLiteral("/PPC2002.WME");
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"read-only file", file}, {"folder that takes no new files", folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(c.path, QFile::ReadOwner | QFile::ExeOwner);
        const QString message = validate(SettingsSet());
        // Permissions are restored before the checks, so a failed expectation never leaves the
        // file or folder locked for the next case.
        QFile::setPermissions(c.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The message names the session file by its Windows path and also holds the locked host
        // path, either file or folder as the case may be.
        EXPECT_TRUE(message.startsWith(QStringLiteral("The session file C:\\Tapemill\\PPC2002.WME cannot be rewritten")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.path)) << message.toStdString();
    }
}

TEST_F(ValidationTest, Mp3SessionWithTheCodecEntryPassesWithoutQuestion)
{
    writeSession(QStringLiteral("C:\\Tapemill\\PPC2002.WME"), kMp3Session);
    // An empty value is enough for the codec entry to count as present.
    ASSERT_TRUE(fake.registry.setValue(AudioEncodeKey(), Mp3CodecValueName(), QString()));
    EXPECT_EQ(validate({}), QString());
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
}

TEST_F(ValidationTest, Mp3SessionAsksForTheCodecEntry)
{
    writeSession(QStringLiteral("C:\\Tapemill\\PPC2002.WME"), kMp3Session);

    // Answering No makes validation fail with the MP3-unavailable text after exactly one question.
    fake.messageBoxes.queueAnswer(MessageAnswer::No);
    EXPECT_EQ(validate({}), GetRcString(MessageId::Mp3Unavailable));
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, GetRcString(MessageId::AddMp3Entry));

    // A later failure replaces the pending codec message.
    fake.messageBoxes.queueAnswer(MessageAnswer::No);
    SettingsSet cardWithoutDrive;
    cardWithoutDrive.useMemoryCard = QStringLiteral("1");
    EXPECT_EQ(validate(cardWithoutDrive), GetRcString(MessageId::CardDriveMissing));

    // With Yes, the entry is written and the same set passes.
    fake.messageBoxes.queueAnswer(MessageAnswer::Yes);
    EXPECT_EQ(validate({}), QString());
    EXPECT_TRUE(fake.registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), 128).has_value());
}

TEST_F(ValidationTest, Mp3SessionWithoutTheEncoderKey)
{
    writeSession(QStringLiteral("C:\\Tapemill\\PPC2002.WME"), kMp3Session);
    // An empty registry file lacks the encoder's key, so validation fails without asking anything.
    fake.writeFile(QStringLiteral("C:\\Tapemill\\") + FileRegistry::fileName(), QByteArray());
    EXPECT_EQ(validate({}), GetRcString(MessageId::EncoderNotInstalled));
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
}

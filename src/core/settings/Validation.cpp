#include "Validation.h"

#include "Catalogue.h"
#include "Error.h"
#include "WinPath.h"
#include "session/Mp3CodecEntry.h"
#include "session/SessionFile.h"

namespace tapemill {

namespace {

const QString kOtherChoice = QStringLiteral("5");

// A path whose ":\" first appears right after its first character.
bool beginsWithDriveRoot(const QString& path)
{
    return path.indexOf(QStringLiteral(":\\")) == 1;
}

// The drive type of the first three characters of a path; anything that is
// not a drive root counts as no drive.
DriveType driveTypeOf(const DriveMap& drives, const QString& path)
{
    const QString root = path.left(3);
    if (winpath::driveLetter(root).isNull() || !root.endsWith(QStringLiteral(":\\")))
        return DriveType::NoRootDir;
    return drives.driveType(root);
}

bool onFixedDrive(const DriveMap& drives, const QString& path)
{
    return driveTypeOf(drives, path) == DriveType::Fixed;
}

// Something, a folder or a file, exists at the path. A listing of a path
// ending in a backslash finds the folder's own entry; wildcards never name a
// folder to watch.
bool somethingExistsAt(const Files& files, const QString& path)
{
    if (path.contains(u'*') || path.contains(u'?'))
        return false;
    if (path.endsWith(u'\\'))
        return files.entryExists(path);
    return !files.list(path, ListFilter::FilesAndFolders).isEmpty();
}

bool isExtensionChoice(const QString& extIndex)
{
    return extIndex.size() == 1 && extIndex[0] >= u'0' && extIndex[0] <= u'5';
}

// The message of the codec registry entry when the session needs the MP3
// codec and the encoder may not use it; "" otherwise. Throws when the session
// file cannot be read.
QString codecMessage(const Platform& platform, const QString& sessionFile)
{
    if (!UsesMp3Audio(ReadSessionText(platform.files, sessionFile)))
        return {};
    QString message;
    if (EnsureMp3CodecEntry(platform.registry, platform.messageBoxes, message))
        return {};
    return message;
}

Verdict fails(MessageId message)
{
    return {GetRcString(message), {}};
}

} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

Verdict CheckTargetFolder(const Platform& platform, const SettingsValues& values)
{
    if (!beginsWithDriveRoot(values.targetFolder))
        return fails(MessageId::TargetFolderIncorrect);
    if (!onFixedDrive(platform.drives, values.targetFolder))
        return fails(MessageId::TargetNotFixed);
    if (!values.targetFolder.endsWith(QStringLiteral(":\\")) && !somethingExistsAt(platform.files, values.targetFolder))
        return fails(MessageId::TargetFolderIncorrect);
    return {};
}

Verdict CheckExtension(const Platform&, const SettingsValues& values)
{
    if (!isExtensionChoice(values.extIndex))
        return fails(MessageId::ExtensionBroken);
    if (values.extIndex != kOtherChoice)
        return {};
    const QString extension = TrimBlanks(values.otherExt);
    if (extension.isEmpty())
        return fails(MessageId::OtherExtensionMissing);
    if (extension.toUpper() == QStringLiteral("WMV"))
        return fails(MessageId::OtherExtensionWmv);
    if (values.otherExt.contains(u'.'))
        return fails(MessageId::OtherExtensionPeriod);
    return {};
}

Verdict CheckSessionFile(const Platform& platform, const SettingsValues& values)
{
    if (!beginsWithDriveRoot(values.sessionFile) || values.sessionFile.right(4).toUpper() != QStringLiteral(".WME"))
        return fails(MessageId::SessionFileIncorrect);
    if (!onFixedDrive(platform.drives, values.sessionFile))
        return fails(MessageId::SessionNotFixed);
    if (!platform.files.fileExists(values.sessionFile))
        return fails(MessageId::SessionFileIncorrect);
    // Every conversion writes its paths into the session file.
    if (const QString why = platform.files.whyNotReplaceable(values.sessionFile); !why.isEmpty())
        return {GetRcText(MessageId::SessionNotRewritable, {values.sessionFile, why}), {}};
    // A codec problem does not end the checks: a later failure is the one shown.
    try {
        return {{}, codecMessage(platform, values.sessionFile)};
    } catch (const Error&) {
        return fails(MessageId::SessionFileIncorrect);
    }
}

Verdict CheckCardDrive(const Platform&, const SettingsValues& values)
{
    // The dialog writes one upper-case letter; any other text names no
    // drive, whether the card is used or not.
    const QString& drive = values.cardDrive;
    const bool oneLetter = drive.size() == 1 && drive[0] >= u'A' && drive[0] <= u'Z';
    if (drive.isEmpty() ? values.useMemoryCard == kFlagOn : !oneLetter)
        return fails(MessageId::CardDriveMissing);
    return {};
}

Verdict CheckLocalFolder(const Platform& platform, const SettingsValues& values)
{
    if (values.useLocalFolder == kFlagOn && values.localFolder.isEmpty())
        return fails(MessageId::LocalFolderMissing);
    // A local folder is checked whenever one is given, used or not.
    if (TrimBlanks(values.localFolder).isEmpty())
        return {};
    if (!onFixedDrive(platform.drives, values.localFolder))
        return fails(MessageId::LocalFolderNotFixed);
    if (values.localFolder == values.targetFolder)
        return fails(MessageId::LocalFolderIsTarget);
    return {};
}

QString ValidateSettings(const Platform& platform, const SettingsValues& values)
{
    QString notice;
    for (const Setting& setting : SettingsTable()) {
        if (!setting.check)
            continue;
        const Verdict verdict = setting.check(platform, values);
        if (!verdict.failure.isEmpty())
            return verdict.failure;
        if (notice.isEmpty())
            notice = verdict.notice;
    }
    return notice;
}

} // namespace tapemill

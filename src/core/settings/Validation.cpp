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

QString ValidateSettings(const Platform& platform, const SettingsValues& values)
{
    if (!beginsWithDriveRoot(values.targetFolder))
        return GetRcString(MessageId::TargetFolderIncorrect);
    if (!onFixedDrive(platform.drives, values.targetFolder))
        return GetRcString(MessageId::TargetNotFixed);
    if (!values.targetFolder.endsWith(QStringLiteral(":\\")) && !somethingExistsAt(platform.files, values.targetFolder))
        return GetRcString(MessageId::TargetFolderIncorrect);

    if (!isExtensionChoice(values.extIndex))
        return GetRcString(MessageId::ExtensionBroken);
    if (values.extIndex == kOtherChoice) {
        const QString extension = TrimBlanks(values.otherExt);
        if (extension.isEmpty())
            return GetRcString(MessageId::OtherExtensionMissing);
        if (extension.toUpper() == QStringLiteral("WMV"))
            return GetRcString(MessageId::OtherExtensionWmv);
        if (values.otherExt.contains(u'.'))
            return GetRcString(MessageId::OtherExtensionPeriod);
    }

    if (!beginsWithDriveRoot(values.sessionFile) || values.sessionFile.right(4).toUpper() != QStringLiteral(".WME"))
        return GetRcString(MessageId::SessionFileIncorrect);
    if (!onFixedDrive(platform.drives, values.sessionFile))
        return GetRcString(MessageId::SessionNotFixed);
    if (!platform.files.fileExists(values.sessionFile))
        return GetRcString(MessageId::SessionFileIncorrect);
    // Every conversion writes its paths into the session file.
    if (const QString why = platform.files.whyNotReplaceable(values.sessionFile); !why.isEmpty())
        return GetRcText(MessageId::SessionNotRewritable, {values.sessionFile, why});

    // A codec problem does not end the checks: a later failure is the one shown.
    QString pending;
    try {
        pending = codecMessage(platform, values.sessionFile);
    } catch (const Error&) {
        return GetRcString(MessageId::SessionFileIncorrect);
    }

    if (values.useMemoryCard == kFlagOn && values.cardDrive.isEmpty())
        return GetRcString(MessageId::CardDriveMissing);
    if (values.useLocalFolder == kFlagOn && values.localFolder.isEmpty())
        return GetRcString(MessageId::LocalFolderMissing);

    // A local folder is checked whenever one is given, used or not.
    if (TrimBlanks(values.localFolder).isEmpty())
        return pending;
    if (!onFixedDrive(platform.drives, values.localFolder))
        return GetRcString(MessageId::LocalFolderNotFixed);
    if (values.localFolder == values.targetFolder)
        return GetRcString(MessageId::LocalFolderIsTarget);
    return pending;
}

} // namespace tapemill

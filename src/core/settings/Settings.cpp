#include "Settings.h"

#include "Catalogue.h"

namespace tapemill {

namespace {

bool isOn(const QString& flag)
{
    return flag == kFlagOn;
}

} // namespace

Settings SettingsFromValues(const SettingsValues& values)
{
    Settings settings;
    settings.sTargetFolder = WinPath(values.targetFolder).withoutTrailingBackslash();
    settings.nExtIndex = values.extIndex.toInt();
    settings.sFileExt = settings.nExtIndex == kOtherExtensionChoice ? values.otherExt
                                                                    : GetRcString(extensionMessage(settings.nExtIndex));
    settings.sSessionFile = WinPath(values.sessionFile);
    settings.bUseMemoryCard = isOn(values.useMemoryCard);
    if (!values.cardDrive.isEmpty())
        settings.cCardDrive = values.cardDrive[0];
    settings.bUseLocalFolder = isOn(values.useLocalFolder);
    settings.sLocalFolder = WinPath(values.localFolder);
    settings.bDeleteSource = isOn(values.deleteSource);
    settings.runMode = values.runMode == kFlagOff ? RunMode::Always : RunMode::Once;
    return settings;
}

} // namespace tapemill

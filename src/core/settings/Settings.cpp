/*
 * Turns the validated setting texts into the working Settings. Paths are wrapped as WinPath, the
 * extension is resolved from its choice, and every flag is set through the member pointers in the
 * settings table.
 */
#include "Settings.h"

#include "Catalogue.h"
#include "settings/SettingsTable.h"

namespace tapemill {

Settings SettingsFromValues(const SettingsValues& values)
{
    Settings settings;
    settings.sTargetFolder = WinPath(values.targetFolder).withoutTrailingBackslash();
    settings.nExtIndex = values.extIndex.toInt();
    // Choice 5 takes the user's own extension text. Any other index takes the catalogue string for
    // that choice.
    settings.sFileExt = settings.nExtIndex == kOtherExtensionChoice ? values.otherExt
                                                                    : GetRcString(extensionMessage(settings.nExtIndex));
    settings.sSessionFile = WinPath(values.sessionFile);
    // A drive text that is not exactly one character leaves cCardDrive null.
    if (values.cardDrive.size() == 1)
        settings.cCardDrive = values.cardDrive[0];
    settings.sLocalFolder = WinPath(values.localFolder);
    settings.runMode = values.runMode == kFlagOff ? RunMode::Always : RunMode::Once;
    for (const Setting& setting : SettingsTable()) {
        if (setting.flag)
            settings.*setting.flag = values.*setting.text == kFlagOn;
    }
    return settings;
}

} // namespace tapemill

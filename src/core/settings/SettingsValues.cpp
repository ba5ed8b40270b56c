#include "SettingsValues.h"

namespace tapemill {

QString DefaultSessionFile(const Platform& platform)
{
    for (const QString& name : {QStringLiteral("\\PPC2002SMALL.WME"), QStringLiteral("\\PPC2002.WME")}) {
        const QString candidate = CollapseDoubledBackslashes(platform.programFolder + name);
        if (platform.files.fileExists(candidate))
            return candidate;
    }
    return {};
}

SettingsValues ReadSettingsValues(const SettingsStore& store, const SettingsValues& defaults)
{
    SettingsValues values;
    values.targetFolder = store.ReadSetting(key::kTargetFolder, defaults.targetFolder);
    values.extIndex = store.ReadSetting(key::kExtIndex, defaults.extIndex);
    values.otherExt = store.ReadSetting(key::kOtherExt, defaults.otherExt);
    values.sessionFile = store.ReadSetting(key::kSessionFile, defaults.sessionFile);
    values.useMemoryCard = store.ReadSetting(key::kUseMemoryCard, defaults.useMemoryCard);
    values.cardDrive = store.ReadSetting(key::kCardDrive, defaults.cardDrive);
    values.useLocalFolder = store.ReadSetting(key::kUseLocalFolder, defaults.useLocalFolder);
    values.localFolder = store.ReadSetting(key::kLocalFolder, defaults.localFolder);
    values.runMode = store.ReadSetting(key::kRunMode, defaults.runMode);
    values.deleteSource = store.ReadSetting(key::kDeleteSource, defaults.deleteSource);
    return values;
}

SettingsValues ReadSettingsValues(const Platform& platform, const SettingsStore& store)
{
    SettingsValues defaults;
    defaults.targetFolder = platform.programFolder;
    defaults.extIndex = kFlagOff;
    defaults.sessionFile = DefaultSessionFile(platform);
    defaults.useMemoryCard = kFlagOff;
    defaults.useLocalFolder = kFlagOff;
    defaults.runMode = kFlagOff;
    defaults.deleteSource = kFlagOff;
    SettingsValues values = ReadSettingsValues(store, defaults);
    values.cardDrive = values.cardDrive.left(1);
    return values;
}

bool WriteSettingsValues(SettingsStore& store, const SettingsValues& values)
{
    const QList<std::pair<int, QString>> keys = {
        {key::kTargetFolder, values.targetFolder},     {key::kExtIndex, values.extIndex},
        {key::kOtherExt, values.otherExt},             {key::kSessionFile, values.sessionFile},
        {key::kDeleteSource, values.deleteSource},     {key::kUseMemoryCard, values.useMemoryCard},
        {key::kCardDrive, values.cardDrive},           {key::kUseLocalFolder, values.useLocalFolder},
        {key::kLocalFolder, values.localFolder},       {key::kRunMode, values.runMode},
    };
    bool allWritten = true;
    for (const auto& [key, value] : keys)
        allWritten = store.WriteSetting(key, value) && allWritten;
    return allWritten;
}

} // namespace tapemill

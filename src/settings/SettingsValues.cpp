/*
 * Loads the ten dialog settings from SettingsStore with their defaults, writes them all back, and
 * passes them to ValidateSettings.
 */
#include "SettingsValues.h"

#include "Validation.h"

namespace tapemill {

namespace {
const QString kOff = QStringLiteral("0");
} // namespace

QString DefaultSessionFile(const Platform& platform)
{
    for (const QString& name : {QStringLiteral("\\PPC2002SMALL.WME"), QStringLiteral("\\PPC2002.WME")}) {
        const QString candidate = CollapseDoubledBackslashes(platform.programFolder + name);
        if (platform.files.fileExists(candidate))
            return candidate;
    }
    return {};
}

SettingsValues ReadSettingsValues(const Platform& platform, const SettingsStore& store)
{
    SettingsValues values;
    // An unset target folder falls back to the program folder.
    values.targetFolder = store.ReadSetting(key::kTargetFolder, platform.programFolder);
    values.extIndex = store.ReadSetting(key::kExtIndex, kOff);
    values.otherExt = store.ReadSetting(key::kOtherExt, QString());
    // The default is computed, with its file checks, even when the key already holds a value.
    values.sessionFile = store.ReadSetting(key::kSessionFile, DefaultSessionFile(platform));
    values.useMemoryCard = store.ReadSetting(key::kUseMemoryCard, kOff);
    // Keeps only the first character; an empty value stays empty.
    values.cardDrive = store.ReadSetting(key::kCardDrive, QString()).left(1);
    values.useLocalFolder = store.ReadSetting(key::kUseLocalFolder, kOff);
    values.localFolder = store.ReadSetting(key::kLocalFolder, QString());
    values.runMode = store.ReadSetting(key::kRunMode, kOff);
    values.deleteSource = store.ReadSetting(key::kDeleteSource, kOff);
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

QString ValidateSettingsValues(const Platform& platform, const SettingsValues& values, const QString& cardDriveText)
{
    // The card drive is checked from the caller's cardDriveText, not from values.cardDrive.
    return ValidateSettings(platform, values.targetFolder, values.extIndex, values.otherExt, values.sessionFile,
                            values.useMemoryCard, cardDriveText, values.useLocalFolder, values.localFolder);
}

} // namespace tapemill

/*
 * Reads and writes the setting texts through SettingsStore, one key per table entry. The fallback
 * for a missing key comes from the entry's missing value. Start-up reads give empty for the "to
 * edit" kinds, while reads for editing give the values offered to the user.
 */
#include "SettingsValues.h"

#include "settings/SettingsTable.h"

namespace tapemill {

namespace {

QString startUpDefault(const Setting& setting)
{
    switch (setting.missing) {
    // Only Zero and One have start-up fallbacks. Every other kind, the "to edit" ones included,
    // reads as empty.
    case Default::Zero: return kFlagOff;
    case Default::One: return kFlagOn;
    default: return {};
    }
}

QString defaultToEdit(const Setting& setting, const Platform& platform)
{
    switch (setting.missing) {
    case Default::Empty: return {};
    case Default::Zero:
    case Default::ZeroToEdit: return kFlagOff;
    case Default::One: return kFlagOn;
    case Default::ProgramFolderToEdit: return platform.programFolder;
    case Default::ShippedSessionToEdit: return DefaultSessionFile(platform);
    }
    return {};
}

} // namespace

QString DefaultSessionFile(const Platform& platform)
{
    for (const QString& name : {QStringLiteral("\\PPC2002SMALL.WME"), QStringLiteral("\\PPC2002.WME")}) {
        // The SMALL file is tried first. Collapsing removes the doubled backslash when the folder
        // already ends in one, so "C:\" plus "\PPC2002.WME" becomes "C:\PPC2002.WME".
        const QString candidate = CollapseDoubledBackslashes(platform.programFolder + name);
        if (platform.files.fileExists(candidate))
            return candidate;
    }
    return {};
}

SettingsValues ReadStoredValues(const SettingsStore& store)
{
    SettingsValues values;
    for (const Setting& setting : SettingsTable())
        values.*setting.text = store.ReadSetting(setting.key, startUpDefault(setting));
    return values;
}

SettingsValues ReadValuesToEdit(const Platform& platform, const SettingsStore& store)
{
    SettingsValues values;
    for (const Setting& setting : SettingsTable()) {
        const QString text = store.ReadSetting(setting.key, defaultToEdit(setting, platform));
        // The drive is chosen by its letter alone.
        values.*setting.text = setting.kind == SettingKind::CardDrive ? text.left(1) : text;
    }
    return values;
}

bool WriteSettingsValues(SettingsStore& store, const SettingsValues& values)
{
    bool allWritten = true;
    for (const Setting* setting : SettingsInFileOrder())
        allWritten = store.WriteSetting(setting->key, values.*setting->text) && allWritten;
    return allWritten;
}

} // namespace tapemill

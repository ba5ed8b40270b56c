/*
 * Holds the one constant table of settings and gives three orderings of it. These are the table's
 * own order, the settings-file order taken from kFileOrder, and the dialog order with the run mode
 * first. Each ordering is a vector of pointers into kSettings, so every view shares the same
 * entries. OthersDependOn scans the table for settings gated on a flag by comparing member
 * pointers.
 */
#include "SettingsTable.h"

#include "settings/Validation.h"

#include <algorithm>
#include <iterator>

namespace tapemill {

namespace {

using Kind = SettingKind;
using V = SettingsValues;

// Besides fixing --configure's order, this order is the one ValidateSettings runs the checks in. A
// target-folder failure therefore ends validation before the extension, session file, card drive
// or local folder is checked.
constexpr Setting kSettings[] = {
    {.key = key::kTargetFolder,
     .text = &V::targetFolder,
     .kind = Kind::Path,
     .missing = Default::ProgramFolderToEdit,
     .caption = MessageId::TargetFolderLabel,
     .option = "target-folder",
     .control = "txtFolder",
     .check = CheckTargetFolder},
    {.key = key::kExtIndex,
     .text = &V::extIndex,
     .kind = Kind::ExtensionChoice,
     .missing = Default::ZeroToEdit,
     .caption = MessageId::ExtensionLabel,
     .option = "extension",
     .control = "cmbFileExtension",
     .check = CheckExtension},
    {.key = key::kOtherExt,
     .text = &V::otherExt,
     .kind = Kind::OtherExtension,
     .missing = Default::Empty,
     .control = "txtFileExt"},
    {.key = key::kSessionFile,
     .text = &V::sessionFile,
     .kind = Kind::SessionFile,
     .missing = Default::ShippedSessionToEdit,
     .caption = MessageId::SessionFileLabel,
     .option = "session-file",
     .control = "txtWMEFile",
     .check = CheckSessionFile},
    {.key = key::kUseMemoryCard,
     .text = &V::useMemoryCard,
     .kind = Kind::Flag,
     .missing = Default::ZeroToEdit,
     .caption = MessageId::UseMemoryCard,
     .option = "memory-card",
     .control = "chkMemoryCard",
     .flag = &Settings::bUseMemoryCard},
    {.key = key::kCardDrive,
     .text = &V::cardDrive,
     .kind = Kind::CardDrive,
     .missing = Default::Empty,
     .option = "card-drive",
     .control = "cmbDrives",
     .onlyWith = &V::useMemoryCard,
     .check = CheckCardDrive},
    {.key = key::kUseLocalFolder,
     .text = &V::useLocalFolder,
     .kind = Kind::Flag,
     .missing = Default::Zero,
     .caption = MessageId::UseLocalFolder,
     .option = "local-transfer",
     .control = "chkLocalFolder",
     .flag = &Settings::bUseLocalFolder},
    {.key = key::kLocalFolder,
     .text = &V::localFolder,
     .kind = Kind::Path,
     .missing = Default::Empty,
     .caption = MessageId::LocalFolderMissing,
     .option = "local-folder",
     .control = "txtLocalFolder",
     .onlyWith = &V::useLocalFolder,
     .check = CheckLocalFolder},
    {.key = key::kDeleteSource,
     .text = &V::deleteSource,
     .kind = Kind::Flag,
     .missing = Default::Zero,
     .caption = MessageId::DeleteSource,
     .option = "delete-source",
     .control = "chkDeleteAfterConvert",
     .flag = &Settings::bDeleteSource},
    {.key = key::kRunMode,
     .text = &V::runMode,
     .kind = Kind::RunMode,
     .missing = Default::Zero,
     .caption = MessageId::ModeFrame,
     .option = "run-mode",
     .control = "optTimer"},
    {.key = key::kNotifications,
     .text = &V::notifications,
     .kind = Kind::Flag,
     .missing = Default::One,
     .caption = MessageId::ShowNotifications,
     .option = "notifications",
     .control = "chkNotifications",
     .flag = &Settings::bNotify},
};

// The order the settings file has always been written in; settings added
// later follow in the table's order.
constexpr int kFileOrder[] = {key::kTargetFolder, key::kExtIndex,      key::kOtherExt,  key::kSessionFile,
                              key::kDeleteSource, key::kUseMemoryCard, key::kCardDrive, key::kUseLocalFolder,
                              key::kLocalFolder,  key::kRunMode};

// The pointers point into the static array, so they stay valid for the whole run.
std::vector<const Setting*> inTableOrder()
{
    std::vector<const Setting*> settings;
    for (const Setting& setting : kSettings)
        settings.push_back(&setting);
    return settings;
}

} // namespace

std::span<const Setting> SettingsTable()
{
    return kSettings;
}

std::vector<const Setting*> SettingsInFileOrder()
{
    std::vector<const Setting*> settings = inTableOrder();
    // Plain algorithms, not std::ranges: clang 14 cannot use libstdc++ 12's.
    const auto place = [](const Setting* setting) {
        // The place is the key's index in kFileOrder. A key that is not listed there, such as
        // kNotifications, gets the array's length of 10 and sorts after every listed key.
        return std::find(std::begin(kFileOrder), std::end(kFileOrder), setting->key) - std::begin(kFileOrder);
    };
    // Stable, so entries with the same place keep their table order. For example, kDeleteSource is
    // at table index 8 but has place 4, so it is written before kUseMemoryCard, which has place 5.
    std::stable_sort(settings.begin(), settings.end(),
                     [&](const Setting* a, const Setting* b) { return place(a) < place(b); });
    return settings;
}

std::vector<const Setting*> SettingsInDialogOrder()
{
    std::vector<const Setting*> settings = inTableOrder();
    // Only the run-mode entry has kind RunMode. It moves to the front, and the rest keep their
    // table order.
    std::stable_partition(settings.begin(), settings.end(),
                          [](const Setting* setting) { return setting->kind == SettingKind::RunMode; });
    return settings;
}

bool OthersDependOn(const Setting& flag)
{
    // Matches when some entry's onlyWith names the same SettingsValues field as this flag's text.
    // The card-drive entry matches useMemoryCard, and the local-folder entry matches
    // useLocalFolder. Entries with a null onlyWith never match a flag, since every flag has a text
    // pointer.
    return std::any_of(std::begin(kSettings), std::end(kSettings),
                       [&](const Setting& setting) { return setting.onlyWith == flag.text; });
}

} // namespace tapemill

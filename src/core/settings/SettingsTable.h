#pragma once

#include "MessageId.h"
#include "Platform.h"
#include "settings/Settings.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace tapemill {

// What a setting's text means; it decides how the settings dialog shows it
// and how --configure asks for it.
enum class SettingKind {
    Path,            // a Windows path
    ExtensionChoice, // "0" to "5": one of the listed extensions, 5 the other one
    OtherExtension,  // the extension of choice 5, asked with the choice
    SessionFile,     // a path; the session files beside the program are offered
    Flag,            // "1" on, anything else off
    CardDrive,       // a removable drive's letter, or none
    RunMode,         // "0" run always, anything else run once
};

// What a missing key reads as. The values "to edit" are what the settings
// dialog and --configure offer; at start-up those keys read as empty, since
// keys 0 to 5 all empty mean that settings were never saved.
enum class Default {
    Empty,
    Zero,
    One,
    ZeroToEdit,
    ProgramFolderToEdit,
    ShippedSessionToEdit, // see DefaultSessionFile
};

// What a check found. A failure ends validation; a notice is shown only when
// no later check fails.
struct Verdict {
    QString failure;
    QString notice;
};
using SettingCheck = Verdict (*)(const Platform& platform, const SettingsValues& values);

// One setting that the settings dialog edits.
struct Setting {
    int key; // in the settings file's section "Do Not Edit"
    QString SettingsValues::*text;
    SettingKind kind;
    Default missing;
    // Its question in --configure and, for a flag, its check box's text.
    std::optional<MessageId> caption = std::nullopt;
    // The --configure option that answers it, without the dashes; none for
    // a setting asked together with another.
    const char* option = nullptr;
    // The object name of its control in the settings dialog.
    const char* control = nullptr;
    // --configure asks for it only while this flag is on.
    QString SettingsValues::*onlyWith = nullptr;
    // A flag's value as the program works with it.
    bool Settings::*flag = nullptr;
    // None: every text passes.
    SettingCheck check = nullptr;
};

// Every setting the settings dialog edits, in the order --configure's
// options are listed. The dialog shows them in the same order below its mode
// frame; a flag that no other setting depends on gets a check box at the end
// of its options.
std::span<const Setting> SettingsTable();

// The table in the order the settings file is written.
std::vector<const Setting*> SettingsInFileOrder();

// The table in the settings dialog's order, which --configure asks in: the
// mode frame heads the dialog.
std::vector<const Setting*> SettingsInDialogOrder();

// True when a setting is asked only while this flag is on.
bool OthersDependOn(const Setting& flag);

} // namespace tapemill

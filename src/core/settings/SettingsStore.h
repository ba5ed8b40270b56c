#pragma once

#include "Files.h"
#include "PrivateProfile.h"

#include <QString>
#include <optional>

namespace tapemill {

// The numbered keys of the settings file.
namespace key {
constexpr int kTargetFolder = 0;
constexpr int kExtIndex = 1;
constexpr int kOtherExt = 2;
constexpr int kSessionFile = 3;
constexpr int kUseMemoryCard = 4;
constexpr int kCardDrive = 5;
constexpr int kRunMode = 6;
constexpr int kStandby = 7;
constexpr int kProposalKind = 8;
constexpr int kProposalHour = 9;
constexpr int kProposalMinute = 10;
constexpr int kDeleteSource = 11;
constexpr int kUseLocalFolder = 12;
constexpr int kLocalFolder = 13;
// The program's own keys, each by its name in a section of its own (the
// section "Do Not Edit" holds the numbered keys alone); the number only
// names it to the settings table.
constexpr int kNotifications = 100; // [Desktop] Notifications
} // namespace key

// Replaces every pair of backslashes by one, left to right.
QString CollapseDoubledBackslashes(QString path);

// The settings file Tapemill.ini in the program's folder, section "Do Not
// Edit". Nothing is cached: every call goes to the file.
class SettingsStore {
public:
    SettingsStore(Files& files, QString programFolder);

    // The stored value cut to 255 bytes, or the default when the file, the
    // section or the key is missing, or the file cannot be read as text.
    QString ReadSetting(int key, const QString& defaultValue) const;

    // False when the value did not reach the file. A file that cannot be
    // read as text is never written, so that nothing of it is lost.
    bool WriteSetting(int key, const QString& value);

    // How long a recording of a file that cannot be leased must have been
    // left unchanged before it counts as finished: "QuietSeconds" in the
    // section "Recordings", which the settings dialog does not show.
    static constexpr int kDefaultQuietSeconds = 30;
    static constexpr int kMaxQuietSeconds = 86400;
    int QuietSeconds() const;

    QString settingsFilePath() const;

    // Why the settings file cannot be read as text, as a message that names
    // the file; nullopt when it can be read or does not exist. Reading then
    // gives every default.
    std::optional<QString> unreadableMessage() const;

private:
    std::optional<QString> unreadableReason() const;

    Files& m_files;
    PrivateProfile m_profile;
    QString m_programFolder;
};

} // namespace tapemill

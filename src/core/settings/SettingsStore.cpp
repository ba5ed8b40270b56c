#include "SettingsStore.h"

#include "Catalogue.h"
#include "Error.h"

namespace tapemill {

namespace {

const QString kSection = QStringLiteral("Do Not Edit");
constexpr int kReadBufferSize = 256;

struct KeyPlace {
    QString section;
    QString name;
};

KeyPlace placeOf(int key)
{
    if (key == key::kNotifications)
        return {QStringLiteral("Desktop"), QStringLiteral("Notifications")};
    return {kSection, QString::number(key)};
}

} // namespace

QString CollapseDoubledBackslashes(QString path)
{
    return path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

SettingsStore::SettingsStore(Files& files, QString programFolder)
    : m_files(files), m_profile(files), m_programFolder(std::move(programFolder))
{
}

QString SettingsStore::settingsFilePath() const
{
    return CollapseDoubledBackslashes(m_programFolder + QStringLiteral("\\Tapemill.ini"));
}

QString SettingsStore::ReadSetting(int key, const QString& defaultValue) const
{
    if (unreadableReason())
        return defaultValue;
    const KeyPlace place = placeOf(key);
    return m_profile.getString(place.section, place.name, defaultValue, settingsFilePath(), kReadBufferSize);
}

int SettingsStore::QuietSeconds() const
{
    bool ok = false;
    const int seconds = m_profile
                            .getString(QStringLiteral("Recordings"), QStringLiteral("QuietSeconds"), QString(),
                                       settingsFilePath(), kReadBufferSize)
                            .trimmed()
                            .toInt(&ok);
    return ok && seconds >= 0 && seconds <= kMaxQuietSeconds ? seconds : kDefaultQuietSeconds;
}

bool SettingsStore::WriteSetting(int key, const QString& value)
{
    if (unreadableReason())
        return false;
    const KeyPlace place = placeOf(key);
    return m_profile.writeString(place.section, place.name, value, settingsFilePath());
}

std::optional<QString> SettingsStore::unreadableReason() const
{
    const QString path = settingsFilePath();
    if (!m_files.entryExists(path))
        return std::nullopt;
    QByteArray bytes;
    try {
        bytes = m_files.readAll(path);
    } catch (const Error& error) {
        return m_files.fileExists(path) ? QString::fromStdString(error.what()) : GetRcString(MessageId::SettingsIsFolder);
    }
    // A UTF-8 mark is read past; UTF-16 is what some editors save as "Unicode".
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return GetRcString(MessageId::SettingsIsUtf16);
    if (bytes.contains('\0'))
        return GetRcString(MessageId::SettingsNotText);
    return std::nullopt;
}

std::optional<QString> SettingsStore::unreadableMessage() const
{
    const auto reason = unreadableReason();
    if (!reason)
        return std::nullopt;
    const QString path = settingsFilePath();
    return GetRcText(MessageId::SettingsUnreadable, {m_files.nativePath(path).value_or(path), *reason});
}

} // namespace tapemill

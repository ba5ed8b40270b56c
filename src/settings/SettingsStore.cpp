#include "SettingsStore.h"

namespace tapemill {

namespace {

const QString kSection = QStringLiteral("Do Not Edit");
constexpr int kReadBufferSize = 256;

} // namespace

QString CollapseDoubledBackslashes(QString path)
{
    return path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

SettingsStore::SettingsStore(Files& files, QString programFolder)
    : m_profile(files), m_programFolder(std::move(programFolder))
{
}

QString SettingsStore::settingsFilePath() const
{
    return CollapseDoubledBackslashes(m_programFolder + QStringLiteral("\\Tapemill.ini"));
}

QString SettingsStore::ReadSetting(int key, const QString& defaultValue) const
{
    return m_profile.getString(kSection, QString::number(key), defaultValue, settingsFilePath(), kReadBufferSize);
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
    return m_profile.writeString(kSection, QString::number(key), value, settingsFilePath());
}

} // namespace tapemill

#include "FileRegistry.h"

#include <QUuid>

namespace tapemill {

FileRegistry::FileRegistry(Files& files, QString storePath) : m_profile(files), m_storePath(std::move(storePath))
{
}

QString FileRegistry::fileName()
{
    return QStringLiteral("Registry.ini");
}

bool FileRegistry::keyExists(const QString& keyPath) const
{
    return m_profile.hasSection(keyPath, m_storePath);
}

std::optional<QString> FileRegistry::queryValue(const QString& keyPath, const QString& name, int maxBytes) const
{
    if (!keyExists(keyPath))
        return std::nullopt;
    // A default that no stored value can equal tells a missing value apart.
    const QString missing = QUuid::createUuid().toString();
    const QString value = m_profile.getString(keyPath, name, missing, m_storePath, 1 << 20);
    // REG_SZ data holds its terminating NUL.
    if (value == missing || value.toUtf8().size() + 1 > maxBytes)
        return std::nullopt;
    return value;
}

bool FileRegistry::setValue(const QString& keyPath, const QString& name, const QString& value)
{
    return keyExists(keyPath) && m_profile.writeString(keyPath, name, value, m_storePath);
}

} // namespace tapemill

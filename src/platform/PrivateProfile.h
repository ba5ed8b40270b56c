#pragma once

#include "Files.h"

#include <QString>

namespace tapemill {

// GetPrivateProfileStringA and WritePrivateProfileStringA on an INI file
// named by a Windows path. Texts are stored in UTF-8, the code page of this
// system.
class PrivateProfile {
public:
    explicit PrivateProfile(Files& files);

    // The value, or the default when the file, the section or the key is
    // missing or the file cannot be read; cut to bufferSize - 1 bytes, as the
    // caller's buffer holds a terminating NUL.
    QString getString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& filePath, int bufferSize) const;

    // False when the value did not reach the file.
    bool writeString(const QString& section, const QString& key, const QString& value, const QString& filePath);

    bool hasSection(const QString& section, const QString& filePath) const;

private:
    std::optional<QByteArray> readText(const QString& filePath) const;

    Files& m_files;
};

} // namespace tapemill

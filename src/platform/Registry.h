#pragma once

#include <QString>
#include <optional>

namespace tapemill {

// The few registry operations the program needs, on keys named by their path
// below HKEY_CLASSES_ROOT.
class Registry {
public:
    virtual ~Registry() = default;
    // RegOpenKeyExA for reading succeeds.
    virtual bool keyExists(const QString& keyPath) const = 0;
    // RegQueryValueExA into a buffer of maxBytes: nullopt when the key or the
    // value is missing or the data does not fit.
    virtual std::optional<QString> queryValue(const QString& keyPath, const QString& name, int maxBytes) const = 0;
    // RegOpenKeyExA for writing and RegSetValueExA of a REG_SZ value on an
    // existing key; false when either is refused.
    virtual bool setValue(const QString& keyPath, const QString& name, const QString& value) = 0;
};

// The key under which the encoder looks for its audio codecs, and the value
// that lets it use MPEG Layer-3 (wave format tag 85).
inline QString AudioEncodeKey()
{
    return QStringLiteral("Windows Media\\WMSDK\\AudioEncode");
}

inline QString Mp3CodecValueName()
{
    return QStringLiteral("85");
}

} // namespace tapemill

#pragma once

#include "PrivateProfile.h"
#include "Registry.h"

namespace tapemill {

// The registry as a small INI file in the program's folder: one section per
// key, named by the key's path. A store that cannot be written stands for a
// user without the right to change the registry.
class FileRegistry : public Registry {
public:
    FileRegistry(Files& files, QString storePath);

    bool keyExists(const QString& keyPath) const override;
    std::optional<QString> queryValue(const QString& keyPath, const QString& name, int maxBytes) const override;
    bool setValue(const QString& keyPath, const QString& name, const QString& value) override;

    static QString fileName();

private:
    PrivateProfile m_profile;
    QString m_storePath;
};

} // namespace tapemill

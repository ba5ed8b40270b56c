#pragma once

#include "FileIdentity.h"
#include "Files.h"

#include <QHash>
#include <QString>
#include <optional>

namespace tapemill {

// The files this run of the program made (outputs, placeholders, copies) by
// Linux path, each with the identity it had when made. Only a file that is
// still that identity counts as the program's own and may be replaced: a
// file someone else put there or changed is never touched.
class MadeFiles {
public:
    void record(const QString& nativePath, const FileIdentity& identity) { m_made.insert(nativePath, identity); }
    // Records the file now at the path; false when there is none.
    bool recordFileAt(const Files& files, const QString& nativePath);
    void forget(const QString& nativePath) { m_made.remove(nativePath); }
    // The identity of the file at the path while it is still the one the
    // program made there.
    std::optional<FileIdentity> ours(const Files& files, const QString& nativePath) const;

private:
    QHash<QString, FileIdentity> m_made;
};

} // namespace tapemill

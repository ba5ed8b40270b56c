#pragma once

#include "Conversion.h"
#include "FileIdentity.h"
#include "Files.h"
#include "settings/Settings.h"

#include <QList>
#include <QString>

namespace tapemill {

// What is still to be done after a conversion (the copies to the memory card
// and the local folder, the deletion of the source), kept in a file of the
// program's folder until it is done: a program that ends or is killed in
// between finishes it on its next start, with the identities of the files
// it made, so that it replaces its own copies and nothing else.
class FollowUpJournal {
public:
    struct MadeCopy {
        QString nativePath;
        FileIdentity identity;
    };
    struct Entry {
        Conversion conversion;
        FileIdentity output;
        QList<MadeCopy> copies;
    };

    FollowUpJournal(Files& files, const QString& programFolder);

    static QString fileName() { return QStringLiteral("Tapemill.pending"); }

    // The entries as stored whose source and output lie in the recordings
    // folder of the settings, with the copies that lie in its card's root or
    // local folder: whoever may write the journal, it makes the program act
    // on nothing else. Lines that cannot be read are passed over.
    QList<Entry> entries(const Settings& settings) const;
    // Adds or replaces the entry of the conversion's output; false when the
    // journal cannot be written.
    bool store(const Entry& entry);
    bool remove(const Conversion& conversion);

private:
    QList<Entry> storedEntries() const;
    bool write(const QList<Entry>& entries);

    Files& m_files;
    QString m_path;
};

} // namespace tapemill

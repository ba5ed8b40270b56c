#pragma once

#include "Conversion.h"
#include "ProgramContext.h"
#include "transfer/FollowUpJournal.h"
#include "transfer/Transfer.h"

#include <QList>
#include <QStringList>

namespace tapemill {

// What follows a conversion: the copies to the memory card and the local
// folder, then the deletion of the source (with delete on). Each is noted in
// the journal before it begins, so that a program that ends or is killed in
// between makes it on its next start; a source that a writer may still hold
// waits for a later tick.
class FollowUps {
public:
    FollowUps(ProgramContext& context, Transfer& transfer);

    // After a finished conversion whose output has that identity, with the
    // settings the conversion ran with.
    void afterConversion(const Conversion& conversion, const FileIdentity& output, const Settings& settings);
    // Makes the copies and deletions that an earlier run had still to do.
    void resumeInterrupted();
    // Deletes the sources that were kept for a writer that might still hold
    // them, once none can.
    void deletePendingSources();
    // A source converted again decides anew whether it is deleted.
    void forgetPendingDeletion(const Conversion& conversion);

private:
    void journal(const FollowUpJournal::Entry& entry);
    QStringList copyOutput(FollowUpJournal::Entry& entry);
    void finish(const FollowUpJournal::Entry& entry, const QStringList& missing);
    void deleteSource(const Conversion& conversion);
    void noteRemoval(const Conversion& conversion, RemoveOutcome outcome, const QString& problem);

    ProgramContext& m_context;
    MainState& m_state;
    Transfer& m_transfer;
    FollowUpJournal m_journal;
    Settings m_settings; // of the conversion whose follow-ups are made
    // Converted sources to be deleted once no writer can hold them.
    QList<Conversion> m_pendingDeletions;
};

} // namespace tapemill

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
// between makes it on its next start. What cannot be done yet stays noted
// and is done by a later tick: a copy whose destination cannot take it (no
// card, a full one), follow-ups a Stop cut short, a source that a writer may
// still hold. The source is deleted only once every copy landed.
class FollowUps {
public:
    FollowUps(ProgramContext& context, Transfer& transfer);

    // After a finished conversion whose output has that identity, with the
    // settings the conversion ran with.
    void afterConversion(const Conversion& conversion, const FileIdentity& output, const Settings& settings);
    // Makes the copies and deletions that are still to do: on the first tick
    // those an earlier run left, then those that waited for a destination
    // that can now take the copy, or for the end of a Stop.
    void resumeUnfinished();
    // Deletes the sources that were kept for a writer that might still hold
    // them, once none can.
    void deletePendingSources();
    // A source converted again decides anew whether it is deleted.
    void forgetPendingDeletion(const Conversion& conversion);

private:
    void resumeEarlierRun();
    bool destinationsReady(const FollowUpJournal::Entry& entry) const;
    void resume(FollowUpJournal::Entry entry);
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
    bool m_earlierRunResumed = false;
    // Follow-ups still to do in this run: copies that did not land, or cut
    // short by a Stop (as journaled).
    QList<FollowUpJournal::Entry> m_waiting;
    // Converted sources to be deleted once no writer can hold them.
    QList<Conversion> m_pendingDeletions;
};

} // namespace tapemill

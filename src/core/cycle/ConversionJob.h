#pragma once

#include "Conversion.h"
#include "ProgramContext.h"
#include "transfer/FollowUpJournal.h"
#include "transfer/Transfer.h"

#include <memory>

namespace tapemill {

class ConversionProgress;

// Converts a movie file into its output with the encoder and the user's
// session file, watching for the end, the Stop command, a full target drive
// and a new recording; then hands the output to the transfers and may delete
// the source. A recording the encoder cannot read is marked with an empty
// placeholder output; a fault of the set-up holds the recording instead.
class ConversionJob {
public:
    static constexpr int kMinimumFreeMegabytes = 500;
    // Longest wait for the encoder to report that a stop has taken effect.
    static constexpr int kStopBoundSeconds = 30;
    // Bound of each wait for events in the job's polling loops.
    static constexpr int kPollMs = 100;
    // Wait after a fault of the set-up before the recording is tried again.
    static constexpr int kSetUpRetrySeconds = 30;

    ConversionJob(ProgramContext& context, Transfer& transfer);

    ConversionEnd ConvertFile(const Conversion& conversion);
    // Deletes the sources that were kept for a writer that might still hold
    // them, once none can.
    void deletePendingSources();
    // Makes the copies and deletions that an earlier run had still to do.
    void finishInterruptedFollowUps();
    bool HasEnoughFreeSpace() const;

private:
    void freeOutputName(const Conversion& conversion) const;
    void requireSessionNames(const Encoder& encoder, const Conversion& conversion) const;
    void waitUntilRunning(Encoder& encoder);
    void watch(const Conversion& conversion, std::unique_ptr<Encoder>& encoder, bool& finished);
    void stopEncoder(std::unique_ptr<Encoder>& encoder);
    void endForFullDisk(std::unique_ptr<Encoder>& encoder, const Conversion& conversion);
    void cancelForRecording(const QString& sRecordingFile, const Conversion& conversion);
    void logConversion(const Conversion& conversion, const ConversionProgress& progress, qint64 outputBytes);
    void journal(const FollowUpJournal::Entry& entry);
    QStringList copyOutput(FollowUpJournal::Entry& entry);
    void finishFollowUp(const FollowUpJournal::Entry& entry, const QStringList& missing);
    void deleteSource(const Conversion& conversion);
    void rememberConverted(const Conversion& conversion);
    void markDeleted(const Conversion& conversion);
    void noteRemoval(const Conversion& conversion, RemoveOutcome outcome, const QString& problem);
    ConversionEnd fail(const Conversion& conversion, const QString& reason);
    ConversionEnd holdForSetUpFault(const Conversion& conversion, const QString& reason);

    ProgramContext& m_context;
    MainState& m_state;
    Transfer& m_transfer;
    FollowUpJournal m_journal;
    // The settings of the conversion in progress: a settings dialog that
    // runs meanwhile changes only the next one.
    Settings m_settings;
};

} // namespace tapemill

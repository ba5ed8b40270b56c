#pragma once

#include "app/ProgramContext.h"
#include "transfer/Transfer.h"

#include <memory>

namespace tapemill {

// Converts sCurrentFile into its output with the encoder and the user's
// session file, watching for the end, the Stop command, a full target drive
// and a new recording; then hands the output to the transfers and may delete
// the source. A failure leaves an empty placeholder output.
class ConversionJob {
public:
    static constexpr int kMinimumFreeMegabytes = 500;
    // Longest wait for the encoder to report that a stop has taken effect.
    static constexpr int kStopBoundSeconds = 30;
    // Bound of each wait for events in the job's polling loops.
    static constexpr int kPollMs = 100;

    ConversionJob(ProgramContext& context, Transfer& transfer);

    void ConvertFile();
    bool HasEnoughFreeSpace() const;

private:
    void waitUntilRunning(Encoder& encoder);
    void watch(std::unique_ptr<Encoder>& encoder, bool& finished);
    void stopEncoder(std::unique_ptr<Encoder>& encoder);
    void cancelForRecording(const QString& sRecordingFile);
    void transferAndDeleteSource(std::unique_ptr<Encoder>& encoder);
    void showTargetFolderStatus();

    ProgramContext& m_context;
    MainState& m_state;
    Transfer& m_transfer;
};

} // namespace tapemill

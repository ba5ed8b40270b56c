#pragma once

#include "Conversion.h"
#include "Encoder.h"
#include "ProgramContext.h"
#include "cycle/ConversionProgress.h"
#include "cycle/TargetListing.h"

#include <memory>

namespace tapemill {

// How a run of the encoder ended, when it did not fail.
enum class RunEnd {
    Finished,         // the encoder wrote the whole output
    Stopped,          // the Stop command
    RecordingStarted, // a recording began: the conversion starts again afterwards
};

// One run of the encoder over a recording: loads the session, starts it and
// watches it to its end, for Stop, a stall, a full target drive and a
// recording that begins, stopping it where one comes. A failure of the
// encoder throws, a stall throws UnreadableInput, and a full target drive
// ends the program.
class EncoderRun {
public:
    // Bound of each wait for events while the encoder works.
    static constexpr int kPollMs = 100;
    // Longest wait for the encoder to report that a stop has taken effect.
    static constexpr int kStopBoundSeconds = 30;
    static constexpr int kMinimumFreeMegabytes = 500;

    EncoderRun(ProgramContext& context, std::unique_ptr<Encoder> encoder);
    ~EncoderRun();
    EncoderRun(const EncoderRun&) = delete;
    EncoderRun& operator=(const EncoderRun&) = delete;

    // Loads the session file, which must name exactly this recording and its output.
    void load(const QString& sSessionFile, const Conversion& conversion);
    RunEnd run(const Conversion& conversion);
    const ConversionProgress& progress() const { return m_progress; }
    EncoderTally tally() const { return m_encoder->Tally(); }
    // Lets the encoder go once its work is done.
    void release() { m_encoder.reset(); }

private:
    void waitUntilRunning();
    void stop();
    [[noreturn]] void endForFullDisk(const Conversion& conversion);
    void cancelForRecording(const QString& sRecordingFile, const Conversion& conversion);

    ProgramContext& m_context;
    MainState& m_state;
    std::unique_ptr<Encoder> m_encoder;
    ConversionProgress m_progress;
    // The folder as the last check saw it: checked every 100 ms, it is
    // read again only where it changed.
    TargetListing m_listing;
};

// The target drive has at least kMinimumFreeMegabytes free.
bool HasEnoughFreeSpace(ProgramContext& context);

} // namespace tapemill

#pragma once

#include "Conversion.h"
#include "ProgramContext.h"
#include "Encoder.h"
#include "cycle/ConversionProgress.h"
#include "cycle/FollowUps.h"

#include <optional>

namespace tapemill {

// Converts one movie file into its output: shows it, points the user's
// session file at it, runs the encoder (EncoderRun) and hands a finished
// output to the follow-ups (FollowUps). A recording the encoder cannot read
// is marked with an empty placeholder output; a fault of the set-up holds
// the recording instead (ConversionFailure).
class ConversionJob {
public:
    ConversionJob(ProgramContext& context, FollowUps& followUps);

    ConversionEnd ConvertFile(const Conversion& conversion);

private:
    // A finished output, and what it lacks of what was read (empty when it
    // holds it all).
    struct Encoded {
        FileIdentity output;
        QString shortfall;
    };

    std::optional<Encoded> encode(const Conversion& conversion);
    void showConverting(const Conversion& conversion);
    void freeOutputName(const Conversion& conversion) const;
    void logConversion(const Conversion& conversion, const ConversionProgress& progress, qint64 outputBytes,
                       const EncoderTally& tally);
    void keepShortOutput(const Conversion& conversion, const QString& shortfall);

    ProgramContext& m_context;
    MainState& m_state;
    FollowUps& m_followUps;
    // The settings of the conversion in progress: a settings dialog that
    // runs meanwhile changes only the next one.
    Settings m_settings;
};

} // namespace tapemill

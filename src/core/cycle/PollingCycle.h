#pragma once

#include "MessageId.h"
#include "ProgramContext.h"
#include "cycle/ConversionJob.h"
#include "cycle/TargetListing.h"

#include <QStringList>
#include <optional>

namespace tapemill {

// The tick of Timer1: waits for recordings or the scheduled start, lists the
// movie files without output, converts them one by one, and counts down to
// stand-by. Also the Start and Stop commands.
class PollingCycle {
public:
    static constexpr int kStandbyTicks = 60;
    static constexpr int kStandbyLimitSeconds = 150;

    PollingCycle(ProgramContext& context, ConversionJob& job);

    void Timer();
    void StopCommand();
    void StartCommand();

private:
    // Each returns false when the tick has ended.
    bool claimTargetFolder(const TargetListing& listing);
    bool waitForStart(const TargetListing& listing, std::optional<MessageId>& statusMessage);
    bool scan(const TargetListing& listing, QStringList& listedNames);
    bool collectUnconverted(const TargetListing& listing, const QStringList& listedNames,
                            QList<Conversion>& conversionList);
    void collectChanged(const TargetListing& listing, QList<Conversion>& conversionList);
    static bool grewFrom(const ConvertedSource& converted, const FileIdentity& now);
    bool convertAll(const TargetListing& listing, const QList<Conversion>& conversionList);
    void forgetHoldsOfGoneSources(const QList<Conversion>& conversionList);
    bool isReadyToConvert(const Conversion& conversion, bool& workLeft);
    void showRecordingInProgress(const QString& sRecordingFile);
    void endRunOnce();
    bool countDownToStandby(const TargetListing& listing);
    void EnterStandby();

    void endTick();
    bool isRunOnce() const;

    ProgramContext& m_context;
    MainState& m_state;
    ConversionJob& m_job;
    TargetListing m_lastListing; // serves again while the folder's entries are the same
};

} // namespace tapemill

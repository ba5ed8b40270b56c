/*
 * Runs one tick of the polling cycle. Timer first handles the tray, a stopped program and a nested
 * tick; runSteps then carries out the tick's steps in order and hands its verdict to a TickScope.
 * The last listing is kept between ticks, so that an unchanged folder reuses its listing and
 * pairing cache.
 */
#include "PollingCycle.h"

#include "cycle/ConversionChoice.h"
#include "cycle/FailureStatus.h"
#include "cycle/FolderStatus.h"
#include "cycle/RecorderDialog.h"

#include <new>

namespace tapemill {

PollingCycle::PollingCycle(ProgramContext& context, ConversionJob& job, FollowUps& followUps)
    : m_context(context),
      m_state(context.state),
      m_followUps(followUps),
      m_gate(context),
      m_trayCheck(context),
      m_standby(context),
      m_loop(context, job, m_standby)
{
}

void PollingCycle::Timer()
{
    MainWindowView& view = m_context.view;
    if (view.takeTaskbarCreated())
        view.AddTrayIcon();
    // Runs before the stopped check, so that a lost tray host shows the window even while stopped.
    m_trayCheck.check();
    if (m_state.bStopped) {
        // The scope ends at once with its default End, so every stopped tick unhooks the window
        // and clears bInCycle.
        TickScope ended(m_context);
        return;
    }
    DismissRecorderDialog(m_context.platform.windows);
    // A nested tick only dismisses the dialog; the running tick keeps its own scope.
    if (m_state.bInCycle)
        return;
    TickScope tick(m_context);
    try {
        tick.endWith(runSteps());
    } catch (const std::bad_alloc&) {
        // Out of memory is passed on, while other failures are only logged. The scope still ends
        // with End and unhooks the window, because endWith was never reached.
        throw;
    } catch (const std::exception& error) {
        // Nothing in a tick is meant to fail; should it, the next tick starts afresh.
        m_context.platform.log.write(
            QStringLiteral("The polling cycle failed: %1. The next tick starts afresh.").arg(QString::fromUtf8(error.what())));
    }
}

Step PollingCycle::runSteps()
{
    m_followUps.resumeUnfinished();
    m_followUps.deletePendingSources();
    // A copy of its own: a tick nested in this one may take a new listing.
    const TargetListing listing = TargetListing::take(m_context.platform.files, m_state.settings, m_lastListing);
    m_lastListing = listing;
    forgetRemovedFailure(m_context);
    const StartGate::Opening opening = m_gate.open(listing);
    if (opening.step != Step::GoOn)
        return opening.step;
    if (opening.status)
        ShowFolderStatus(m_context, *opening.status);
    // No conversions to choose ends the tick before the stand-by countdown.
    const auto conversions = chooseConversions(m_context, listing, m_loop.unconvertible());
    if (!conversions)
        return Step::End;
    if (const Step step = m_loop.convertAll(listing, *conversions); step != Step::GoOn)
        return step;
    m_standby.endOfTick(listing);
    return Step::End;
}

} // namespace tapemill

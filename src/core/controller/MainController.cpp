#include "MainController.h"

#include "Catalogue.h"
#include "ProgramEnd.h"
#include "transfer/SettingsFolders.h"

#include <new>

namespace tapemill {

MainController::MainController(ProgramContext& context)
    : m_context(context),
      m_transfer(context.platform, context.view, context.state.madeFiles, context.state.bStopped),
      m_followUps(context, m_transfer),
      m_job(context, m_followUps),
      m_cycle(context, m_job, m_followUps),
      m_loader(context),
      m_commands(context, m_loader)
{
}

template <typename Work>
void MainController::run(Work work)
{
    if (m_exitCode)
        return;
    try {
        work();
    } catch (const ProgramEnded& ended) {
        // Here, and only here, the window ends the process.
        m_exitCode = ended.exitCode;
        m_context.view.endProgram(ended.exitCode);
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory may hold half its work: the program ends
        // rather than go on idle or half-done.
        endAfterFailure(QStringLiteral("out of memory"));
    } catch (const std::exception& error) {
        if (!m_started)
            endAfterFailure(QString::fromUtf8(error.what())); // nothing would ever run
        else
            m_context.platform.log.write(QStringLiteral("Unexpected failure: %1.").arg(QString::fromUtf8(error.what())));
    }
}

void MainController::endAfterFailure(const QString& reason)
{
    m_context.platform.log.write(QStringLiteral("Tapemill ends: %1.").arg(reason));
    // A start that fails says so on the screen too: nothing else would.
    if (!m_started)
        m_context.platform.messageBoxes.show(QStringLiteral("Tapemill cannot start: %1.").arg(reason),
                                             GetRcString(MessageId::Title), MessageIcon::Critical, MessageButtons::Ok);
    m_exitCode = exitcode::kFailure;
    m_context.view.endProgram(exitcode::kFailure);
}

void MainController::Load()
{
    run([this] {
        CheckEncoder();
        AcquireInstanceLock();
        MainWindowView& view = m_context.view;
        view.setMainIcon(StatusIcon::Idle);
        view.SetMainCaptions();
        m_context.state.bInTray = true;
        view.AddTrayIcon();
        m_loader.LoadSettings();
        // What a killed run left is looked for only where the settings write.
        Platform& platform = m_context.platform;
        platform.files.removeAbandonedPartFiles(
            partFileFolders(platform.files, m_context.state.settings, platform.programFolder));
        m_started = true;
        m_cycle.Timer();
    });
}

// A second instance on the same program folder ends silently; a lock that
// cannot be had at all must not let two instances work on the same files.
void MainController::AcquireInstanceLock()
{
    InstanceLock& lock = m_context.platform.instanceLock;
    switch (lock.acquire()) {
    case InstanceLock::Outcome::Acquired:
        return;
    case InstanceLock::Outcome::HeldByAnother:
        m_context.platform.log.write(QStringLiteral("Not started: %1.").arg(lock.problem()));
        EndProgram(exitcode::kNormal);
    case InstanceLock::Outcome::Failed:
        m_context.platform.log.write(QStringLiteral("Not started: %1.").arg(lock.problem()));
        m_context.platform.messageBoxes.show(GetRcText(MessageId::InstanceLockFailed, {lock.problem()}),
                                             GetRcString(MessageId::Title), MessageIcon::Critical, MessageButtons::Ok);
        EndProgram(exitcode::kFailure);
    }
}

// The encoder object is created and released at once, only to learn that it can be.
void MainController::CheckEncoder()
{
    try {
        m_context.platform.encoders.CreateObject(QStringLiteral("WMEncEng.WMEncoder"));
    } catch (const std::exception& error) {
        m_context.platform.log.write(
            QStringLiteral("The encoder cannot be created: %1.").arg(QString::fromUtf8(error.what())));
        m_context.platform.messageBoxes.show(GetRcString(MessageId::EncoderMissing), GetRcString(MessageId::Title),
                                             MessageIcon::Critical, MessageButtons::Ok);
        EndProgram(exitcode::kFailure);
    }
}

void MainController::onTimer()
{
    run([this] { m_cycle.Timer(); });
}

void MainController::onMenu(MenuEntry entry)
{
    run([this, entry] {
        switch (entry) {
        case MenuEntry::Settings: m_commands.SettingsCommand(); break;
        case MenuEntry::Power: m_commands.TogglePower(); break;
        case MenuEntry::Stop: m_commands.StopCommand(); break;
        case MenuEntry::Start: m_commands.StartCommand(); break;
        case MenuEntry::OpenFolder: m_commands.OpenFolder(); break;
        case MenuEntry::OpenUrl: m_commands.OpenHomePage(); break;
        case MenuEntry::BugReport: m_commands.OpenReportPage(); break;
        case MenuEntry::Exit: m_commands.Exit(); break;
        }
    });
}

void MainController::onSettingsButton()
{
    run([this] { m_commands.SettingsButton(); });
}

void MainController::onCloseRequested()
{
    run([this] { m_commands.CloseRequested(); });
}

} // namespace tapemill

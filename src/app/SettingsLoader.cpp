/*
 * Loads the settings into the shared state at start-up, showing the settings dialog until they
 * validate. It then derives the file extension, trims the target folder, prepares that folder and
 * asks for a start time. The timer interval is zero while this runs and is set to kTimerIntervalMs
 * only at the end. A first start with nothing set goes straight to the settings dialog with an
 * empty message.
 */
#include "SettingsLoader.h"

#include "app/OutputNaming.h"
#include "app/ProgramEnd.h"
#include "platform/WinPath.h"
#include "settings/Validation.h"
#include "base/Catalogue.h"

namespace tapemill {

namespace {
// The extension choice that takes the user's own text (key 2) instead of a catalogue string.
constexpr int kOtherExtensionChoice = 5;
} // namespace

SettingsLoader::SettingsLoader(ProgramContext& context) : m_context(context), m_state(context.state) {}

void SettingsLoader::LoadSettings()
{
    MainWindowView& view = m_context.view;
    view.setTimerInterval(0);
    // Each pass rereads the settings, so values saved by the settings dialog are picked up.
    // ShowSettings ends the program when the dialog says so.
    for (;;) {
        readSettings();
        // Such a file reads as no settings at all; the user is told why.
        if (const auto unreadable = m_context.settings.unreadableMessage())
            m_context.dialogs.reportUnreadableSettings(*unreadable);
        // An empty message, which marks a first start, still shows the dialog; only a null one
        // leaves the loop.
        const QString message = validationMessage();
        if (message.isNull())
            break;
        ShowSettings(QString(), message);
    }
    deriveFileExtension();
    // Only one trailing backslash is removed: "D:\" becomes "D:", which FixDriveRoot shows as
    // "D:\" again.
    if (m_state.sTargetFolder.endsWith(u'\\'))
        m_state.sTargetFolder.chop(1);
    prepareTargetFolder();

    const QString text = GetRcText(MessageId::TargetFolderIs, {FixDriveRoot(m_state.sTargetFolder)});
    view.setStatusBoxText(text);
    view.ShowStatus(text, icon::kIdle);
    askStartTime();
    view.setTimerInterval(kTimerIntervalMs);
}

void SettingsLoader::readSettings()
{
    const SettingsStore& settings = m_context.settings;
    m_state.sTargetFolder = settings.ReadSetting(key::kTargetFolder, QString());
    m_state.sExtIndex = settings.ReadSetting(key::kExtIndex, QString());
    m_state.sOtherExt = settings.ReadSetting(key::kOtherExt, QString());
    m_state.sSessionFile = settings.ReadSetting(key::kSessionFile, QString());
    m_state.sUseMemoryCard = settings.ReadSetting(key::kUseMemoryCard, QString());
    m_state.sDeleteSource = settings.ReadSetting(key::kDeleteSource, QStringLiteral("0"));
    m_state.sCardDrive = settings.ReadSetting(key::kCardDrive, QString());
    m_state.sUseLocalFolder = settings.ReadSetting(key::kUseLocalFolder, QString());
    m_state.sLocalFolder = settings.ReadSetting(key::kLocalFolder, QString());
    // Only "1" checks the power menu entry; a missing key or any other value leaves it unchecked.
    const bool standby = settings.ReadSetting(key::kStandby, QStringLiteral("0")) == QLatin1String("1");
    m_context.view.setMenuChecked(MenuEntry::Power, standby);
}

// A null text when the settings pass; an empty one on a first start, when
// nothing has been set yet.
QString SettingsLoader::validationMessage() const
{
    // A first start needs all six of these keys empty; the delete-source and local-folder keys
    // play no part in this test.
    const bool firstStart = m_state.sTargetFolder.isEmpty() && m_state.sExtIndex.isEmpty()
        && m_state.sOtherExt.isEmpty() && m_state.sSessionFile.isEmpty() && m_state.sUseMemoryCard.isEmpty()
        && m_state.sCardDrive.isEmpty();
    if (firstStart)
        return QStringLiteral("");
    const QString message = ValidateSettings(m_context.platform, m_state.sTargetFolder, m_state.sExtIndex,
                                             m_state.sOtherExt, m_state.sSessionFile, m_state.sUseMemoryCard,
                                             m_state.sCardDrive, m_state.sUseLocalFolder, m_state.sLocalFolder);
    // ValidateSettings reports success as an empty text. It becomes a null one here, so that it
    // cannot be mistaken for a first start.
    return message.isEmpty() ? QString() : message;
}

void SettingsLoader::deriveFileExtension()
{
    // Example: "5" takes sOtherExt as it is; any other index, including text that toInt turns into
    // 0, looks its extension up in the catalogue.
    const int choice = m_state.sExtIndex.toInt();
    m_state.sFileExt = choice == kOtherExtensionChoice ? m_state.sOtherExt
                                                       : GetRcString(extensionMessage(choice));
}

// Says once per target folder how writers are detected there, and clears
// away the part files that a killed run left.
void SettingsLoader::prepareTargetFolder()
{
    Platform& platform = m_context.platform;
    // The quiet seconds are passed on at every load, even when the folder was described before.
    platform.writers.setQuietSeconds(m_context.settings.QuietSeconds());
    const auto folder = platform.files.nativePath(winpath::join(m_state.sTargetFolder, QString()));
    // When the folder has no native path, it is neither described nor cleared of part files.
    if (!folder)
        return;
    if (*folder != m_describedFolder) {
        platform.log.write(platform.writers.describe(*folder));
        m_describedFolder = *folder;
    }
    platform.files.removeAbandonedPartFiles(*folder);
}

void SettingsLoader::askStartTime()
{
    // The run mode is read here rather than in readSettings. It defaults to "0", which skips the
    // start-time dialog.
    m_state.sRunMode = m_context.settings.ReadSetting(key::kRunMode, QStringLiteral("0"));
    if (m_state.sRunMode == QLatin1String("0"))
        return;
    const StartTimeChoice choice = m_context.dialogs.runStartTimeDialog();
    if (choice.kind == StartTimeChoice::Kind::Exit)
        EndProgram(exitcode::kNormal);
    // Any answer except Exit is kept as the dialog gives it, including the 99 / 99 / 0 of its
    // run-now choice.
    m_state.StartHH = choice.StartHH;
    m_state.StartMM = choice.StartMM;
    m_state.MinutesLeft = choice.MinutesLeft;
}

void SettingsLoader::ShowSettings(const QString& title, const QString& validationMessage)
{
    // The title is kept in the state. A true result from the dialog ends the program normally; on
    // false the caller rereads the settings.
    m_context.view.setTimerInterval(0);
    m_state.sFrmSettingsTitle = title;
    if (m_context.dialogs.runSettingsDialog(title, validationMessage))
        EndProgram(exitcode::kNormal);
}

} // namespace tapemill

#pragma once

namespace tapemill {

// Every text of the message catalogue, by the number it has in both
// editions' tables.
enum class MessageId : int {
    // Titles and the settings dialog
    Title = 0,
    SettingsCaption = 1,
    TargetFolderLabel = 2,
    BrowseButton = 3,
    ExtensionLabel = 4,
    SessionFileLabel = 5,
    SessionFileBrowseButton = 6,
    TargetFolderHint = 7,
    OkButton = 8,
    UseMemoryCard = 9,
    RefreshDrives = 10,
    SettingsWarning = 11,
    ExitWithoutSettings = 12,
    ReallyExit = 13,
    ModeFrame = 14,
    RunAlways = 15,
    RunOnce = 16,
    AvailableWhenRerun = 17,
    DeleteSource = 18,
    UseLocalFolder = 19,
    ExpectedSize = 20,
    SessionDownloadLink = 40,
    RequiredFields = 41,
    OptionalFields = 42,
    SessionFileFilter = 90,

    // The main window and its menu
    MenuFile = 100,
    StatusLabel = 101,
    SettingsWhileRunning = 102,
    EncoderMissing = 103,
    MenuExit = 106,
    MenuStandby = 107,
    MenuBugReport = 109,
    MenuWebsite = 113,
    Running = 114,
    Stop = 115,
    Start = 116,
    Stopped = 117,
    Settings = 118,
    OpenFolder = 119,

    // Statuses
    AllConverted = 201,
    WaitForRecording = 202,
    Converting = 203,
    RecordingDetected = 204,
    StandbyCountdown = 205,
    Transferring = 206,
    PreparingCardTransfer = 207,
    WaitingForStart = 208,
    NothingToConvert = 209,
    TargetFolderIs = 210,
    PreparingLocalTransfer = 211,
    DiskFull = 212,

    // The start-time dialog
    StartTimeInstruction = 301,
    WaitingTime = 302,
    RunButton = 303,
    ExitButton = 304,
    CurrentTime = 305,
    StartTime = 306,
    EnterCorrectTime = 307,
    RunNowButton = 308,
    ProposalFrame = 309,
    SameTime = 310,
    SameWait = 311,
    NoZeroWait = 312,

    // Validation of the settings
    TargetFolderIncorrect = 1001,
    TargetNotFixed = 1002,
    ExtensionBroken = 1003,
    OtherExtensionMissing = 1004,
    OtherExtensionWmv = 1005,
    OtherExtensionPeriod = 1006,
    SessionFileIncorrect = 1007,
    CardDriveMissing = 1008,
    SessionNotFixed = 1009,
    LocalFolderMissing = 1010,
    LocalFolderNotFixed = 1011,
    LocalFolderIsTarget = 1012,
    SessionNotRewritable = 1013,

    // The MPEG Layer-3 codec entry
    EncoderNotInstalled = 1100,
    AddMp3Entry = 1101,
    Mp3Unavailable = 1102,
    NoRightToAddEntry = 1103,

    // Files, instances and progress
    SettingsNotSaved = 1200,
    InstanceLockFailed = 1201,
    LeftAlone = 1202,
    ProgressWithTimeLeft = 1203,
    Progress = 1204,
    ConversionFailed = 1205,
    SetUpFault = 1206,
    FolderClaimedElsewhere = 1207,
    ConvertedInPart = 1208,
    SettingsUnreadable = 1210,
    SettingsIsFolder = 1211,
    SettingsIsUtf16 = 1212,
    SettingsNotText = 1213,
    ShowNotifications = 1214,

    // The extension choices 0 to 5: mpg, mpeg, avi, asf, wmv, other
    ExtensionFirst = 2000,
};

// The name of the extension choice 0 to 5.
constexpr MessageId extensionMessage(int choice)
{
    return MessageId(int(MessageId::ExtensionFirst) + choice);
}

} // namespace tapemill

#include "Notices.h"

#include "Catalogue.h"
#include "WinPath.h"

namespace tapemill {

void noticeForUser(ProgramContext& context, const QString& cause, const QString& text)
{
    if (!context.state.settings.bNotify)
        return;
    Platform& platform = context.platform;
    std::optional<NotificationAction> openLog;
    if (const auto log = platform.files.nativePath(winpath::join(platform.programFolder, QStringLiteral("Tapemill.log"))))
        openLog = NotificationAction{NotificationAction::Opens::File, *log, QStringLiteral("Open the log")};
    platform.notifications.notify(cause, GetRcString(MessageId::Title), text, openLog);
}

void noticeGone(ProgramContext& context, const QString& cause)
{
    context.platform.notifications.withdraw(cause);
}

} // namespace tapemill

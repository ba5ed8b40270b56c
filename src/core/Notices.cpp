/*
 * Keeps what only the user can mend as a list in the shared state and repaints the view's
 * attention from it whenever that list changes; desktop notifications go out only while the
 * setting allows, and noticeGone withdraws one and drops its cause.
 */
#include "Notices.h"

#include "Catalogue.h"
#include "WinPath.h"

namespace tapemill {

namespace {

void showAttention(ProgramContext& context)
{
    QStringList texts;
    for (const UserCause& cause : context.state.needsUser)
        texts.append(cause.text);
    context.view.setAttention(texts);
}

bool forget(QList<UserCause>& causes, const QString& cause)
{
    // True when an entry with that cause was removed, so the view is redrawn only on a change.
    return causes.removeIf([&](const UserCause& known) { return known.cause == cause; }) > 0;
}

} // namespace

void noticeForUser(ProgramContext& context, const QString& cause, const QString& text)
{
    // The setting turns the desktop's notifications off, not the tray's
    // attention icon and reason.
    if (context.state.settings.bNotify) {
        Platform& platform = context.platform;
        std::optional<NotificationAction> openLog;
        if (const auto log =
                platform.files.nativePath(winpath::join(platform.programFolder, QStringLiteral("Tapemill.log"))))
            openLog = NotificationAction{NotificationAction::Opens::File, *log, QStringLiteral("Open the log")};
        platform.notifications.notify(cause, GetRcString(MessageId::Title), text, openLog);
    }
    QList<UserCause>& causes = context.state.needsUser;
    // An unchanged cause and text leaves the list and view as they are; the notification above
    // went out anyway.
    if (causes.contains(UserCause{cause, text}))
        return;
    // Met again with another text (another reason), it is the latest.
    forget(causes, cause);
    causes.append({cause, text});
    showAttention(context);
}

void noticeGone(ProgramContext& context, const QString& cause)
{
    context.platform.notifications.withdraw(cause);
    if (forget(context.state.needsUser, cause))
        showAttention(context);
}

} // namespace tapemill

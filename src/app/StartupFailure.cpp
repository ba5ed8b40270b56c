/*
 * Writes a failed start to the log and, when message boxes are given, also shows it in a critical
 * box.
 */
#include "StartupFailure.h"

#include "Catalogue.h"
#include "Log.h"
#include "MessageBoxes.h"

namespace tapemill {

void keepStartupFailure(const QString& reason, Log& log, MessageBoxes* boxes)
{
    // Surrounding whitespace and one trailing full stop are dropped, because both texts add their
    // own full stop.
    QString said = reason.trimmed();
    if (said.endsWith(u'.'))
        said.chop(1);
    log.write(QStringLiteral("Not started: %1.").arg(said));
    if (boxes)
        boxes->show(QStringLiteral("Tapemill cannot start: %1.").arg(said), GetRcString(MessageId::Title),
                    MessageIcon::Critical, MessageButtons::Ok);
}

} // namespace tapemill

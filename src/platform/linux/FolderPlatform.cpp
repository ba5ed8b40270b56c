/*
 * Builds a Platform from the caller's clock, event pump and drives and from this object's files,
 * registry, writer detection and log, pointing every remaining service at the one inert member.
 */
#include "FolderPlatform.h"

namespace tapemill {

// files is declared before registry, so it is built first and the registry can take it; the
// registry's file is joined to the program folder with a backslash because that folder is a
// Windows path.
FolderPlatform::FolderPlatform(DriveMap& drives, Clock& clock, EventPump& events, const QString& programFolder)
    : files(drives),
      registry(files, programFolder + u'\\' + FileRegistry::fileName()),
      writers(clock),
      m_drives(drives),
      m_clock(clock),
      m_events(events),
      m_programFolder(programFolder)
{
}

Platform FolderPlatform::platform()
{
    return Platform{.clock = m_clock,
                    .events = m_events,
                    .drives = m_drives,
                    .files = files,
                    .messageBoxes = inert,
                    .registry = registry,
                    .encoders = inert,
                    .power = inert,
                    .desktop = inert,
                    .windows = inert,
                    .instanceLock = inert,
                    .writers = writers,
                    .log = log,
                    .programFolder = m_programFolder};
}

} // namespace tapemill

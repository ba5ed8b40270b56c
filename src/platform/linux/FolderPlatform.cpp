#include "FolderPlatform.h"

namespace tapemill {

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
    return Platform{m_clock, m_events, m_drives, files,  inert,  registry, inert,
                    inert,   inert,    inert,    inert,  writers, log,     m_programFolder};
}

} // namespace tapemill

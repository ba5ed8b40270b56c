#include "RealPlatform.h"

#include "ConsoleMessageBoxes.h"
#include "FileSystemName.h"
#include "PartFileRegistry.h"
#include "ProgramFolder.h"
#include "QtMessageBoxes.h"
#include "WinPath.h"
#include "X11WindowSystem.h"

#include <iostream>

namespace tapemill {

RealPlatform::RealPlatform(bool windowed, ConsoleWriter* echo)
    : m_programFolderNative(programFolderNative()),
      m_log(m_programFolderNative, echo),
      m_drives(m_programFolderNative),
      m_files(m_drives),
      m_registry(m_files, winpath::join(m_drives.toWindows(m_programFolderNative), FileRegistry::fileName())),
      m_encoders(m_drives, m_files, m_registry),
      m_power(m_log),
      m_instanceLock(m_programFolderNative),
      m_writers(m_clock),
      // The recorder's dialog is dismissed on any display, also by a program without windows.
      m_windows(openWindowSystem())
{
    // Part files are noted in the program's folder, so that a start after a
    // kill removes what was left.
    PartFileRegistry::process().keepListIn(toFileSystem(m_programFolderNative + QStringLiteral("/Tapemill.parts")));
    if (windowed)
        m_messageBoxes = std::make_unique<QtMessageBoxes>();
    else
        m_messageBoxes = std::make_unique<ConsoleMessageBoxes>(std::cerr);
}

Platform RealPlatform::platform()
{
    return Platform{m_clock,         m_events,
                    m_drives,        m_files,
                    *m_messageBoxes, m_registry,
                    m_encoders,      m_power,
                    m_desktop,       *m_windows,
                    m_instanceLock,  m_writers,
                    m_log,           m_drives.toWindows(m_programFolderNative),
                    m_notifications};
}

} // namespace tapemill

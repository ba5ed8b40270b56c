/*
 * Assembles the Linux platform services from their concrete parts and hands them out as one
 * Platform of references. The constructor wires them in member order: the program folder feeds the
 * log, drive map and instance lock; the drive map feeds the files; the files feed the registry;
 * and the encoders use all three. Every field that platform() returns refers to a member, so the
 * RealPlatform must outlive what it hands out.
 */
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

// The registry file's path is built in Windows form, from the drive map's translation of the
// native program folder.
RealPlatform::RealPlatform(bool windowed, ConsoleWriter* echo, bool notify)
    : m_notify(notify),
      m_programFolderNative(programFolderNative()),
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
    // The program folder is translated again on each call. When notify was false,
    // noNotifications() is used; the cast gives both branches the same reference type.
    return Platform{.clock = m_clock,
                    .events = m_events,
                    .drives = m_drives,
                    .files = m_files,
                    .messageBoxes = *m_messageBoxes,
                    .registry = m_registry,
                    .encoders = m_encoders,
                    .power = m_power,
                    .desktop = m_desktop,
                    .windows = *m_windows,
                    .instanceLock = m_instanceLock,
                    .writers = m_writers,
                    .log = m_log,
                    .programFolder = m_drives.toWindows(m_programFolderNative),
                    .notifications = m_notify ? static_cast<Notifications&>(m_notifications) : noNotifications()};
}

} // namespace tapemill

/*
 * Wraps a Linux read lease around an open descriptor with fcntl, and checks this process's
 * effective capabilities for taking leases on files of other users.
 */
#include "ReadLease.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>

namespace tapemill {

namespace {

constexpr int kCapLease = 28; // CAP_LEASE in the capability sets of /proc/self/status

} // namespace

ReadLease::ReadLease(int fd) : m_fd(fd)
{
    // fcntl fails with EAGAIN or EBUSY when the file is open for writing elsewhere; any other
    // failure counts as Unavailable.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        m_answer = Answer::Granted;
    else
        m_answer = errno == EAGAIN || errno == EBUSY ? Answer::WriterHolds : Answer::Unavailable;
}

ReadLease::~ReadLease()
{
    // Only a granted lease is given back; the failing answers hold nothing to undo.
    if (m_answer == Answer::Granted)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
}

bool ReadLease::broken() const
{
    return m_answer == Answer::Granted && ::fcntl(m_fd, F_GETLEASE) != F_RDLCK;
}

bool hasLeaseCapability()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            // Skips the seven characters of "CapEff:" and parses the rest as a hex mask:
            // 0000000010000000 has bit 28 set.
            const quint64 effective = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (effective >> kCapLease) & 1;
        }
    }
    return false;
}

void ignoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGIO, SIG_IGN); });
}

} // namespace tapemill

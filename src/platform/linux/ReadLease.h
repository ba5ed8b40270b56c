#pragma once

namespace tapemill {

// A read lease on an open file, given back when it goes. The kernel grants
// one only while no process holds the file open for writing (a writer that
// fills a mapping of the file holds it so too), and breaks it when one opens
// the file meanwhile. Only the file's owner, or a process with CAP_LEASE,
// may take one.
class ReadLease {
public:
    enum class Answer {
        Granted,
        WriterHolds, // a process holds the file open for writing
        Unavailable, // not the owner without CAP_LEASE, or no leases here
    };

    explicit ReadLease(int fd);
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    Answer answer() const { return m_answer; }
    // A writer opened the file since the lease was granted.
    bool broken() const;

private:
    int m_fd;
    Answer m_answer;
};

// Whether this process may take leases on files of other users.
bool hasLeaseCapability();

// A writer opening a leased file makes the kernel signal the lease holder;
// the default action of that signal would end the program.
void ignoreLeaseBreakSignal();

} // namespace tapemill

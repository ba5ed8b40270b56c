#pragma once

#include <QString>

namespace tapemill {

// The previous-instance test: one running program per program folder, and
// one per recordings folder.
class InstanceLock {
public:
    enum class Outcome {
        Acquired,
        HeldByAnother, // another instance runs on this program folder
        Failed,        // the lock cannot be had at all; problem() says why
    };

    virtual ~InstanceLock() = default;
    // Takes the lock for the life of the process.
    virtual Outcome acquire() = 0;
    virtual QString problem() const = 0;
    // Whether another instance runs on this program folder now; asking takes
    // nothing from a program that starts meanwhile.
    virtual bool heldByAnother() const = 0;
    // Claims the recordings folder (a Linux path) for this process until
    // another folder is claimed, so that two programs of two program folders
    // never convert the same recordings. False while another holds it.
    virtual bool claimFolder(const QString& nativeFolder) = 0;
};

} // namespace tapemill

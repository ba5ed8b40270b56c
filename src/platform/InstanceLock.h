#pragma once

namespace tapemill {

// The previous-instance test: one running program per user and program folder.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // Takes the lock for the life of the process; false when another
    // instance holds it.
    virtual bool acquire() = 0;
};

} // namespace tapemill

#pragma once

#include "Desktop.h"
#include "Encoder.h"
#include "EventPump.h"
#include "InstanceLock.h"
#include "MessageBoxes.h"
#include "NullWindowSystem.h"
#include "Power.h"

namespace tapemill {

// The services that show, start or suspend something, or wait for events, all
// doing nothing: for tools that run parts of the program where none of that
// may happen. Message boxes are cancelled and no encoder is ever created.
class NullServices : public EventPump,
                     public MessageBoxes,
                     public EncoderFactory,
                     public Power,
                     public Desktop,
                     public NullWindowSystem,
                     public InstanceLock {
public:
    void processPending() override {}
    void keepResponsive() override {}
    void waitForEvents(int) override {}
    MessageAnswer show(const QString&, const QString&, MessageIcon, MessageButtons) override
    {
        return MessageAnswer::Cancel;
    }
    std::unique_ptr<Encoder> CreateObject(const QString&) override { return nullptr; }
    void inhibitSleep() override {}
    void releaseSleep() override {}
    bool sleepInhibited() const override { return false; }
    void requestSuspend() override {}
    void openUrl(const QString&) override {}
    void openFolder(const QString&) override {}
    Outcome acquire() override { return Outcome::Acquired; }
    QString problem() const override { return {}; }
    bool heldByAnother() const override { return false; }
    bool claimFolder(const QString&) override { return true; }
};

} // namespace tapemill

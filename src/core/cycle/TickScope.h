#pragma once

#include "ProgramContext.h"

namespace tapemill {

// How a step of the tick ends: the tick goes on to its next step, or it ends
// here, with the main window unhooked, or still hooked (the program waits
// for its start time or for a recording, and refuses stand-by meanwhile).
enum class Step { GoOn, End, EndHooked };

// One tick of the polling cycle from its start to its end: it holds
// bInCycle while it lasts and ends the tick, in this one place, however the
// tick is left (a step's verdict, Stop, an exception).
class TickScope {
public:
    explicit TickScope(ProgramContext& context) : m_context(context) { m_context.state.bInCycle = true; }
    ~TickScope()
    {
        if (m_end != Step::EndHooked)
            m_context.view.UnhookWindow();
        m_context.state.bInCycle = false;
    }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

    void endWith(Step end) { m_end = end; }

private:
    ProgramContext& m_context;
    Step m_end = Step::End;
};

} // namespace tapemill

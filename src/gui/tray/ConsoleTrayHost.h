#pragma once

#include "tray/TrayHost.h"

#include <QString>
#include <iosfwd>
#include <optional>
#include <utility>

namespace tapemill {

class Clock;

// The status display without a display: each status that would reach the
// tray is printed as one line, "HH:mm:ss <state> <text>", where the state is
// idle, busy, transfer or stopped and the line breaks of the text are shown
// as " / ". On a terminal, how far a conversion is shows on one line that is
// written over in place; elsewhere (a log, journald) it is left out.
class ConsoleTrayHost : public TrayHost {
public:
    ConsoleTrayHost(const Clock& clock, std::ostream& out, bool terminal = false);

    void setCaption(const QString& caption) override { m_caption = caption; }
    void setWindowIcon(StatusIcon) override {}
    void trayAdd(StatusIcon, const QString&) override {}
    void trayModify(StatusIcon iconId, const QString& tip) override;
    void showProgress(StatusIcon iconId, const QString& tip, const QString& progress) override;
    void trayDelete() override {}
    void hideWindow() override {}

    // The word that names a status icon's state on the console.
    static QString stateWord(StatusIcon iconId);
    // The text on one line.
    static QString oneLine(const QString& text);

private:
    const Clock& m_clock;
    std::ostream& m_out;
    const bool m_terminal;
    bool m_progressShown = false;
    QString m_caption;
    std::optional<std::pair<StatusIcon, QString>> m_printed; // the last line's state and status
};

} // namespace tapemill

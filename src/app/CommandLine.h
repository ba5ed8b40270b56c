#pragma once

#include "schedule/StartTimeChoice.h"

#include <QMap>
#include <QStringList>
#include <optional>

namespace tapemill {

// What the program is asked to do by its command line.
struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    // --no-notify: no desktop notifications, whatever the settings say.
    bool notify = true;
    // The start-time dialog's answer for a run without a display.
    std::optional<StartTimeChoice> startTime;
    // Set up the settings on the terminal instead of running.
    bool configure = false;
    // Answers given to --configure, by option name without the dashes
    // ("target-folder"); see SetupOptionNames().
    QMap<QString, QString> setupAnswers;
    // Set when the command line cannot be used; says why.
    QString error;
};

// The options that answer a question of --configure, without the dashes.
const QStringList& SetupOptionNames();

// The arguments without the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help.
QString UsageText();

} // namespace tapemill

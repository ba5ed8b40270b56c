/*
 * Turns the program's arguments into a CommandLine and builds the text of --help. ParseCommandLine
 * walks the arguments once and stops at the first one it cannot use. The options that answer
 * --configure questions come from SettingsTable through SetupOptionNames, and configureUsage lists
 * the same options with the value names from valueName, so the parser and the usage agree.
 * parseStartTime turns the text after --start into a start-time choice. Setup answers are accepted
 * only together with --configure; this is checked after the walk, so the order of the options does
 * not matter.
 */
#include "CommandLine.h"

#include "settings/SettingsTable.h"

#include <QRegularExpression>

namespace tapemill {

namespace {

// "HH:MM" as the start-time dialog would take it: today or tomorrow at that
// minute. The waiting time is only known once the clock is read, so any
// non-zero value stands for "wait for the minute".
std::optional<StartTimeChoice> parseStartTime(const QString& text)
{
    // The hour is 0 to 23, with or without a leading zero, and the minutes always take two digits.
    // For example "7:05" and "07:05" both give 7 and 5, while "24:00" and "7:5" do not match.
    static const QRegularExpression pattern(QStringLiteral("^([01]?\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Text that does not match, the empty text included, gives nullopt, and the caller turns that
    // into the --start error.
    if (!match.hasMatch())
        return std::nullopt;
    StartTimeChoice choice;
    choice.kind = StartTimeChoice::Kind::Run;
    // The captures hold only digits, so toInt cannot fail here; "09" gives 9.
    choice.StartHH = static_cast<qint16>(match.captured(1).toInt());
    choice.StartMM = static_cast<qint16>(match.captured(2).toInt());
    choice.MinutesLeft = 1;
    return choice;
}

// How the usage names the value of a setting's option.
QLatin1String valueName(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Path:
    case SettingKind::SessionFile: return QLatin1String("PATH");
    case SettingKind::ExtensionChoice: return QLatin1String("EXT");
    case SettingKind::CardDrive: return QLatin1String("LETTER");
    case SettingKind::Flag: return QLatin1String("yes|no");
    case SettingKind::RunMode: return QLatin1String("always|once");
    case SettingKind::OtherExtension: break; // answered by the extension
    }
    return {};
}

// The usage line of --configure with an option for each setting, wrapped
// where an option would pass the widest line the usage has always had.
QString configureUsage()
{
    // The width test counts from the start of the current line, and the space before the option is
    // counted too. For example, with 70 characters on the line and a 15-character option, 70 + 1 +
    // 15 = 86 > 82, so the option starts a new indented line.
    constexpr qsizetype kWidth = 82;
    // Sixteen spaces match the width of "       tapemill ", so wrapped options start in the column
    // of "--configure".
    const QString indent(16, u' ');
    QString text = QStringLiteral("       tapemill --configure");
    qsizetype lineStart = 0;
    for (const Setting& setting : SettingsTable()) {
        // Settings without an option name cannot be answered on the command line. SetupOptionNames
        // uses the same filter.
        if (!setting.option)
            continue;
        const QString option = QStringLiteral("[--%1 %2]").arg(QLatin1String(setting.option), valueName(setting.kind));
        if (text.size() - lineStart + 1 + option.size() > kWidth) {
            text += u'\n';
            // lineStart moves past the newline, so the next width test measures only the new line,
            // its indent included.
            lineStart = text.size();
            text += indent + option;
        } else {
            text += u' ' + option;
        }
    }
    return text + u'\n';
}

// What the options mean, below the usage lines.
constexpr const char* kOptionsText =
    "\n"
    "Watches the target folder of its settings and converts every new movie\n"
    "file into a WMV file with the session file of its settings.\n"
    "\n"
    "  --headless      run without windows even when a display is there:\n"
    "                  each status is printed on standard output, message\n"
    "                  boxes on standard error with their safe answer.\n"
    "                  Without a display this mode is chosen by itself.\n"
    "  --no-notify     show no desktop notifications, as the setting\n"
    "                  --notifications no does\n"
    "  --start HH:MM   in run-once mode without windows: start at that time\n"
    "  --run-now       in run-once mode without windows: start at once\n"
    "  --configure     set the settings on the terminal, as the settings\n"
    "                  dialog does: each setting is asked with its current\n"
    "                  value as the default (Enter keeps it); an option\n"
    "                  above answers its question instead. Paths are Windows\n"
    "                  paths (C:\\Rec) or Linux paths on a drive; EXT is mpg,\n"
    "                  mpeg, avi, asf, wmv or another extension; LETTER is a\n"
    "                  removable drive or \"none\". Settings that fail the\n"
    "                  checks are not saved: the reason is printed and, on a\n"
    "                  terminal, the questions come again. Without a\n"
    "                  terminal nothing is asked: only the outcome is\n"
    "                  printed.\n"
    "  --help          show this text\n"
    "  --version       show the program's version\n"
    "\n"
    "The program's folder (settings, session files, drive letters in\n"
    "dosdevices/) is the executable's folder, or the folder named by\n"
    "TAPEMILL_HOME. Exit status: 0 normal end, 1 encoder missing or target\n"
    "drive full, 2 a console run that needs settings or a start time, or\n"
    "settings that --configure could not save.\n"
    "\n"
    "SIGTERM, SIGINT and SIGHUP end the program as its Exit command does,\n"
    "with or without windows; the log names the signal.\n";

} // namespace

// The list is built on the first call only, as a function-local static, and keeps the order of
// SettingsTable.
const QStringList& SetupOptionNames()
{
    static const QStringList names = [] {
        QStringList options;
        for (const Setting& setting : SettingsTable()) {
            if (setting.option)
                options.append(QString::fromLatin1(setting.option));
        }
        return options;
    }();
    return names;
}

// Every argument is matched exactly; there is no "--name=value" form, and the value of an option
// is always the next argument.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--headless")) {
            line.headless = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.help = true;
        } else if (argument == QLatin1String("--no-notify")) {
            line.notify = false;
        } else if (argument == QLatin1String("--version")) {
            line.version = true;
        } else if (argument == QLatin1String("--run-now")) {
            // Both --run-now and --start write startTime, so the last of them on the line wins.
            line.startTime = StartTimeChoice{StartTimeChoice::Kind::RunNow, 99, 99, 0};
        } else if (argument == QLatin1String("--configure")) {
            line.configure = true;
        } else if (argument.startsWith(QLatin1String("--")) && SetupOptionNames().contains(argument.mid(2))) {
            // ++i consumes the value, so the loop does not read it again as an option.
            if (i + 1 < arguments.size())
                line.setupAnswers.insert(argument.mid(2), arguments[++i]);
            else
                line.error = QStringLiteral("%1 needs a value").arg(argument);
        } else if (argument == QLatin1String("--start")) {
            // A missing value and an unreadable time both give nullopt. Either way, the same error
            // follows and any earlier choice is dropped.
            line.startTime = i + 1 < arguments.size() ? parseStartTime(arguments[++i]) : std::nullopt;
            if (!line.startTime)
                line.error = QStringLiteral("--start needs a time HH:MM (00:00 to 23:59)");
        } else {
            line.error = QStringLiteral("unknown option %1").arg(argument);
        }
        // Stopping here means the error always names the first unusable argument.
        if (!line.error.isEmpty())
            break;
    }
    // firstKey is the alphabetically first option name in the QMap, which need not be the first
    // one given.
    if (line.error.isEmpty() && !line.setupAnswers.isEmpty() && !line.configure)
        line.error = QStringLiteral("--%1 answers a question of --configure").arg(line.setupAnswers.firstKey());
    return line;
}

// The usage line of --configure is built at call time from SettingsTable, so new settings with an
// option appear without editing the text.
QString UsageText()
{
    return QStringLiteral("Usage: tapemill [--headless] [--no-notify] [--start HH:MM | --run-now]\n") + configureUsage()
           + QLatin1String(kOptionsText);
}

} // namespace tapemill

/*
 * Runs the settings dialog as questions on a terminal. run reads the current values and asks for
 * each setting in the dialog's order through askAll and askFor. It then checks the values with
 * ValidateSettings, on a Platform whose message boxes are answered by TerminalQuestions, and
 * writes them only once the check passes. Every question goes through ask, which takes a
 * command-line answer first, then a typed line, and otherwise the current value. The typed helpers
 * wrap ask in askUntilUnderstood, which asks again on a terminal and throws Abandoned without one.
 * Questions and their helping lists go to m_questions, which prints nothing without a terminal.
 */
#include "ConsoleSetup.h"

#include "Catalogue.h"
#include "ProgramEnd.h"
#include "TerminalQuestions.h"
#include "settings/DriveList.h"
#include "settings/SettingsTable.h"
#include "settings/Validation.h"

#include <istream>
#include <ostream>
#include <string>

namespace tapemill {

namespace {

constexpr int kExtensionNames = 5; // mpg to wmv; 5 is another extension

// Lets QString go straight into a std::ostream in the local 8-bit encoding. It is visible in this
// file only.
std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toLocal8Bit().constData();
}

QString optionOf(const Setting& setting)
{
    return QString::fromLatin1(setting.option);
}

QString captionOf(const Setting& setting)
{
    // Every setting asked for must have its caption set, because the pointer is dereferenced here.
    return GetRcString(*setting.caption);
}

QString multiLine(const QString& text)
{
    // Catalogue texts separate lines with "\r\n"; the terminal gets "\n" only.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Settings are read when the program starts and after its settings dialog,
// which it offers only while stopped.
constexpr const char* kRunningProgramNote =
    "A Tapemill is running on this program folder: it keeps the settings it has until it is started "
    "again, or until Stop and then Settings are chosen in its menu.";

} // namespace

// Without a terminal, m_questions is bound to m_nowhere. That stream has no buffer, so each write
// only sets its badbit and the text is dropped.
ConsoleSetup::ConsoleSetup(const Platform& platform, SettingsStore& store, std::istream& in, std::ostream& out,
                           bool interactive)
    : m_platform(platform),
      m_store(store),
      m_in(in),
      m_out(out),
      m_interactive(interactive),
      m_questions(interactive ? out : m_nowhere)
{
}

int ConsoleSetup::run(QMap<QString, QString> answers)
{
    m_answers = std::move(answers);
    const QString file = m_store.settingsFilePath();
    // Nothing is asked or written when the settings file cannot be read, so the file stays as it
    // is.
    if (const auto unreadable = m_store.unreadableMessage()) {
        m_out << multiLine(*unreadable) << '\n';
        return exitcode::kNeedsAnswer;
    }
    const QString shownFile = m_platform.files.nativePath(file).value_or(file);
    m_questions << GetRcString(MessageId::SettingsCaption) << ": " << shownFile << '\n';
    m_questions << "Enter keeps the value in brackets.\n";

    // The codec question of validation is asked here, not answered blindly.
    TerminalQuestions questions(m_in, m_out, m_interactive);
    // A copy of the platform in which only the message boxes are replaced. Only ValidateSettings
    // sees it; reading the values and the other steps use m_platform. Designated initializers must
    // follow the declaration order of Platform's members.
    const Platform platform{.clock = m_platform.clock,
                            .events = m_platform.events,
                            .drives = m_platform.drives,
                            .files = m_platform.files,
                            .messageBoxes = questions,
                            .registry = m_platform.registry,
                            .encoders = m_platform.encoders,
                            .power = m_platform.power,
                            .desktop = m_platform.desktop,
                            .windows = m_platform.windows,
                            .instanceLock = m_platform.instanceLock,
                            .writers = m_platform.writers,
                            .log = m_platform.log,
                            .programFolder = m_platform.programFolder,
                            .notifications = m_platform.notifications};
    // The values are read once. A repeated round starts from the answers of the last round, so
    // Enter keeps an earlier answer.
    SettingsValues values = ReadValuesToEdit(m_platform, m_store);
    try {
        for (;;) {
            // ask removes each command-line answer as it uses it. In a second round those
            // questions are therefore asked on the terminal.
            askAll(values);
            const QString problem = ValidateSettings(platform, values);
            if (problem.isEmpty())
                break;
            m_out << multiLine(problem) << '\n';
            // Without a terminal, a second round would give the same answers, so a failing check
            // ends the setup here.
            if (!m_interactive)
                return notSaved({});
        }
    } catch (const Abandoned& abandoned) {
        // Abandoned comes from askUntilUnderstood and names the option whose answer could not be
        // used.
        return notSaved(QStringLiteral("--%1 needs a value that can be used").arg(abandoned.option));
    }
    if (!WriteSettingsValues(m_store, values)) {
        m_out << GetRcText(MessageId::SettingsNotSaved, {file}) << '\n';
        return exitcode::kNeedsAnswer;
    }
    m_out << "Saved in " << shownFile << ".\n";
    // The note is printed when another instance holds the lock on the program folder, because that
    // instance does not read the saved settings at once.
    if (m_platform.instanceLock.heldByAnother())
        m_out << kRunningProgramNote << '\n';
    return exitcode::kNormal;
}

int ConsoleSetup::notSaved(const QString& why)
{
    // For example, notSaved({}) prints "Not saved.", and notSaved("x") prints "Not saved: x.".
    // Both return exit status 2 through kNeedsAnswer.
    m_out << (why.isEmpty() ? QStringLiteral("Not saved.") : QStringLiteral("Not saved: %1.").arg(why)) << '\n';
    return exitcode::kNeedsAnswer;
}

// In the settings dialog's order; the drive and the local folder only for
// a transfer that is switched on.
void ConsoleSetup::askAll(SettingsValues& values)
{
    // onlyWith points at a flag in the values, which this same round may already have changed. The
    // flag must therefore come earlier in the dialog order for this round's answer to decide.
    for (const Setting* setting : SettingsInDialogOrder()) {
        if (!setting->onlyWith || values.*setting->onlyWith == kFlagOn)
            askFor(*setting, values);
    }
}

void ConsoleSetup::askFor(const Setting& setting, SettingsValues& values)
{
    // value is the member that the setting edits. askExtension works on values itself because it
    // sets two members.
    QString& value = values.*setting.text;
    switch (setting.kind) {
    case SettingKind::Path: value = askPath(optionOf(setting), captionOf(setting), value); break;
    case SettingKind::ExtensionChoice: askExtension(setting, values); break;
    case SettingKind::OtherExtension: break; // with the extension choice
    case SettingKind::SessionFile: value = askSessionFile(setting, value); break;
    case SettingKind::Flag: value = askFlag(optionOf(setting), captionOf(setting), value); break;
    case SettingKind::CardDrive: value = askCardDrive(setting, value); break;
    case SettingKind::RunMode: value = askRunMode(setting, value); break;
    }
}

// The option's answer once, else a line from the terminal; blanks around it
// are dropped, and nothing (or the end of the input) keeps the current value.
QString ConsoleSetup::ask(const QString& option, const QString& prompt, const QString& current)
{
    // The prompt is printed even for a command-line answer, and the answer is echoed after it, so
    // the terminal shows what was used.
    m_questions << prompt << " [" << current << "]: ";
    if (m_answers.contains(option)) {
        // take removes the answer, so each one serves a single question. If the answer cannot be
        // used, the retry reads the terminal or abandons.
        const QString given = m_answers.take(option);
        m_questions << given << '\n';
        return TrimBlanks(given);
    }
    // Without a terminal and without a given answer, the current value is kept unasked.
    if (!m_interactive)
        return current;
    std::string line;
    // The end of the input counts as Enter. The newline keeps the next output on its own line.
    if (!std::getline(m_in, line)) {
        m_questions << '\n';
        return current;
    }
    const QString typed = TrimBlanks(QString::fromLocal8Bit(line));
    return typed.isEmpty() ? current : typed;
}

// Asks until parse understands the answer; parse gives nullopt for an
// answer it cannot use, after saying why.
template <typename Parse>
auto ConsoleSetup::askUntilUnderstood(const QString& option, const QString& prompt, const QString& current,
                                      Parse parse)
{
    for (;;) {
        if (auto value = parse(ask(option, prompt, current)))
            return *value;
        // Without a terminal, asking again would only return the current value, so the question is
        // given up.
        if (!m_interactive)
            throw Abandoned{option};
    }
}

// A Windows path as typed, or a Linux path turned into one.
QString ConsoleSetup::askPath(const QString& option, const QString& prompt, const QString& current)
{
    return askUntilUnderstood(option, prompt, current, [this](const QString& text) -> std::optional<QString> {
        // Text that does not start with '/' is kept as typed. Only validation checks it later.
        if (!text.startsWith(u'/'))
            return text;
        const QString windows = m_platform.drives.toWindows(text);
        if (windows.isEmpty())
            m_out << text << " lies on no drive.\n";
        return windows.isEmpty() ? std::nullopt : std::optional(windows);
    });
}

QString ConsoleSetup::askFlag(const QString& option, const QString& prompt, const QString& current)
{
    // Any stored value other than kFlagOn is shown as "no".
    const QString shown = current == kFlagOn ? QStringLiteral("yes") : QStringLiteral("no");
    return askUntilUnderstood(option, prompt + QStringLiteral(" (yes/no)"), shown,
                              [this](const QString& text) -> std::optional<QString> {
                                  // Case is ignored and "y" or "n" are enough; the stored form is
                                  // kFlagOn or kFlagOff.
                                  const QString answer = text.toLower();
                                  if (answer == QLatin1String("yes") || answer == QLatin1String("y"))
                                      return kFlagOn;
                                  if (answer == QLatin1String("no") || answer == QLatin1String("n"))
                                      return kFlagOff;
                                  m_out << "Answer yes or no.\n";
                                  return std::nullopt;
                              });
}

QString ConsoleSetup::askRunMode(const Setting& setting, const QString& current)
{
    m_questions << captionOf(setting) << ": always = " << GetRcString(MessageId::RunAlways)
                << " once = " << GetRcString(MessageId::RunOnce) << '\n';
    // The run mode is stored like a flag: kFlagOff means always and kFlagOn means once. Any other
    // stored value is shown as "once".
    const QString shown = current == kFlagOff ? QStringLiteral("always") : QStringLiteral("once");
    return askUntilUnderstood(optionOf(setting), captionOf(setting) + QStringLiteral(" (always/once)"), shown,
                              [this](const QString& text) -> std::optional<QString> {
                                  if (text.compare(QLatin1String("always"), Qt::CaseInsensitive) == 0)
                                      return kFlagOff;
                                  if (text.compare(QLatin1String("once"), Qt::CaseInsensitive) == 0)
                                      return kFlagOn;
                                  m_out << "Answer always or once.\n";
                                  return std::nullopt;
                              });
}

// One of the listed extensions chooses it; any other text is the other
// extension, checked by validation as the dialog's text box is.
void ConsoleSetup::askExtension(const Setting& setting, SettingsValues& values)
{
    QStringList names;
    for (int choice = 0; choice < kExtensionNames; ++choice)
        names.append(GetRcString(extensionMessage(choice)));
    bool isNumber = false;
    const int index = values.extIndex.toInt(&isNumber);
    // A non-number or an index out of range shows the first name, kOtherExtensionChoice shows
    // otherExt, and any other index shows its name. For example, extIndex "2" shows names[2].
    const QString current = !isNumber || index < 0 || index > kOtherExtensionChoice ? names.first()
        : index == kOtherExtensionChoice                                            ? values.otherExt
                                                                              : names[index];
    const QString prompt =
        captionOf(setting) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(" or another)");
    const QString answer = ask(optionOf(setting), prompt, current);
    // The answer is lowered before the lookup, so "AVI" picks the entry only if the list spells it
    // "avi".
    const qsizetype listed = names.indexOf(answer.toLower());
    // otherExt changes only for an unlisted answer, so picking a listed one leaves the former
    // other extension in place.
    values.extIndex = QString::number(listed >= 0 ? listed : kOtherExtensionChoice);
    if (listed < 0)
        values.otherExt = answer;
}

// A number picks one of the session files beside the program.
QString ConsoleSetup::askSessionFile(const Setting& setting, const QString& current)
{
    // A trailing backslash is added once, because the listing returns bare file names that are
    // later joined to the folder.
    const QString folder = m_platform.programFolder.endsWith(u'\\') ? m_platform.programFolder
                                                                     : m_platform.programFolder + u'\\';
    QStringList shipped = m_platform.files.list(folder + QStringLiteral("*.wme"), ListFilter::Files);
    // Sorting without case keeps the numbers in a stable order between runs.
    shipped.sort(Qt::CaseInsensitive);
    m_questions << captionOf(setting) << '\n';
    for (qsizetype i = 0; i < shipped.size(); ++i)
        m_questions << "  " << (i + 1) << ") " << folder + shipped[i] << '\n';
    // The answer goes through askPath, so a Linux path is converted. A number does not start with
    // '/' and passes unchanged. For example, with three files, "2" picks the second, while "0" or
    // "7" is kept as path text.
    const QString answer = askPath(optionOf(setting), QStringLiteral("Session file"), current);
    bool isNumber = false;
    const qsizetype number = answer.toInt(&isNumber);
    return isNumber && number >= 1 && number <= shipped.size() ? folder + shipped[number - 1] : answer;
}

// One of the removable drives the dialog's list holds, or none.
QString ConsoleSetup::askCardDrive(const Setting& setting, const QString& current)
{
    const QStringList items = RemovableDriveItems(m_platform.drives);
    m_questions << "Removable drives:\n";
    for (const QString& item : items)
        m_questions << "  " << item << '\n';
    if (items.isEmpty())
        m_questions << "  (none)\n";
    const QString shown = current.isEmpty() ? QStringLiteral("none") : current;
    return askUntilUnderstood(optionOf(setting), QStringLiteral("Drive (letter or none)"), shown,
                              [&](const QString& text) -> std::optional<QString> {
                                  // "none" stores an empty letter, which the next run shows as
                                  // "none" again.
                                  if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
                                      return QString();
                                  const QString letter = text.toUpper();
                                  for (const QString& item : items) {
                                      // Only a single letter is accepted, matched against the
                                      // start of an item. For example, "e" becomes "E" and matches
                                      // an item that starts with "E", while "EF" never matches.
                                      if (letter.size() == 1 && item.startsWith(letter))
                                          return letter;
                                  }
                                  m_out << text << " is not a removable drive.\n";
                                  return std::nullopt;
                              });
}

} // namespace tapemill

#pragma once

#include "Platform.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/SettingsValues.h"

#include <QMap>
#include <QString>
#include <ostream>
#include <optional>

namespace tapemill {

// The settings dialog on a terminal (tapemill --configure): asks for each
// setting with its current value as the default, offers the removable
// drives, the shipped session files and the choices the dialog offers, runs
// the dialog's validation and saves through the same settings store. An
// answer given on the command line (by option name, see SetupOptionNames)
// takes the place of its question. Without a terminal nothing is asked and
// only the outcome is printed: an unusable answer or a failing check ends the
// setup; on a terminal the question or the whole round comes again.
class ConsoleSetup {
public:
    ConsoleSetup(const Platform& platform, SettingsStore& store, std::istream& in, std::ostream& out,
                 bool interactive);

    // The exit status: 0 saved, 2 nothing saved.
    int run(QMap<QString, QString> answers);

private:
    // An answer that cannot be used, without a terminal to ask again.
    struct Abandoned {
        QString option;
    };

    int notSaved(const QString& why);

    void askAll(SettingsValues& values);
    void askFor(const Setting& setting, SettingsValues& values);
    QString ask(const QString& option, const QString& prompt, const QString& current);
    template <typename Parse>
    auto askUntilUnderstood(const QString& option, const QString& prompt, const QString& current, Parse parse);
    QString askPath(const QString& option, const QString& prompt, const QString& current);
    QString askFlag(const QString& option, const QString& prompt, const QString& current);
    void askExtension(const Setting& setting, SettingsValues& values);
    QString askSessionFile(const Setting& setting, const QString& current);
    QString askCardDrive(const Setting& setting, const QString& current);
    QString askRunMode(const Setting& setting, const QString& current);

    const Platform& m_platform;
    SettingsStore& m_store;
    std::istream& m_in;
    std::ostream& m_out;
    bool m_interactive;
    // The questions and what helps to answer them: the terminal, or nowhere.
    std::ostream m_nowhere{nullptr};
    std::ostream& m_questions;
    QMap<QString, QString> m_answers;
};

} // namespace tapemill

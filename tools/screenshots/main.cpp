// Shows the settings dialog and the start-time dialog in a fixed scene and
// saves a picture of each into the folder given as the only argument.

#include "Catalogue.h"
#include "StagedPlatform.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/StartTimeDialog.h"
#include "session/SessionFile.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

using namespace tapemill;

namespace {

bool save(QWidget& dialog, const QString& folder, const QString& name)
{
    dialog.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const bool saved = dialog.grab().save(path);
    QTextStream(saved ? stdout : stderr) << (saved ? "saved " : "could not save ") << path << Qt::endl;
    dialog.hide();
    return saved;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: tapemill_screenshots <output folder>" << Qt::endl;
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    screenshots::StagedPlatform staged;
    Platform platform = staged.platform();
    SettingsStore store(platform.files, platform.programFolder);
    const QString session = QStringLiteral("C:\\Tapemill\\PPC2002.WME");
    WriteSessionText(platform.files, session,
                     QStringLiteral("<audio bitrate=\"64000\"/><video bitrate=\"300000\"/>"));
    store.WriteSetting(key::kCardDrive, QStringLiteral("E"));

    bool saved = true;
    {
        // At start-up: the exit button is offered.
        frmSettings dialog(platform, store, QString());
        saved = save(dialog, folder, QStringLiteral("settings.png")) && saved;
    }
    {
        // From the main window, with "Other" chosen: the extension box shows.
        store.WriteSetting(key::kExtIndex, QStringLiteral("5"));
        store.WriteSetting(key::kOtherExt, QStringLiteral("m2p"));
        frmSettings dialog(platform, store, GetRcString(MessageId::AvailableWhenRerun));
        saved = save(dialog, folder, QStringLiteral("settings-other.png")) && saved;
    }
    {
        frmTime dialog(platform, store);
        saved = save(dialog, folder, QStringLiteral("start-time.png")) && saved;
    }
    return saved ? 0 : 1;
}

#include "Pickers.h"

#include "Catalogue.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tapemill {

namespace {

const QString kMpegFilter = QStringLiteral("(*.mpeg)");

// Opens the dialog at the Linux folder of a Windows path: the folder itself,
// or the folder of a file with the file selected; the user's home when the
// path names nothing that exists.
void openAt(QFileDialog& dialog, const QString& start, const DriveMap& drives)
{
    const QFileInfo info(drives.toNative(start).value_or(QString()));
    if (info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
    } else if (info.isFile()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(QDir::homePath());
    }
}

QString runAndTranslate(QFileDialog& dialog, const DriveMap& drives, const FileDialogRunner& run)
{
    const QStringList chosen = run(dialog);
    return chosen.isEmpty() ? QString() : drives.toWindows(chosen.first());
}

} // namespace

QStringList ExecFileDialog(QFileDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString PickFolder(QWidget* owner, const QString& title, const QString& startFolder, const DriveMap& drives,
                   const FileDialogRunner& run)
{
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    openAt(dialog, startFolder, drives);
    return runAndTranslate(dialog, drives, run);
}

QString PickFile(const QString& start, const DriveMap& drives, const FileDialogRunner& run)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({GetRcString(MessageId::SessionFileFilter), kMpegFilter});
    openAt(dialog, start, drives);
    return runAndTranslate(dialog, drives, run);
}

} // namespace tapemill

#pragma once

#include "DriveMap.h"

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace tapemill {

// Shows a prepared file dialog modally and gives the Linux paths the user
// chose, none when the user cancelled. Tests put their own in place to
// answer without a window.
using FileDialogRunner = std::function<QStringList(QFileDialog&)>;

// The runner of the program: exec() and the dialog's selection.
QStringList ExecFileDialog(QFileDialog& dialog);

// A folder browser owned by the caller's window (Qt's own dialog, the same
// on every desktop), opening at the start folder when it exists and at the
// user's home otherwise. Returns the chosen folder as a Windows path; empty
// when the user cancelled or chose a folder that no drive holds.
QString PickFolder(QWidget* owner, const QString& title, const QString& startFolder, const DriveMap& drives,
                   const FileDialogRunner& run = ExecFileDialog);

// An open-file dialog without owner that offers session files first and
// MPEG files second; a typed name need not exist. It opens in the start
// folder, or beside the start file with that file selected. Returns the
// chosen file as a Windows path; empty when the user cancelled or chose a
// file that no drive holds.
QString PickFile(const QString& start, const DriveMap& drives, const FileDialogRunner& run = ExecFileDialog);

} // namespace tapemill

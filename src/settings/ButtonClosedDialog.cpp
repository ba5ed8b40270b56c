/*
 * A dialog closed only through finish(): Escape does nothing and close requests from the window
 * are refused.
 */
#include "ButtonClosedDialog.h"

#include <QCloseEvent>

namespace tapemill {

ButtonClosedDialog::ButtonClosedDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
}

void ButtonClosedDialog::reject()
{
}

void ButtonClosedDialog::finish(int result)
{
    // The flag is true only while done() runs, the one time closeEvent accepts.
    m_finishing = true;
    done(result);
    m_finishing = false;
}

void ButtonClosedDialog::closeEvent(QCloseEvent* event)
{
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}

} // namespace tapemill

/*
 * Keeps a dialog open until its own code ends it. reject ignores Escape, closeEvent refuses every
 * close not made from finish, and a minimised window is brought back.
 */
#include "ButtonClosedDialog.h"

#include "dialogs/TitleOnlyFrame.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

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
    // The flag is true only while done() runs, so a close event raised there is accepted.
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

void ButtonClosedDialog::showEvent(QShowEvent* event)
{
    ApplyTitleOnlyFrame(windowHandle());
    QDialog::showEvent(event);
}

void ButtonClosedDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                showNormal();
        });
}

} // namespace tapemill

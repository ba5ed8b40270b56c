#pragma once

#include <QDialog>

namespace tapemill {

// A fixed-size dialog that the user leaves only through its own buttons: its
// title bar has no close button, and neither Escape nor the window manager's
// close request ends it.
class ButtonClosedDialog : public QDialog {
    Q_OBJECT
public:
    explicit ButtonClosedDialog(QWidget* parent = nullptr);

    // Escape and the close request come here; they do nothing.
    void reject() override;

protected:
    // Ends the dialog; the only way out, used by the dialog's buttons.
    void finish(int result);

    void closeEvent(QCloseEvent* event) override;
    // The title bar without buttons, asked for each time the window is mapped.
    void showEvent(QShowEvent* event) override;
    // A modal dialog that the window manager minimised all the same comes
    // back: nothing else on the screen would lead the user to it.
    void changeEvent(QEvent* event) override;

private:
    bool m_finishing = false;
};

} // namespace tapemill

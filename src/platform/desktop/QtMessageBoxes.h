#pragma once

#include "MessageBoxes.h"

class QWidget;

namespace tapemill {

// Message boxes as modal Qt dialogs over the given window (none: over the
// desktop).
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* owner = nullptr) : m_owner(owner) {}

    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) override;

private:
    QWidget* m_owner;
};

} // namespace tapemill

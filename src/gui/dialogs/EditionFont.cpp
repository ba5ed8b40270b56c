#include "EditionFont.h"

#include "Catalogue.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tapemill {

bool HasTextProperty(const QObject* object)
{
    // Qt gives labels and buttons a "text" property as well; what counts here
    // is an editable text, as in a text box or a drop-down list.
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object)
        || qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QComboBox*>(object)
        || qobject_cast<const QAbstractSpinBox*>(object);
}

namespace {

void applyFontName(QWidget* widget)
{
    if (HasTextProperty(widget))
        return;
    QFont font = widget->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    widget->setFont(font);
}

} // namespace

void ApplyEditionFont(QWidget* window)
{
    if (!window || GetTargetPlatform() != kEditionEnglish)
        return;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    // Text boxes and lists would inherit the window's new font: pin theirs first.
    for (QWidget* control : controls) {
        if (HasTextProperty(control)) {
            QFont pinned = control->font();
            pinned.setFamily(pinned.family()); // marks the family as the control's own
            control->setFont(pinned);
        }
    }
    applyFontName(window);
    for (QWidget* control : controls)
        applyFontName(control);
}

} // namespace tapemill

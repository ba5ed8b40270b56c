#pragma once

#include <QString>
#include <QWidget>

namespace tapemill {

// Creates a control under its designed name, by which tests and the layout
// find it.
template <typename Widget>
Widget* named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace tapemill

#pragma once

#include <QString>

namespace tapemill {

enum class MessageIcon { None, Information, Critical };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The answer that changes nothing: Cancel, No, or OK where OK is all there is.
inline MessageAnswer SafeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

// Modal message boxes; tests answer them through a fake.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                               MessageButtons buttons) = 0;
};

} // namespace tapemill

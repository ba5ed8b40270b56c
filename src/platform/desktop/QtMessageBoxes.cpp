#include "QtMessageBoxes.h"

#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

namespace tapemill {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

MessageAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

// QMessageBox wraps every line wider than about 500 pixels, while the
// program's texts break their lines where they mean to: the text gets the
// width of its longest line, up to most of the screen.
void fitLongestLine(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    label->ensurePolished();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    int widest = 0;
    for (const QString& line : box.text().split(lineBreak))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    const QScreen* screen = box.screen();
    const int limit = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
    label->setMinimumWidth(std::min(widest + label->fontMetrics().averageCharWidth(), limit));
}

} // namespace

MessageAnswer QtMessageBoxes::show(const QString& text, const QString& caption, MessageIcon icon,
                                   MessageButtons buttons)
{
    // Escape or the title bar's close button answer Cancel or No, which
    // QMessageBox picks by itself.
    QMessageBox box(boxIcon(icon), caption, text, boxButtons(buttons), m_owner);
    box.setTextFormat(Qt::PlainText);
    fitLongestLine(box);
    return answerOf(box.exec());
}

} // namespace tapemill

#pragma once

#include "MessageId.h"

#include <QString>
#include <QStringList>

namespace tapemill {

constexpr int kEditionJapanese = 0;
constexpr int kEditionEnglish = 1;

// The edition fixed when the program was built: 0 Japanese, 1 English.
int GetTargetPlatform();

// The text of a message in the edition's language; empty for an unknown id.
QString GetRcString(MessageId id);

// The same in the table of the given edition; empty for any other edition.
QString GetRcStringFor(int edition, MessageId id);

// Replaces every "%1" of the text by the first value, every "%2" by the
// second and every "%3" by the third; the values are inserted as they are,
// placeholders in them included.
QString ReplacePlaceholders(const QString& text, const QStringList& values);

// GetRcString with its placeholders replaced.
QString GetRcText(MessageId id, const QStringList& values);

} // namespace tapemill

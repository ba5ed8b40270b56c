#pragma once

#include <QString>
#include <QStringList>

namespace tapemill {

constexpr int kEditionJapanese = 0;
constexpr int kEditionEnglish = 1;

// Message ids the program uses by name in more than one place.
namespace msg {
constexpr int kTitle = 0;
constexpr int kSettingsCaption = 1;
constexpr int kSettingsNotSaved = 1200;
constexpr int kInstanceLockFailed = 1201;
constexpr int kLeftAlone = 1202;
constexpr int kProgressWithTimeLeft = 1203;
constexpr int kProgress = 1204;
constexpr int kExtensionFirst = 2000; // 2000 + the extension choice 0 to 5
} // namespace msg

// The edition fixed when the program was built: 0 Japanese, 1 English.
int GetTargetPlatform();

// The text of a message in the edition's language; empty for an unknown id.
QString GetRcString(int id);

// The same in the table of the given edition; empty for any other edition.
QString GetRcStringFor(int edition, int id);

// Replaces every "%1" of the text by the first value, every "%2" by the
// second and every "%3" by the third; the values are inserted as they are,
// placeholders in them included.
QString ReplacePlaceholders(const QString& text, const QStringList& values);

// GetRcString with its placeholders replaced.
QString GetRcText(int id, const QStringList& values);

} // namespace tapemill

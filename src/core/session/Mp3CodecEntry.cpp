/*
 * Checks the audio-encode key for the MP3 codec value and, if the user agrees, adds that value
 * empty. Every false result leaves a message for the user in the out parameter.
 */
#include "Mp3CodecEntry.h"

#include "Catalogue.h"

namespace tapemill {

namespace {

constexpr int kQueryBufferBytes = 128;

} // namespace

bool EnsureMp3CodecEntry(Registry& registry, MessageBoxes& boxes, QString& message)
{
    message.clear();
    // Without the key, the encoder itself is missing, and the user is not asked.
    if (!registry.keyExists(AudioEncodeKey())) {
        message = GetRcString(MessageId::EncoderNotInstalled);
        return false;
    }
    if (registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), kQueryBufferBytes))
        return true;

    const QString title = GetRcString(MessageId::Title);
    if (boxes.show(GetRcString(MessageId::AddMp3Entry), title, MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes) {
        if (registry.setValue(AudioEncodeKey(), Mp3CodecValueName(), QString()))
            return true;
        // After this error box, the failure also falls through to the message that MP3 is
        // unavailable.
        boxes.show(GetRcString(MessageId::NoRightToAddEntry), title, MessageIcon::Critical, MessageButtons::Ok);
    }
    message = GetRcString(MessageId::Mp3Unavailable);
    return false;
}

} // namespace tapemill

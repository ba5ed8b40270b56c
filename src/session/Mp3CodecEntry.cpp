/*
 * Makes sure the MP3 codec value exists under the audio encode key, asking the user before it
 * writes one; on false, message holds the reason.
 */
#include "Mp3CodecEntry.h"

#include "base/Catalogue.h"

namespace tapemill {

namespace {

constexpr int kQueryBufferBytes = 128;

} // namespace

bool EnsureMp3CodecEntry(Registry& registry, MessageBoxes& boxes, QString& message)
{
    message.clear();
    if (!registry.keyExists(AudioEncodeKey())) {
        message = GetRcString(1100);
        return false;
    }
    if (registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), kQueryBufferBytes))
        return true;

    const QString title = GetRcString(msg::kTitle);
    if (boxes.show(GetRcString(1101), title, MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes) {
        if (registry.setValue(AudioEncodeKey(), Mp3CodecValueName(), QString()))
            return true;
        // A failed write shows a critical box, then returns the same refusal as a No.
        boxes.show(GetRcString(1103), title, MessageIcon::Critical, MessageButtons::Ok);
    }
    message = GetRcString(1102);
    return false;
}

} // namespace tapemill

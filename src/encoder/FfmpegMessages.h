#pragma once

#include "KindCount.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace tapemill {

// FFmpeg's own messages outside a conversion (setting up an encoder and the
// like) go to `sink`, piece by piece as FFmpeg writes them, instead of
// straight to standard error, where a console that does not take them would
// hold up the encoding. The sink is called from FFmpeg's threads.
void routeFfmpegMessages(std::function<void(const QByteArray& text)> sink);

// While one lives, FFmpeg's errors and warnings are counted by kind instead
// of being passed on: a damaged recording makes a decoder complain tens of
// thousands of times, which the conversion's log line sums up. FFmpeg's
// worker threads cannot be told apart by conversion, so a message counts for
// every tally alive; the program converts one recording at a time.
class FfmpegMessageTally {
public:
    FfmpegMessageTally();
    ~FfmpegMessageTally();
    FfmpegMessageTally(const FfmpegMessageTally&) = delete;
    FfmpegMessageTally& operator=(const FfmpegMessageTally&) = delete;

    // "h264: error while decoding MB 3 4, bytestream -5 (12 times); ..."
    // (each kind named by its first message); empty when FFmpeg said nothing.
    QString summary() const;

    // Called by the message router with its lock held.
    void count(const char* source, const char* format, const QString& firstText);
    bool knows(const char* source, const char* format) const;

private:
    // A kind is the message's format in the library that wrote it.
    using Kind = std::pair<const char*, const char*>;
    struct Seen {
        QString text;
        qint64 times = 0;
    };
    std::map<Kind, Seen> m_kinds;
    mutable std::mutex m_mutex;
};

} // namespace tapemill

/*
 * Installs one process-wide FFmpeg log callback. While any FfmpegMessageTally lives, the callback
 * counts warnings and errors into every live tally. Otherwise it hands formatted lines to the sink
 * set by routeFfmpegMessages, or falls back to FFmpeg's default printing. A single Router, guarded
 * by its mutex, holds the sink and the tallies; tallies register in their constructor and leave in
 * their destructor.
 */
#include "FfmpegMessages.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tapemill {

namespace {

struct Router {
    std::mutex mutex;
    std::function<void(const QByteArray&)> sink;
    std::vector<FfmpegMessageTally*> tallies;
};

Router& router()
{
    static Router instance;
    return instance;
}

const char* sourceOf(void* context)
{
    // An FFmpeg logging context begins with its AVClass pointer, so the context is read as one; a
    // null context or class gives an empty source.
    const AVClass* kind = context ? *static_cast<AVClass**>(context) : nullptr;
    return kind && kind->item_name ? kind->item_name(context) : "";
}

QString messageText(const char* source, const char* format, va_list arguments)
{
    std::array<char, 512> line{};
    // Longer messages are cut to 511 characters, and vsnprintf keeps the terminating null.
    std::vsnprintf(line.data(), line.size(), format, arguments);
    const QString text = QString::fromUtf8(line.data()).trimmed();
    // For example, source "h264" and text "error while decoding" give "h264: error while
    // decoding".
    return *source ? QStringLiteral("%1: %2").arg(QString::fromUtf8(source), text) : text;
}

void onMessage(void* context, int level, const char* format, va_list arguments)
{
    if (level > av_log_get_level())
        return;
    // Whether this piece goes on with a line an earlier one began.
    thread_local bool continuing = false;
    const bool continuation = continuing;
    const std::size_t length = std::strlen(format);
    // A format without a trailing newline leaves the line open, so this thread's next piece is a
    // continuation; only a line's first piece is counted.
    continuing = length > 0 && format[length - 1] != '\n';
    Router& route = router();
    std::unique_lock lock(route.mutex);
    if (!route.tallies.empty()) {
        if (level > AV_LOG_WARNING || continuation)
            return;
        const char* source = sourceOf(context);
        QString text;
        for (FfmpegMessageTally* tally : route.tallies) {
            // The message is formatted at most once, and only when some tally lacks the kind.
            // va_copy leaves the caller's arguments unconsumed.
            if (text.isEmpty() && !tally->knows(source, format)) {
                va_list copy;
                va_copy(copy, arguments);
                text = messageText(source, format, copy);
                va_end(copy);
            }
            tally->count(source, format, text);
        }
        return;
    }
    if (!route.sink) {
        // Unlocked first, so a slow standard error does not hold up messages from other threads.
        lock.unlock();
        av_log_default_callback(context, level, format, arguments);
        return;
    }
    // Whether the next piece begins a line, and so gets the context's name.
    thread_local int printPrefix = 1;
    std::array<char, 1024> line{};
    av_log_format_line2(context, level, format, arguments, line.data(), int(line.size()), &printPrefix);
    // The sink runs under the router's lock, so messages from different threads reach it one at a
    // time.
    route.sink(QByteArray(line.data()));
}

void installRouter()
{
    static std::once_flag installed;
    // call_once installs the callback a single time, however many sinks or tallies are set up.
    std::call_once(installed, [] { av_log_set_callback(onMessage); });
}

} // namespace

void routeFfmpegMessages(std::function<void(const QByteArray& text)> sink)
{
    {
        const std::lock_guard lock(router().mutex);
        router().sink = std::move(sink);
    }
    installRouter();
}

FfmpegMessageTally::FfmpegMessageTally()
{
    installRouter();
    const std::lock_guard lock(router().mutex);
    router().tallies.push_back(this);
}

FfmpegMessageTally::~FfmpegMessageTally()
{
    const std::lock_guard lock(router().mutex);
    // Under the lock, so the callback cannot reach this tally once the destructor has run.
    std::erase(router().tallies, this);
}

bool FfmpegMessageTally::knows(const char* source, const char* format) const
{
    const std::lock_guard lock(m_mutex);
    return m_kinds.contains(Kind{source, format});
}

void FfmpegMessageTally::count(const char* source, const char* format, const QString& firstText)
{
    const std::lock_guard lock(m_mutex);
    // Kinds compare by pointer, so one format literal from one library is one kind. operator[]
    // starts a new kind at zero, so times++ == 0 marks its first occurrence.
    Seen& seen = m_kinds[Kind{source, format}];
    if (seen.times++ == 0)
        seen.text = firstText;
}

QString FfmpegMessageTally::summary() const
{
    KindCount kinds;
    const std::lock_guard lock(m_mutex);
    // Kinds whose first texts match are added together in the KindCount.
    for (const auto& [kind, seen] : m_kinds)
        kinds.add(seen.text, seen.times);
    return kinds.summary();
}

} // namespace tapemill

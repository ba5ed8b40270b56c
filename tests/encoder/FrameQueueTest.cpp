/*
 * Exercises FrameQueue from one or two threads: a producer pushes audio frames from
 * ffmpeg::makeFrame, the consumer pops until pop returns false, and close or abort ends the
 * exchange.
 */
#include "FrameQueue.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tapemill;

namespace {

DecodedFrame audioFrame()
{
    return DecodedFrame{MediaKind::Audio, ffmpeg::makeFrame()};
}

TEST(FrameQueueTest, HandsOverEveryFrameBeforeReportingTheEnd)
{
    // Capacity 2 is less than the 5 frames, so the producer has to wait for the consumer; all 5
    // must arrive before pop reports the end.
    FrameQueue queue(2);
    std::jthread producer([&] {
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(queue.push(audioFrame()));
        queue.close();
    });
    int received = 0;
    while (queue.pop())
        ++received;
    EXPECT_EQ(received, 5);
}

TEST(FrameQueueTest, SizeCountsTheFramesWaiting)
{
    FrameQueue queue(3);
    ASSERT_TRUE(queue.push(audioFrame()));
    ASSERT_TRUE(queue.push(audioFrame()));
    EXPECT_EQ(queue.size(), 2U);
    ASSERT_TRUE(queue.pop());
    EXPECT_EQ(queue.size(), 1U);
}

TEST(FrameQueueTest, AbortReleasesAProducerWaitingForRoom)
{
    FrameQueue queue(1);
    // The queue is now full, so the second push can only wait or be turned away; after abort the
    // test expects false from it and from pop, although a frame remains.
    ASSERT_TRUE(queue.push(audioFrame()));
    bool pushed = true;
    std::jthread producer([&] { pushed = queue.push(audioFrame()); });
    queue.abort();
    producer.join();
    EXPECT_FALSE(pushed);
    EXPECT_FALSE(queue.pop());
}

} // namespace

// The outgoing queue of a publishing sink: entries leave only once acknowledged, in order,
// through a restart, a cut last write and a full disk bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/file_error.h"
#include "publish/outgoing_queue.h"
#include "publish/queued_reading.h"
#include "temporary_folder.h"

namespace kelvaro {
namespace {

std::string entry(int i) {
    return "reading " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), '.');
}

std::vector<std::string> drain(OutgoingQueue& queue) {
    std::vector<std::string> sent;
    while (auto next = queue.nextToSend()) {
        sent.push_back(*next);
    }
    return sent;
}

std::vector<std::string> entries(int from, int to) {
    std::vector<std::string> list;
    for (int i = from; i < to; ++i) {
        list.push_back(entry(i));
    }
    return list;
}

std::size_t segmentFiles(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        count += file.path().extension() == ".queue";
    }
    return count;
}

TEST(OutgoingQueue, WhatIsNotAcknowledgedIsSentAgainAfterARestartInOrder) {
    test::TemporaryFolder folder;
    {
        OutgoingQueue queue(folder / "mqtt");
        for (int i = 0; i < 10; ++i) {
            queue.push(entry(i));
        }
        EXPECT_EQ(drain(queue), entries(0, 10));
        queue.acknowledge(4);
        EXPECT_EQ(queue.size(), 6u);
        EXPECT_EQ(queue.sent(), 6u);
        // A new connection: what was sent and not acknowledged goes again.
        queue.sendAgainFromHead();
        EXPECT_EQ(queue.nextToSend(), entry(4));
        queue.push(entry(10));
    }
    OutgoingQueue queue(folder / "mqtt");
    EXPECT_EQ(queue.size(), 7u);
    EXPECT_EQ(drain(queue), entries(4, 11));
    queue.acknowledge(7);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.nextToSend(), std::nullopt);
    queue.push(entry(11));
    EXPECT_EQ(drain(queue), entries(11, 12));
}

// Many files of entries: those wholly acknowledged go, and a restart finds the rest wherever
// the head stood.
TEST(OutgoingQueue, AcknowledgedFilesGoAndTheHeadIsKeptAcrossThem) {
    test::TemporaryFolder folder;
    const auto path = folder / "influx";
    {
        OutgoingQueue queue(path, 64 * 1024);  // files of 4 KiB
        for (int i = 0; i < 2000; ++i) {
            queue.push(entry(i));
            if (i % 3 == 2) {
                ASSERT_TRUE(queue.nextToSend());
                ASSERT_TRUE(queue.nextToSend());
                queue.acknowledge(2);
            }
        }
        EXPECT_EQ(queue.dropped(), 0u);
        EXPECT_LE(segmentFiles(path), 17u);
        EXPECT_LE(queue.bytes(), 64u * 1024);
    }
    OutgoingQueue queue(path, 64 * 1024);
    EXPECT_EQ(queue.size(), 2000u - 2 * (2000 / 3));
    EXPECT_EQ(drain(queue), entries(2 * (2000 / 3), 2000));
}

TEST(OutgoingQueue, AFullQueueDropsItsOldestAndSaysHowMany) {
    test::TemporaryFolder folder;
    OutgoingQueue queue(folder / "q", 64 * 1024);
    for (int i = 0; i < 5000; ++i) {
        queue.push(entry(i));
    }
    EXPECT_LE(queue.bytes(), 64u * 1024);
    EXPECT_GT(queue.dropped(), 0u);
    EXPECT_EQ(queue.size() + queue.dropped(), 5000u);
    // What is left is the newest, in order, none missing.
    const auto sent = drain(queue);
    EXPECT_EQ(sent, entries(static_cast<int>(queue.dropped()), 5000));
}

// A crash in the middle of a write leaves a cut entry at the end: it is passed over, and what
// came whole before it and what comes after are sent in order.
TEST(OutgoingQueue, ACutLastEntryIsPassedOver) {
    test::TemporaryFolder folder;
    const auto path = folder / "q";
    {
        OutgoingQueue queue(path);
        for (int i = 0; i < 3; ++i) {
            queue.push(entry(i));
        }
    }
    for (const auto& file : std::filesystem::directory_iterator(path)) {
        if (file.path().extension() == ".queue" && file.file_size() > 0) {
            std::filesystem::resize_file(file.path(), file.file_size() - 3);
        }
    }
    {
        OutgoingQueue queue(path);
        EXPECT_EQ(queue.size(), 2u);
        queue.push(entry(3));
    }
    OutgoingQueue queue(path);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{entry(0), entry(1), entry(3)}));
}

TEST(OutgoingQueue, AFolderThatCannotBeMadeIsSaid) {
    test::TemporaryFolder folder;
    std::ofstream(folder / "file") << "x";
    try {
        OutgoingQueue queue(folder / "file" / "q");
        ADD_FAILURE() << "a queue was made under a file";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("file"), std::string::npos) << e.what();
    }
}

TEST(QueuedReading, ComesBackExactlyAsItWas) {
    StoredReading reading{1'766'000'000, 60, 'D', {}};
    reading.values[0] = 2308;
    reading.values[5] = -1234567;
    reading.values[seriesCount - 1] = 0;
    const std::string bytes = encodeQueuedReading(reading);
    EXPECT_EQ(decodeQueuedReading(bytes), reading);
    EXPECT_EQ(decodeQueuedReading(bytes.substr(0, bytes.size() - 1)), std::nullopt);
    EXPECT_EQ(decodeQueuedReading(bytes + "x"), std::nullopt);
}

}  // namespace
}  // namespace kelvaro

// The outgoing queue of a publishing sink: entries leave only once acknowledged, in order,
// through a restart, a cut last write, damaged files and a full disk bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/file_error.h"
#include "publish/outgoing_queue.h"
#include "publish/queue_file.h"
#include "publish/queue_head.h"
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

// A crash in the middle of a write leaves a cut entry at the end: it is passed over and said,
// and what came whole before it and what comes after are sent in order.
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
        EXPECT_EQ(queue.damaged(), 1u);
        EXPECT_FALSE(queue.damagedExactly());
        queue.push(entry(3));
    }
    OutgoingQueue queue(path);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{entry(0), entry(1), entry(3)}));
}

// A queue of 103 entries that an earlier run left unsent, damaged in one way or another, read
// again: what follows a damaged entry is sent, how many were lost is said, and a head that
// cannot be taken at its word sends everything again.
class DamagedQueue : public testing::Test {
  protected:
    static constexpr int entriesLeft = 103;

    void SetUp() override {
        OutgoingQueue queue(path_);
        for (int i = 0; i < entriesLeft; ++i) {
            queue.push(entry(i));
        }
    }

    std::filesystem::path segment() const {
        for (const auto& file : std::filesystem::directory_iterator(path_)) {
            if (file.path().extension() == ".queue" && file.file_size() > 0) {
                return file.path();
            }
        }
        return {};
    }
    std::string bytes() const {
        std::ifstream in(segment(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::filesystem::path& file, const std::string& bytes) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::size_t offsetOf(int i) const { return bytes().find(queue_file::framed(entry(i))); }
    void flip(std::size_t at) const {
        std::string content = bytes();
        content[at] = static_cast<char>(content[at] ^ 0x5a);
        write(segment(), content);
    }
    std::vector<std::string> allBut(int i) const {
        auto list = entries(0, entriesLeft);
        list.erase(list.begin() + i);
        return list;
    }

    test::TemporaryFolder folder_;
    std::filesystem::path path_ = folder_ / "q";
};

TEST_F(DamagedQueue, AnEntryDamagedIsPassedOverAndCounted) {
    const struct {
        const char* what;
        int entry;
        std::size_t byte;  // in it, its header's 8 first
        bool exactly;
    } cases[] = {
        {"the first entry's bytes", 0, 12, true},
        {"a middle entry's bytes", 50, 12, true},
        {"the last entry's bytes", entriesLeft - 1, 12, true},
        {"a middle entry's checksum", 50, 5, true},
        // Its length says no more where the next entry begins: how many went is not known.
        {"a middle entry's length", 50, 1, false},
        {"the first entry's length", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        std::filesystem::remove_all(path_);
        SetUp();
        flip(offsetOf(c.entry) + c.byte);
        {
            OutgoingQueue queue(path_);
            EXPECT_EQ(queue.damaged(), 1u);
            EXPECT_EQ(queue.damagedExactly(), c.exactly);
            EXPECT_FALSE(queue.headDamaged());
            EXPECT_EQ(queue.size(), entriesLeft - 1u);
            EXPECT_EQ(drain(queue), allBut(c.entry));
            queue.acknowledge(entriesLeft - 1);
        }
        // Once what followed it is acknowledged, the damage is of no more account.
        OutgoingQueue queue(path_);
        EXPECT_EQ(queue.damaged(), 0u);
        EXPECT_EQ(queue.size(), 0u);
    }
}

TEST_F(DamagedQueue, ACutFileSendsWhatCameBeforeAndSaysSomeWereLost) {
    std::filesystem::resize_file(segment(), offsetOf(60) + 20);
    OutgoingQueue queue(path_);
    EXPECT_EQ(queue.damaged(), 1u);
    EXPECT_FALSE(queue.damagedExactly());  // any number may have followed the cut
    EXPECT_EQ(drain(queue), entries(0, 60));
}

TEST_F(DamagedQueue, AHeadThatCannotBeTakenAtItsWordSendsEverythingAgain) {
    {
        OutgoingQueue queue(path_);
        for (int i = 0; i < 40; ++i) {
            queue.nextToSend();
        }
        queue.acknowledge(40);
    }
    const std::string head = [&] {
        std::ifstream in(path_ / "head");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_EQ(OutgoingQueue(path_).size(), entriesLeft - 40u);
    std::string flipped = head;
    flipped[1] = flipped[1] == '1' ? '2' : '1';
    const std::string past = queueHeadText(40, 0, bytes().size() + 100);
    const std::pair<const char*, std::string> cases[] = {
        {"a sequence number past every entry", "99999\n"},
        {"a digit changed", flipped},
        {"garbage", "\x13\x37garbage"},
        {"empty", ""},
        {"an offset past the segment's end", past},
        {"an offset within an entry", queueHeadText(40, 0, offsetOf(40) + 3)},
        {"a segment that is not there", queueHeadText(40, 9'000, 0)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        write(path_ / "head", text);
        OutgoingQueue queue(path_);
        EXPECT_TRUE(queue.headDamaged());
        EXPECT_EQ(queue.damaged(), 0u);
        EXPECT_EQ(drain(queue), entries(0, entriesLeft));
    }
}

// The head's place is its offset: damage before it leaves it where it stood, and the head of
// the first form, a sequence number alone, still places it.
TEST_F(DamagedQueue, TheHeadStandsWhereItWasWhateverCameBeforeIt) {
    {
        OutgoingQueue queue(path_);
        for (int i = 0; i < 60; ++i) {
            queue.nextToSend();
        }
        queue.acknowledge(60);
    }
    const std::size_t length50 = offsetOf(50) + 1;
    flip(length50);  // acknowledged already
    {
        OutgoingQueue queue(path_);
        EXPECT_EQ(queue.damaged(), 0u);
        EXPECT_FALSE(queue.headDamaged());
        EXPECT_EQ(drain(queue), entries(60, entriesLeft));
    }
    write(path_ / "head", "60\n");
    {
        // Counted, the entries after a length damaged cannot be placed: sent again.
        OutgoingQueue queue(path_);
        EXPECT_FALSE(queue.headDamaged());
        EXPECT_EQ(drain(queue), entries(51, entriesLeft));
    }
    flip(length50);  // whole again
    OutgoingQueue queue(path_);
    EXPECT_EQ(drain(queue), entries(60, entriesLeft));
}

// A segment followed by another holds as many entries as the next one's name says.
TEST(OutgoingQueue, DamageInAnEarlierFileIsCountedExactly) {
    test::TemporaryFolder folder;
    const auto path = folder / "q";
    {
        OutgoingQueue queue(path, 64 * 1024);  // files of 4 KiB
        for (int i = 0; i < 200; ++i) {
            queue.push(entry(i));
        }
    }
    std::filesystem::path first;
    for (const auto& file : std::filesystem::directory_iterator(path)) {
        if (file.path().filename() == "00000000000000000000.queue") {
            first = file.path();
        }
    }
    ASSERT_FALSE(first.empty());
    std::string content;
    {
        std::ifstream in(first, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Two entries' lengths and the bytes between: the next entry that checks is two on.
    const std::size_t at = content.find(queue_file::framed(entry(10)));
    const std::size_t end = content.find(queue_file::framed(entry(12)));
    for (std::size_t i = at; i < end; ++i) {
        content[i] = '\x7f';
    }
    std::ofstream(first, std::ios::binary | std::ios::trunc) << content;
    OutgoingQueue queue(path, 64 * 1024);
    EXPECT_EQ(queue.damaged(), 2u);
    EXPECT_TRUE(queue.damagedExactly());
    auto expected = entries(0, 200);
    expected.erase(expected.begin() + 10, expected.begin() + 12);
    EXPECT_EQ(drain(queue), expected);
}

// What the queue was last given, kept through restarts once acknowledged, and through one that
// gave it nothing: a sink goes on after it.
TEST(OutgoingQueue, KeepsItsNewestEntryThroughRestarts) {
    test::TemporaryFolder folder;
    const auto path = folder / "q";
    EXPECT_EQ(OutgoingQueue(path).newest(), std::nullopt);
    {
        OutgoingQueue queue(path);
        queue.push(entry(1));
        queue.push(entry(2));
        EXPECT_EQ(queue.newest(), entry(2));
        drain(queue);
        queue.acknowledge(2);
    }
    EXPECT_EQ(OutgoingQueue(path).newest(), entry(2));
    {
        OutgoingQueue queue(path);
        EXPECT_EQ(queue.newest(), entry(2));
        EXPECT_EQ(queue.size(), 0u);
        queue.push(entry(3));
        drain(queue);
        queue.acknowledge(1);
    }
    OutgoingQueue queue(path);
    EXPECT_EQ(queue.newest(), entry(3));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_LE(segmentFiles(path), 2u);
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

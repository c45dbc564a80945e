// Damaged recordings never show a value the device did not send: each kind read back after the
// damage a crash, a disk or an editor does, with what is taken and what is counted and said.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <thread>

#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "files/file_error.h"
#include "files/input_file.h"
#include "frames.h"
#include "recordings/opened_recording.h"
#include "recordings/recording_readings.h"
#include "store/readings_csv_reader.h"
#include "temporary_folder.h"
#include "text/iso_time.h"
#include "text/timestamp.h"
#include "views/readings_csv.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvaro {
namespace {

// 09:14:07 plus the seconds given, so morning(1) is 09:14:08. Tests put the good frame at
// morning() and the damaged one usually a second later, which lets a comparison tell whose values
// were read.
LocalTime morning(std::int64_t seconds = 0) {
    return laterBy(localTimeOf(static_cast<std::time_t>(*parseIsoMoment("2026-12-17T09:14:07"))),
                   seconds);
}

// Reports no failure to its caller, so it is meant for frames that decode whole.
FrameRecords decoded(const std::string& frame) {
    FrameRecords records{};
    decodeFrame(test::bytesOf(frame), records);
    return records;
}

// The expected values come from decoding the frame itself, so a recording is held to what the live
// frame gives, not to numbers copied by hand.
StoredReading readingOf(const std::string& frame, const LocalTime& time) {
    return storedReadingOf(decoded(frame), time);
}

std::string traceOf(const std::string& frame, const LocalTime& time) {
    std::string text;
    appendTraceLines(text, test::bytesOf(frame), traceTimestamp(time) + ", ");
    return text;
}

// One object for each line of the frame, its keys in the order written here. The line feed after
// the last one matters too, since a line without it counts as cut.
std::string jsonLinesOf(const FrameRecords& records, const LocalTime& time) {
    std::string text;
    for (std::size_t line = 0; line < records.size(); ++line) {
        text += nlohmann::ordered_json{{"time", isoLocalTime(time)},
                                       {"line", readingLineNames[line]},
                                       {"record", records[line].toJson()}}
                    .dump();
        text += '\n';
    }
    return text;
}

std::string readingsOf(const std::string& rows) {
    return std::string(readingsHeader) + rows;
}

// Readings arrive one by one through a callback while the counts come back at the end; this keeps
// both together for a test to compare.
struct Read {
    std::vector<StoredReading> readings;
    RecordingContent content;
};

class DamagedRecording : public testing::Test {
  protected:
    std::filesystem::path write(const std::string& name, const std::string& content) {
        const auto path = folder_ / name;
        // Binary, so that Windows does not turn a line feed into two bytes and the damage stays
        // exactly as written. The stream is a temporary and closes at the end of the statement,
        // before anyone reads the file.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static Read read(const std::filesystem::path& path) {
        Read read;
        read.content = readRecording(
            path, [&](const StoredReading& reading) { read.readings.push_back(reading); });
        return read;
    }
    Read read(const std::string& name, const std::string& content) {
        return read(write(name, content));
    }
    // Frame i is stamped morning(i), so expected readings must use the same seconds. The journal
    // object is gone when the function returns, before a caller opens the path.
    std::filesystem::path journal(const std::string& name, const std::vector<std::string>& frames) {
        const auto path = folder_ / name;
        TraceJournal journal(path, morning());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            journal.append(tracedLines(test::bytesOf(frames[i])),
                           morning(static_cast<std::int64_t>(i)));
        }
        return path;
    }
    test::TemporaryFolder folder_;
};

// The star frame with the second line's voltage field (2298) written as given.
std::string withVoltage(const std::string& field) {
    // The device sends tenths of a volt: 2298 is 229.8 V. The new field may have another length,
    // since the four characters are replaced, not overwritten.
    std::string frame = test::starFrame;
    frame.replace(frame.find("2298"), 4, field);
    return frame;
}

// Before a number's first digit only what a device pads with: spaces, "+", zeros. The same rule
// live and in each recording of the device's bytes.
TEST_F(DamagedRecording, OnlySpacesPlusAndZerosPadANumber) {
    // The byte B2 stands in a literal of its own because a hex escape takes in every hex digit
    // after it, and would swallow the 298.
    const struct {
        const char* name;
        std::string field;
        bool read;
    } cases[] = {
        {"spaces", "  2298", true},
        {"plus", "+2298", true},
        {"zeros", "002298", true},
        {"letter", "x298", false},
        {"quote", "\"298", false},
        {"nul", std::string("\0298", 4), false},
        {"byteAbove127",
         "\xB2"
         "298",
         false},
        {"spaceAlone", " ", false},
        {"plusAlone", "+", false},
        {"lettersAlone", "abc", false},
    };
    for (const auto& c : cases) {
        const std::string frame = withVoltage(c.field);
        const std::string csv = traceOf(test::starFrame, morning()) + traceOf(frame, morning(1));
        // "nul" and the like name devices on Windows: each file is named after its case.
        const std::string name = std::string("padding-") + c.name;
        // The trace CSV must stay first and the journal second: the check for marked frames below
        // knows the CSV by its place at the front.
        std::vector<Read> reads = {read(name + ".csv", csv)};
        reads.push_back(read(journal(name + ".ktrace", {test::starFrame, frame})));
        // The trace CSV holds such a frame escaped and marked: its lines are refused as marked.
        const bool marked = c.field.find('\xB2') != std::string::npos;
        // By reference, since the next line compares addresses; a copy would never be the front
        // element.
        for (const Read& read : reads) {
            if (marked && &read == &reads.front()) {
                EXPECT_EQ(read.readings.size(), 1u) << c.name;
                EXPECT_EQ(read.content.unreadable.count, 4u) << c.name;
                EXPECT_EQ(read.content.unreadable.firstReason,
                          "line 5 is of a frame that was not stored");
            } else if (c.read) {
                ASSERT_EQ(read.readings.size(), 2u) << c.name;
                // Padding changes nothing in the value: "+2298" and "002298" both give the reading
                // of the untouched frame.
                EXPECT_EQ(read.readings[1], readingOf(test::starFrame, morning(1))) << c.name;
                EXPECT_EQ(read.content.unreadable.count, 0u) << c.name;
            } else {
                EXPECT_EQ(read.readings.size(), 1u) << c.name;
                // The quoted field differs from case to case, so just the words on either side of
                // it are checked.
                EXPECT_NE(read.content.unreadable.firstReason.find("the voltage \""),
                          std::string::npos)
                    << c.name << ": " << read.content.unreadable.firstReason;
                EXPECT_NE(read.content.unreadable.firstReason.find("\" is not a number"),
                          std::string::npos)
                    << c.name << ": " << read.content.unreadable.firstReason;
            }
        }
    }
}

// A last line without its line feed is a write that never ended: "60" cut to "6" is no value.
TEST_F(DamagedRecording, ALastLineWithoutItsLineFeedIsNeverRead) {
    // What is left still looks like a number, for example an averaging time of 10 cut to 1, so the
    // absent line feed is the one sign of damage.
    const auto cutLast = [](std::string text) {
        text.pop_back();                  // the line feed
        text.erase(text.rfind(',') + 2);  // and the last field's digits but its first
        return text;
    };
    const std::string star = test::starFrame;
    const struct {
        const char* name;
        std::string content;
        std::uint64_t lastLine;
    } cases[] = {
        {"trace.csv", traceOf(star, morning()) + cutLast(traceOf(test::deltaFrame, morning(1))), 8},
        {"readings.csv",
         readingsOf(readingsRows(decoded(star), morning()) +
                    cutLast(readingsRows(decoded(test::deltaFrame), morning(1)))),
         9},
        {"run.jsonl",
         jsonLinesOf(decoded(star), morning()) +
             [&] {
                 std::string lines = jsonLinesOf(decoded(test::deltaFrame), morning(1));
                 lines.pop_back();
                 return lines;  // a whole object, but its line never ended
             }(),
         8},
    };
    for (const auto& c : cases) {
        // The qualified call is needed: the variable being declared is also called read and hides
        // the method in its own initializer.
        const Read read = this->read(c.name, c.content);
        EXPECT_EQ(read.readings, (std::vector{readingOf(star, morning())})) << c.name;
        // One cut line costs its whole frame: the three good lines before it are counted with it,
        // while the reason names the cut line itself.
        EXPECT_EQ(read.content.unreadable.count, 4u) << c.name;
        EXPECT_EQ(read.content.unreadable.firstReason,
                  lineText(c.lastLine) + ": the last line is cut")
            << c.name;
    }
}

// What the readings store cannot hold exactly is out of range in every kind, never wrapped.
TEST_F(DamagedRecording, AValueBeyondWhatAFrameHoldsIsOutOfRange) {
    FrameRecords huge = decoded(test::starFrame);
    huge[1].voltage = 1e300;
    std::string csvRows = readingsRows(decoded(test::starFrame), morning(1));
    // 13 is the length of ",phase2,Star,", which leaves the position at the first digit of the
    // voltage; the five characters replaced next are "229.8".
    const std::size_t phase2 = csvRows.find(",phase2,Star,") + 13;
    std::string wraps = csvRows;
    // In tenths this is 9223372036854775807, the largest signed 64-bit value. It fits the integer
    // but not the store, and the message quotes the tenths.
    wraps.replace(phase2, 5, "922337203685477580.7");
    std::string beyond = csvRows;
    // Ten times this no longer fits 64 bits, so it is refused while the cell is converted, and the
    // message quotes the cell as written with its column's name.
    beyond.replace(phase2, 5, "100000000000000000000.0");
    const std::string good = readingsRows(decoded(test::starFrame), morning());
    const struct {
        const char* name;
        std::string content;
        const char* says;
    } cases[] = {
        {"trace.csv",
         traceOf(test::starFrame, morning()) +
             traceOf(withVoltage("100000000000000000000"), morning(1)),
         "line 6: the voltage \"100000000000000000000\" is out of range"},
        {"run.jsonl",
         jsonLinesOf(decoded(test::starFrame), morning()) + jsonLinesOf(huge, morning(1)),
         "line 6: the voltage 1e+300 is out of range"},
        {"wraps.csv", readingsOf(good + wraps),
         "line 7: the voltage \"9223372036854775807\" is out of range"},
        {"beyond.csv", readingsOf(good + beyond),
         "line 7: voltage_V \"100000000000000000000.0\" is out of range"},
    };
    for (const auto& c : cases) {
        const Read read = this->read(c.name, c.content);
        EXPECT_EQ(read.readings, (std::vector{readingOf(test::starFrame, morning())})) << c.name;
        EXPECT_EQ(read.content.unreadable.firstReason, c.says) << c.name;
    }
}

// A reading is the four rows of one frame, in order, whole: a lost or damaged row loses its
// reading, never completed with "not measured" nor pieced together with the next frame's rows,
// even of the same second.
TEST_F(DamagedRecording, AReadingsCsvReadingIsTheRowsOfOneFrameWhole) {
    const std::string first = readingsRows(decoded(test::starFrame), morning());
    const std::string second = readingsRows(decoded(test::deltaFrame), morning(1));
    const std::string third = readingsRows(decoded(test::starFrame), morning(1));  // same second
    const auto rowsOf = [](const std::string& rows) {
        std::vector<std::string> each;
        std::istringstream in(rows);
        for (std::string row; std::getline(in, row);) {
            // getline drops the line feed; it is put back so that the rows can be joined again
            // unchanged.
            each.push_back(row + "\n");
        }
        return each;
    };
    const auto joined = [](const std::vector<std::string>& rows) {
        std::string text;
        for (const auto& row : rows) {
            text += row;
        }
        return text;
    };
    const std::vector<StoredReading> firstAndThird = {readingOf(test::starFrame, morning()),
                                                      readingOf(test::starFrame, morning(1))};
    for (std::size_t place = 0; place < readingLines; ++place) {
        std::vector<std::string> lost = rowsOf(second);
        lost.erase(lost.begin() + static_cast<std::ptrdiff_t>(place));
        std::vector<std::string> damaged = rowsOf(second);
        // An x in front of the last field turns 10 into "x10": the row keeps its number of fields
        // and just that value is wrong.
        damaged[place].replace(damaged[place].rfind(','), 1, ",x");
        for (const auto& [what, rows, count] :
             {std::tuple{"lost", joined(lost), 3u}, std::tuple{"damaged", joined(damaged), 4u}}) {
            const Read read = this->read("readings.csv", readingsOf(first + rows + third));
            EXPECT_EQ(read.readings, firstAndThird) << what << " row " << place;
            // The rows left over count as unreadable: three when one is lost, four when one is
            // damaged.
            EXPECT_EQ(read.content.unreadable.count, count) << what << " row " << place;
            EXPECT_EQ(read.content.unreadable.firstLine, 6u) << what << " row " << place;
        }
    }
    // The sum row of one frame and the phase1 row of the next, of the same second, damaged: the
    // rows left are no reading.
    std::vector<std::string> second2 = rowsOf(second);
    std::vector<std::string> third2 = rowsOf(third);
    second2[3].replace(second2[3].rfind(','), 1, ",x");
    third2[0].replace(third2[0].rfind(','), 1, ",x");
    // What is left is phase1 to phase3 of one frame and phase2, phase3 and sum of the next, all at
    // the same second. Grouping by time could build a full set of four out of these, so all eight
    // rows must be refused.
    const Read read = this->read("two.csv", readingsOf(first + joined(second2) + joined(third2)));
    EXPECT_EQ(read.readings, (std::vector{readingOf(test::starFrame, morning())}));
    EXPECT_EQ(read.content.unreadable.count, 8u);
    EXPECT_EQ(read.content.unreadable.firstReason,
              "line 9: averaging_s \"x10\" is not a whole number");
}

// Readings CSV and JSON lines hold values, not the device's bytes: they are read by the rules
// that hold live, and a line that breaks them is damage, counted and said.
TEST_F(DamagedRecording, ValuesNoFrameHoldsAreDamage) {
    const std::string good = readingsRows(decoded(test::starFrame), morning());
    const std::string goodDelta = readingsRows(decoded(test::deltaFrame), morning(1));
    const auto csvWith = [&](const std::string& rows, std::size_t row, std::size_t field,
                             const std::string& value) {
        std::vector<std::string> lines;
        std::istringstream in(rows);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        std::vector<std::string> fields;
        std::istringstream cells(lines[row]);
        for (std::string cell; std::getline(cells, cell, ',');) {
            fields.push_back(cell);
        }
        // getline gives no cell for an empty one at the end of the row, so the row is filled up to
        // its 15 columns before a cell is set and the fields are joined.
        fields.resize(15);
        fields[field] = value;
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == row) {
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    text += (f == 0 ? "" : ",") + fields[f];
                }
            } else {
                text += lines[i];
            }
            text += '\n';
        }
        return readingsOf(good + text);
    };
    const auto jsonWith = [&](const std::string& frame, std::size_t line,
                              const std::function<void(Phase&)>& change) {
        FrameRecords records = decoded(frame);
        change(records[line]);
        return jsonLinesOf(decoded(test::starFrame), morning()) + jsonLinesOf(records, morning(1));
    };
    std::string twice = jsonLinesOf(decoded(test::starFrame), morning(1));
    // Length 0 makes this an insertion: the first record now has "angle" twice, 5 and then its
    // real value. JSON parsers commonly accept that and keep one of them without a word.
    twice.replace(twice.find("\"angle\":"), 0, "\"angle\":5,");
    const struct {
        const char* name;
        std::string content;
        const char* says;
    } cases[] = {
        {"angle720.csv", csvWith(good, 1, 5, "720"),
         "line 7: angle_deg 720.0 is not one a frame holds"},
        {"angleNegative.csv", csvWith(good, 2, 5, "-5"),
         "line 8: angle_deg -5.0 is not one a frame holds"},
        {"lineVoltageOnStar.csv", csvWith(good, 0, 6, "400.0"),
         "line 6: line_voltage_V 400.0 is not one a frame holds"},
        {"twoDecimals.csv", csvWith(good, 0, 3, "230.85"),
         "line 6: voltage_V \"230.85\" is not a number with one decimal at most"},
        {"ownWiring.csv", csvWith(good, 1, 2, "Delta"), "line 7: line_voltage_V is empty"},
        {"ownLetter.csv", csvWith(good, 2, 2, "X"),
         "line 8: the wiring \"X\" differs from line 1's \"S\""},
        {"deltaPhaseVoltage.csv", csvWith(goodDelta, 0, 3, "230.0"),
         "line 6: voltage_V 230.0 is not one a frame holds"},
        {"powerOnDeltaPhase2.csv", csvWith(goodDelta, 1, 8, "5"),
         "line 7: active_power_W 5.0 is not one a frame holds"},
        {"angle720.jsonl", jsonWith(test::starFrame, 1, [](Phase& p) { p.angle = 720; }),
         "line 6: the angle 720 is not one a frame holds"},
        {"angleNegative.jsonl", jsonWith(test::starFrame, 2, [](Phase& p) { p.angle = -5; }),
         "line 7: the angle -5 is not one a frame holds"},
        {"lineVoltageOnStar.jsonl",
         jsonWith(test::starFrame, 0, [](Phase& p) { p.deltaVoltage = 400.0; }),
         "line 5: the deltaVoltage 400.0 is not one a frame holds"},
        {"twoDecimals.jsonl", jsonWith(test::starFrame, 3, [](Phase& p) { p.voltage = 230.85; }),
         "line 8: the voltage 230.85 is not one a frame holds"},
        {"ownWiring.jsonl", jsonWith(test::starFrame, 1, [](Phase& p) { p.mode = "D"; }),
         "line 6: the wiring \"D\" differs from line 1's \"S\""},
        {"keyTwice.jsonl", jsonLinesOf(decoded(test::starFrame), morning()) + twice,
         "line 5: the key \"angle\" is given twice"},
    };
    for (const auto& c : cases) {
        const Read read = this->read(c.name, c.content);
        EXPECT_EQ(read.readings, (std::vector{readingOf(test::starFrame, morning())})) << c.name;
        EXPECT_EQ(read.content.unreadable.count, 4u) << c.name;
        EXPECT_EQ(read.content.unreadable.firstReason, c.says) << c.name;
    }
}

// One flipped bit in the magic: the journal is still known by its records and read through
// their checksums, whoever opens it.
TEST_F(DamagedRecording, AJournalWithADamagedMagicIsReadThroughItsChecksums) {
    std::vector<std::string> frames;
    std::vector<StoredReading> expected;
    for (int i = 0; i < 40; ++i) {
        frames.push_back(i % 2 == 0 ? test::starFrame : test::deltaFrame);
        // The same second that journal() gives frame i. Star and delta take turns, so a skipped or
        // swapped record would show.
        expected.push_back(readingOf(frames.back(), morning(i)));
    }
    const auto good = journal("good.ktrace", frames);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (std::size_t at = 0; at < 16; ++at) {
        std::string damaged = bytes;
        // One bit in each of the first sixteen bytes, one at a time from a clean copy: bit 0 in
        // byte 0, bit 7 in byte 7, bit 0 again in byte 8.
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
        const auto path = write("damaged.ktrace", damaged);
        const Read read = this->read(path);
        EXPECT_EQ(read.content.kind, RecordingKind::journal) << at;
        EXPECT_EQ(read.readings, expected) << at;
        OpeningProgress progress;
        // The same file through the second way in; both must know it as a journal and find all 40
        // readings.
        const OpenedRecording opened(path, progress);
        EXPECT_EQ(opened.store().size(), 40u) << at;
    }
}

// A line far longer than a frame's is never held whole: a readings header and then 64 MiB of
// NUL bytes without a line end.
TEST_F(DamagedRecording, ALineWithoutEndIsNeverHeldWhole) {
    // A stream buffer that hands out the header and then the same block of zeros 1024 times: 1024
    // × 65536 bytes is 64 MiB, without holding more than one block.
    class Zeros : public std::streambuf {
      public:
        explicit Zeros(std::string head) : head_(std::move(head)) {
            // The read area points into head_ itself, so the object must stay where it was built.
            setg(head_.data(), head_.data(), head_.data() + head_.size());
        }

      protected:
        int_type underflow() override {
            if (left_ == 0) {
                return traits_type::eof();
            }
            --left_;
            setg(zeros_.data(), zeros_.data(), zeros_.data() + zeros_.size());
            // The first character of the new block, as underflow has to return it. A NUL is 0 and
            // so differs from eof, which would end the stream.
            return 0;
        }

      private:
        std::string head_;
        std::array<char, 1 << 16> zeros_{};
        int left_ = 1024;
    } zeros(std::string{readingsHeader});
    std::istream in(&zeros);
    UnreadableLines unreadable;
    const ReadingsCsvContent content = readReadingsCsv(
        in, [](const StoredReading&) {}, &unreadable);
    EXPECT_EQ(content.readings, 0u);
    // All the zeros together are one line, right after the header, and count once however long
    // they are.
    EXPECT_EQ(unreadable.count, 1u);
    EXPECT_EQ(unreadable.firstReason, "line 2 is longer than a line of a frame can be");
}

// A message names the line the fault is in, as the file numbers its lines.
TEST_F(DamagedRecording, MessagesNameTheFilesOwnLine) {
    std::string json;
    std::string trace;
    for (int i = 0; i < 12; ++i) {
        json += jsonLinesOf(decoded(test::starFrame), morning(i));
    }
    for (int i = 0; i < 29; ++i) {
        trace += traceOf(test::starFrame, morning(i));
    }
    std::string broken = jsonLinesOf(decoded(test::starFrame), morning(12));
    broken.replace(broken.find('\n') + 1, 1, "garbage");  // line 50
    std::string cut = traceOf(test::starFrame, morning(29));
    // Erases from the last comma up to, but not including, the line feed. Without that line feed
    // the line would be reported as cut, not as one field short. 29 frames fill 116 lines, so the
    // last line is 120.
    cut.erase(cut.rfind(','), cut.size() - cut.rfind(',') - 1);  // line 120 loses its last field
    const Read fromJson = read("run.jsonl", json + broken);
    EXPECT_EQ(fromJson.readings.size(), 12u);
    EXPECT_TRUE(fromJson.content.unreadable.firstReason.starts_with("line 50: "))
        << fromJson.content.unreadable.firstReason;
    const Read fromTrace = read("trace.csv", trace + cut);
    EXPECT_EQ(fromTrace.readings.size(), 29u);
    EXPECT_EQ(fromTrace.content.unreadable.firstReason,
              "line 120 has 11 fields, a frame line has 12");
}

#ifndef _WIN32
// Whatever gives a recording may be a pipe or a FIFO: it is read once, from its start.
TEST_F(DamagedRecording, APipeOrAFifoIsReadOnceFromItsStart) {
    std::string trace;
    std::vector<StoredReading> expected;
    for (int i = 0; i < 300; ++i) {  // more than any head read to tell the kind
        trace += traceOf(test::starFrame, morning(i));
        expected.push_back(readingOf(test::starFrame, morning(i)));
    }
    std::string readings;
    std::string json;
    for (int i = 0; i < 300; ++i) {
        readings += readingsRows(decoded(test::starFrame), morning(i));
        json += jsonLinesOf(decoded(test::starFrame), morning(i));
    }
    std::string journalBytes;
    {
        std::vector<std::string> frames(300, test::starFrame);
        std::ifstream in(journal("run.ktrace", frames), std::ios::binary);
        journalBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // write may take fewer bytes than it is given, so the loop goes on from where it stopped.
    // Closing the descriptor at the end is what lets the reader see the end of the data.
    const auto writeAll = [](int descriptor, const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t wrote = ::write(descriptor, bytes.data() + at, bytes.size() - at);
            ASSERT_GT(wrote, 0);
            at += static_cast<std::size_t>(wrote);
        }
        ::close(descriptor);
    };
    for (const auto& [name, content] :
         {std::pair{"trace", trace}, std::pair{"readings", readingsOf(readings)},
          std::pair{"json", json}, std::pair{"journal", journalBytes}}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // On a thread of its own: a pipe holds a limited amount, and writing everything before the
        // first read would block for ever.
        std::thread writer(writeAll, ends[1], content);
        // The path names the descriptor already open in this process, so code that takes a path
        // reads from the pipe.
        const Read fromPipe = read("/dev/fd/" + std::to_string(ends[0]));
        // Joined before the read end is closed; a write into a pipe without a reader raises
        // SIGPIPE, which ends the process by default.
        writer.join();
        ::close(ends[0]);
        EXPECT_EQ(fromPipe.readings, expected) << name;

        const auto fifo = folder_ / (std::string(name) + ".fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for writing waits until a reader opens it, so this too has to happen on
        // the thread. The content is copied into the lambda under its own name, as capturing a
        // structured binding directly is not accepted by every compiler.
        std::thread fifoWriter(
            [&, content = content] { writeAll(::open(fifo.c_str(), O_WRONLY), content); });
        const Read fromFifo = read(fifo);
        fifoWriter.join();
        EXPECT_EQ(fromFifo.readings, expected) << name;
    }
    // A FIFO that no program writes into is said, not waited on for ever.
    const auto lonely = folder_ / "lonely.fifo";
    ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
    try {
        // A wait of zero milliseconds: with no writer there, the refusal has to come at once.
        InputFile input(lonely, std::chrono::milliseconds(0));
        ADD_FAILURE() << "opened";
    } catch (const FileError& e) {
        EXPECT_EQ(e.reason(), "it is a FIFO that no program writes into");
    }
    // The review reads the file's lines again where they are: a pipe cannot be.
    OpeningProgress progress;
    try {
        // Still no writer: the refusal must come from what the path is, before anything waits for
        // data. It is a RecordingError here, where InputFile gives a FileError.
        const OpenedRecording opened(lonely, progress);
        ADD_FAILURE() << "opened";
    } catch (const RecordingError& e) {
        EXPECT_NE(std::string(e.what()).find("is no file but a pipe or a device"),
                  std::string::npos)
            << e.what();
    }
}
#endif

}  // namespace
}  // namespace kelvaro

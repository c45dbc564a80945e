// The text of an opened recording as the Debug screen shows it, read a screen at a time from
// disk: the file's own lines (a trace CSV, a readings CSV, JSON lines), or a journal's trace
// with its poll times, made from its records when shown; and which of those lines each reading
// came from. Memory holds none of it, so that a week's file costs what a minute's does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/journal_format.h"
#include "classes/trace_lines.h"
#include "files/new_file.h"
#include "files/record_reader.h"
#include "text/file_lines.h"

namespace kelvaro {

class RecordingTrace : public TraceLines {
  public:
    // Made before the recording is read, its indexes in folder. Throws FileError.
    RecordingTrace(const std::filesystem::path& file, bool journal,
                   const std::filesystem::path& folder);
    ~RecordingTrace() override;
    RecordingTrace(const RecordingTrace&) = delete;
    RecordingTrace& operator=(const RecordingTrace&) = delete;

    // While the recording is read, in order: where the file's lines start (its byte offsets),
    // or where each of a journal's records is read from and its trace text; and the lines each
    // reading came from. Throws FileError.
    void lineStarts(std::span<const std::uint64_t> starts);
    void addRecord(std::uint64_t offset, std::string_view text);
    void addReading(FileLines lines);
    // Once it is read, with the bytes of the file it read (a journal's: where its records read
    // end). Throws FileError.
    void finish(std::uint64_t end);

    const std::filesystem::path& file() const { return file_; }
    // What was read of the file: its lines are those before, whatever was written since.
    std::uint64_t end() const { return end_; }

    std::uint64_t lineCount() const override { return lines_; }
    // The lines as written, a line longer than a frame's line cut there; the form is the
    // file's own.
    std::vector<std::string> lines(std::uint64_t first, std::size_t count,
                                   TraceForm form) const override;
    std::size_t longestLine(TraceForm form) const override;
    // The lines of the reading at that place, from 0.
    FileLines linesOf(std::uint64_t reading) const;

  private:
    void flushStarts();
    std::vector<std::string> fileLines(std::uint64_t first, std::size_t count) const;
    std::vector<std::string> journalLines(std::uint64_t first, std::size_t count) const;

    std::filesystem::path file_;
    bool journal_;
    // A line start a line of the file; a journal's (record offset, first line) a record.
    NewFile starts_;
    NewFile readings_;
    std::uint64_t records_ = 0;
    std::string startsPending_;
    std::string readingsPending_;
    std::uint64_t lines_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t lastStart_ = 0;
    std::size_t longest_ = 0;
    std::unique_ptr<RecordReader> textReader_;
    mutable std::unique_ptr<JournalReader> journalReader_;
    std::unique_ptr<RecordReader> startsReader_;
    std::unique_ptr<RecordReader> readingsReader_;
};

}  // namespace kelvaro

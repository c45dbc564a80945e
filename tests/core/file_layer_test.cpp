// The one way files are written: never over another file, never through a link, whole rows or
// nothing on a failure, and the system's own reason said.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "file_size_limit.h"
#include "files/new_file.h"
#include "files/whole_save.h"
#include "temporary_folder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What each way of opening meets where the file is to be: the error it says (empty: none), and
// what is then at the place and at a link's target.
struct Place {
    const char* name;
    std::function<void(const test::TemporaryFolder&)> prepare;
    const char* createSays;
    const char* appendSays;
};

TEST(FileLayer, NewFilesReplaceNothingAndFollowNoLink) {
    const Place places[] = {
        {"nothing there", [](const auto&) {}, "", ""},
        {"an earlier file", [](const auto& f) { put(f / "file", "earlier\n"); },
         "already exists; the program replaces no file", ""},
#ifndef _WIN32
        {"a link to a file",
         [](const auto& f) {
             put(f / "target", "target\n");
             fs::create_symlink(f / "target", f / "file");
         },
         "is a symbolic link; the program does not write through links",
         "is a symbolic link; the program does not write through links"},
        {"a dangling link", [](const auto& f) { fs::create_symlink(f / "target", f / "file"); },
         "is a symbolic link; the program does not write through links",
         "is a symbolic link; the program does not write through links"},
#endif
        {"a missing folder", [](const auto&) {}, "", ""},
    };
    for (const Place& place : places) {
        for (const bool create : {true, false}) {
            SCOPED_TRACE(std::string(place.name) + (create ? ", create" : ", append"));
            const test::TemporaryFolder folder;
            place.prepare(folder);
            const bool missingFolder = std::string(place.name) == "a missing folder";
            const fs::path path = missingFolder ? folder / "missing" / "file" : folder / "file";
            const std::string before = contentOf(path);
            const std::string says = create ? place.createSays : place.appendSays;
            try {
                NewFile file = create ? NewFile::create(path) : NewFile::openToAppend(path);
                EXPECT_TRUE(says.empty() && !missingFolder) << "it was opened";
                file.append("row\n");
                EXPECT_EQ(contentOf(path), before + "row\n");
            } catch (const FileError& e) {
                const std::string message = e.what();
                EXPECT_EQ(message.find(path.string()), 0u) << message;
                if (missingFolder) {
                    EXPECT_NE(message.find("No such file or directory"), std::string::npos);
                } else {
                    EXPECT_NE(message.find(says), std::string::npos) << message;
                }
                EXPECT_EQ(contentOf(path), before);
            }
            // A link's target is never written, nor made.
            if (fs::exists(folder / "target")) {
                EXPECT_EQ(contentOf(folder / "target"), "target\n");
            } else {
                EXPECT_FALSE(fs::exists(folder / "target"));
            }
        }
    }
}

#ifndef _WIN32
// A full disk (a file size limit stands in for it, for root too) during a write: the file keeps
// the rows before, whole, and the system's own words are said.
TEST(FileLayer, AFailedWriteKeepsWhatWasWrittenBefore) {
    const test::TemporaryFolder folder;
    NewFile file = NewFile::create(folder / "rows.csv");
    file.append("one\ntwo\n");
    {
        const test::FileSizeLimit full(12);
        ASSERT_TRUE(full.set());
        try {
            file.append("three\nfour\n");
            FAIL() << "the write passed the limit";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      (folder / "rows.csv").string() + " cannot be written: File too large");
            EXPECT_EQ(e.reason(), "File too large");
        }
    }
    EXPECT_EQ(contentOf(folder / "rows.csv"), "one\ntwo\n");
    EXPECT_EQ(file.size(), 8u);
    file.append("five\n");  // room again: the file goes on from its whole rows
    EXPECT_EQ(contentOf(folder / "rows.csv"), "one\ntwo\nfive\n");
}

// Root writes in any folder: the refusal is the system's only for another user.
TEST(FileLayer, AReadOnlyFolderIsSaidInTheSystemsWords) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes in a read-only folder";
    }
    const test::TemporaryFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(
        {
            try {
                NewFile::create(folder / "file");
            } catch (const FileError& e) {
                EXPECT_EQ(e.reason(), "Permission denied");
                throw;
            }
        },
        FileError);
    fs::permissions(folder.path(), fs::perms::owner_all);
}
#endif

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A save the program names never replaces another file: it takes the next free name.
TEST(WholeSave, TakesTheFirstFreeName) {
    const test::TemporaryFolder folder;
    put(folder / "kelvaroData-2026-12-17 22.11.csv", "user's\n");
#ifndef _WIN32
    fs::create_symlink(folder / "elsewhere", folder / "kelvaroData-2026-12-17 22.11 (2).csv");
#endif
    std::vector<fs::path> saved;
    for (const char* text : {"first\n", "second\n"}) {
        WholeSave save(folder.path());
        save.write(text);
        saved.push_back(save.putUnderFreeName("kelvaroData-2026-12-17 22.11", ".csv"));
    }
#ifndef _WIN32
    const char* firstFree = "kelvaroData-2026-12-17 22.11 (3).csv";
    const char* secondFree = "kelvaroData-2026-12-17 22.11 (4).csv";
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
#else
    const char* firstFree = "kelvaroData-2026-12-17 22.11 (2).csv";
    const char* secondFree = "kelvaroData-2026-12-17 22.11 (3).csv";
#endif
    EXPECT_EQ(saved, (std::vector<fs::path>{folder / firstFree, folder / secondFree}));
    EXPECT_EQ(contentOf(folder / "kelvaroData-2026-12-17 22.11.csv"), "user's\n");
    EXPECT_EQ(contentOf(saved[0]), "first\n");
    EXPECT_EQ(contentOf(saved[1]), "second\n");
}

// A save abandoned (cancelled, failed) leaves nothing; one over a file a user chose replaces it
// whole, and a link there is itself replaced, its target untouched.
TEST(WholeSave, LeavesNothingWhenAbandonedAndReplacesTheChosenFileWhole) {
    const test::TemporaryFolder folder;
    {
        WholeSave save(folder.path());
        save.write("half");
    }
    EXPECT_TRUE(namesIn(folder.path()).empty());

    put(folder / "chosen.png", "old");
    saveReplacing(folder / "chosen.png", "new picture");
    EXPECT_EQ(contentOf(folder / "chosen.png"), "new picture");
#ifndef _WIN32
    put(folder / "target", "target\n");
    fs::create_symlink(folder / "target", folder / "link.png");
    saveReplacing(folder / "link.png", "picture");
    EXPECT_FALSE(fs::is_symlink(folder / "link.png"));
    EXPECT_EQ(contentOf(folder / "link.png"), "picture");
    EXPECT_EQ(contentOf(folder / "target"), "target\n");

    {
        const test::FileSizeLimit full(100);
        ASSERT_TRUE(full.set());
        EXPECT_THROW(saveReplacing(folder / "chosen.png", std::string(1000, 'x')), FileError);
    }
    EXPECT_EQ(contentOf(folder / "chosen.png"), "new picture");
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"chosen.png", "link.png", "target"}));
#endif
}

}  // namespace
}  // namespace kelvaro

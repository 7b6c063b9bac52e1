/*
 * Exercises the platform layer through its public calls: files and paths, directory listings,
 * memory slots, input polling, window events, clock, message box and exit. The fixture resets the
 * headless backend, the input state and the memory slots, then points relative names at a fresh
 * directory, so a test does not build on what an earlier one left. File tests write through one
 * call and read back through another, or look at the disk with std::filesystem. Input tests queue
 * a backend event, run a poll and then read the state that the poll left; without the poll the
 * queued event would not show.
 */
#include "platform/headless/headless.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace brisko {
namespace {

namespace fs = std::filesystem;

// Every test gets an empty directory of its own as the base of relative names.
class SystemTest : public ::testing::Test {
protected:
    // The backend, input and memory are reset before the base is set, so the base chosen here is
    // the last word on where relative names lead.
    void SetUp() override {
        headless_reset();
        input_reset();
        memory_reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs that run side by side apart, and the suite and test
        // names keep tests within one process apart. The suite name is the alias given to TEST_F,
        // such as FileWrite, although the aliases share this one fixture class.
        dir =
            fs::temp_directory_path() / ("brisko_system_" + std::to_string(::getpid()) + "_" +
                                         std::string(info->test_suite_name()) + "_" + info->name());
        // Clears what a crashed run with the same process id may have left; removing a path that
        // does not exist is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path_set_base(dir.string());
    }
    void TearDown() override {
        // The base is dropped before its directory goes, so no relative name resolves into a
        // deleted directory afterwards.
        path_set_base("");
        fs::remove_all(dir);
    }

    // A failed ASSERT returns from this helper only. The calling test goes on with the failure
    // recorded.
    void write_bytes(const char* name, const std::vector<u8>& bytes) {
        ASSERT_TRUE(file_write_all(name, bytes.data(), bytes.size()));
    }
    // Uses EXPECT because ASSERT needs a function that returns void. After a failed read the
    // caller still gets a vector, so its own comparison usually fails as well.
    std::vector<u8> read_bytes(const char* name) {
        std::vector<u8> bytes;
        EXPECT_TRUE(file_read_all(name, bytes));
        return bytes;
    }

    fs::path dir;
};

using FileWrite = SystemTest;
using FileRead = SystemTest;
using FileReadLine = SystemTest;
using FileWriteAll = SystemTest;
using FileOps = SystemTest;
using DirList = SystemTest;
using MemoryAlloc = SystemTest;

TEST_F(FileWrite, WidthsAreLittleEndianAndReadBack) {
    File* out = file_open_write("widths.bin");
    ASSERT_NE(out, nullptr);
    // The negative values show the byte order and two's complement: -2 is 0xFFFE and lands as FE
    // FF, -123456789 is 0xF8A432EB and lands as EB 32 A4 F8. The float 1.5 is 0x3FC00000, stored
    // as 00 00 C0 3F. With no padding between the values the file has 17 bytes.
    EXPECT_TRUE(file_write_u8(out, 0xAB));
    EXPECT_TRUE(file_write_i16(out, -2));
    EXPECT_TRUE(file_write_i32(out, -123456789));
    EXPECT_TRUE(file_write_u32(out, 0xDEADBEEF));
    EXPECT_TRUE(file_write_f32(out, 1.5f));
    EXPECT_TRUE(file_write_block(out, "xy", 2));
    EXPECT_TRUE(file_close(out));

    const std::vector<u8> expected = {0xAB, 0xFE, 0xFF, 0xEB, 0x32, 0xA4, 0xF8, 0xEF, 0xBE,
                                      0xAD, 0xDE, 0x00, 0x00, 0xC0, 0x3F, 'x',  'y'};
    EXPECT_EQ(read_bytes("widths.bin"), expected);

    File* in = file_open_read("widths.bin");
    ASSERT_NE(in, nullptr);
    u8 a = 0;
    i16 b = 0;
    i32 c = 0;
    u32 d = 0;
    f32 e = 0;
    char block[3] = {};
    EXPECT_TRUE(file_read_u8(in, a));
    EXPECT_TRUE(file_read_i16(in, b));
    EXPECT_TRUE(file_read_i32(in, c));
    EXPECT_TRUE(file_read_u32(in, d));
    EXPECT_TRUE(file_read_f32(in, e));
    // Asks for three bytes where two are left: a block read returns the count it got instead of
    // failing. The third byte of the zeroed array stays 0 and ends the string compared below.
    EXPECT_EQ(file_read_block(in, block, 3), 2u);
    EXPECT_TRUE(file_at_end(in));
    file_close_read(in);
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, -123456789);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(e, 1.5f);
    EXPECT_EQ(std::string(block), "xy");
}

TEST_F(FileRead, ShortReadAtEndLeavesValueUnchanged) {
    // Three bytes: a u16 fits, then every wider read runs out after one byte.
    for (int width : {1, 2, 4}) {
        SCOPED_TRACE(width);
        write_bytes("short.bin", {0x01, 0x02, 0x03});
        File* in = file_open_read("short.bin");
        ASSERT_NE(in, nullptr);
        u8 skip[2];
        // Leaves exactly one byte, 0x03, for the typed reads that follow.
        ASSERT_EQ(file_read_block(in, skip, 2), 2u);
        // Starts as true so that a width whose branch forgot to read would fail the check after
        // the branches.
        bool ok = true;
        if (width == 1) {
            u8 value = 0;
            ASSERT_TRUE(file_read_u8(in, value));
            EXPECT_EQ(value, 0x03);
            // 77 is neither the last byte nor zero, so a failed read that stored either of them
            // would be noticed.
            value = 77;
            ok = file_read_u8(in, value);
            EXPECT_EQ(value, 77);
        } else if (width == 2) {
            i16 value = 77;
            u16 unsignedValue = 78;
            // After a failed read || goes on to the next one, so ok ends up false only if both
            // reads fail. One success would stop the chain and fail the test.
            ok = file_read_i16(in, value) || file_read_u16(in, unsignedValue);
            EXPECT_EQ(value, 77);
            EXPECT_EQ(unsignedValue, 78);
        } else {
            i32 value = 77;
            u32 unsignedValue = 78;
            f32 real = 7.5f;
            ok = file_read_i32(in, value) || file_read_u32(in, unsignedValue) ||
                 file_read_f32(in, real);
            EXPECT_EQ(value, 77);
            EXPECT_EQ(unsignedValue, 78u);
            EXPECT_EQ(real, 7.5f);
        }
        EXPECT_FALSE(ok);
        file_close_read(in);
    }
}

TEST_F(FileRead, MissingFileAndNullHandleFail) {
    EXPECT_EQ(file_open_read("missing.bin"), nullptr);
    u8 value = 5;
    // A null handle, as a failed open returns it, is refused by the read, write and close calls
    // here, and the output value keeps its 5.
    EXPECT_FALSE(file_read_u8(nullptr, value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(file_write_u8(nullptr, 1));
    EXPECT_FALSE(file_close(nullptr));
}

TEST_F(FileReadLine, EndsAtNulLfAndCrSwallowingOneByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // LF and NUL end a line and take nothing else, while CR also takes the byte after it, whatever
    // that is: in "ab\rXcd\n" the X is lost. In "ab\r\n\ncd" the first LF goes with the CR, so the
    // second one ends an empty line. The NUL case passes its length of 6, because a plain literal
    // would stop at the first NUL.
    const Case cases[] = {
        {"lf", "ab\ncd\n", {"ab", "cd"}},
        {"crlf", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"nul", std::string("ab\0cd\0", 6), {"ab", "cd"}},
        {"cr swallows any byte", "ab\rXcd\n", {"ab", "cd"}},
        {"cr swallows a second cr", "ab\r\rcd", {"ab", "cd"}},
        {"cr then lf twice gives an empty line", "ab\r\n\ncd", {"ab", "", "cd"}},
        {"last line without end", "ab\ncd", {"ab", "cd"}},
        {"empty lines", "\n\n", {"", ""}},
        {"cr at the very end", "ab\r", {"ab"}},
        {"latin-1 bytes kept", "K\xF6ln\n", {"K\xF6ln"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes("lines.txt", std::vector<u8>(c.bytes.begin(), c.bytes.end()));
        File* in = file_open_read("lines.txt");
        ASSERT_NE(in, nullptr);
        std::vector<std::string> lines;
        std::string line;
        // An empty line also returns true; false means that nothing was left to read. The same
        // string is reused each time, so a call that appended instead of replacing would give
        // "abcd" for the second line.
        while (file_read_line(in, line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        // Reading past the end once more must fail again and leave the caller's string alone.
        line = "kept";
        EXPECT_FALSE(file_read_line(in, line));
        EXPECT_EQ(line, "kept");
        file_close_read(in);
    }
}

TEST_F(FileWrite, LinesEndInCrLf) {
    File* out = file_open_write("lines.txt");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(file_write_line(out, "one"));
    EXPECT_TRUE(file_write_line(out, ""));
    EXPECT_TRUE(file_close(out));
    // The empty line still writes its CR LF pair, which gives 3 + 2 + 0 + 2 = 7 bytes.
    const std::vector<u8> expected = {'o', 'n', 'e', '\r', '\n', '\r', '\n'};
    EXPECT_EQ(read_bytes("lines.txt"), expected);
}

TEST_F(FileWrite, UpdateModeReadsThenWritesInPlace) {
    write_bytes("update.bin", {1, 2, 3, 4});
    File* file = file_open_update("update.bin");
    ASSERT_NE(file, nullptr);
    u8 value = 0;
    // Reads and writes share one position and alternate without a seek between them: the read
    // takes byte 0, the write puts 9 over byte 1, and the next read returns the 3 at byte 2. The
    // file layer itself has to cope with the change of direction.
    EXPECT_TRUE(file_read_u8(file, value));
    EXPECT_TRUE(file_write_u8(file, 9));
    EXPECT_TRUE(file_read_u8(file, value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(file_seek(file, 0));
    EXPECT_TRUE(file_write_u8(file, 7));
    EXPECT_EQ(file_tell(file), 1);
    EXPECT_TRUE(file_close(file));
    EXPECT_EQ(read_bytes("update.bin"), (std::vector<u8>{7, 9, 3, 4}));

    // Opening a missing file for update creates it. Its size is then 0, which differs from the -1
    // of a file that does not exist.
    File* created = file_open_update("new.bin");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(file_close(created));
    EXPECT_EQ(file_size("new.bin"), 0);
}

TEST_F(FileWriteAll, ReplacesContentAndLeavesNoTemporaryFile) {
    write_bytes("settings.cfg", {1, 2, 3});
    // The second content is shorter than the first, so a leftover tail byte 3 would show that the
    // file was overwritten in place and not replaced.
    write_bytes("settings.cfg", {4, 5});
    EXPECT_EQ(read_bytes("settings.cfg"), (std::vector<u8>{4, 5}));
    std::vector<DirEntry> entries;
    // The name "." is resolved against the base like other relative names, so this lists the
    // test's own directory. A single entry means that no helper file stayed behind.
    ASSERT_TRUE(dir_list(".", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "settings.cfg");
}

TEST_F(FileWriteAll, FailureKeepsWhatWasThereAndCleansUp) {
    // A directory in the way makes the final rename fail.
    fs::create_directories(dir / "blocked" / "inside");
    const u8 data[] = {1, 2, 3};
    EXPECT_FALSE(file_write_all("blocked", data, sizeof data));
    EXPECT_TRUE(fs::is_directory(dir / "blocked" / "inside"));
    // Missing parent directories are not created; the write fails instead. The listing below then
    // covers both failures at once.
    EXPECT_FALSE(file_write_all("no/such/dir/file.bin", data, sizeof data));
    std::vector<DirEntry> entries;
    ASSERT_TRUE(dir_list(".", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "blocked");
}

TEST_F(FileOps, SizeCopyRenameDeleteAgainstTheBase) {
    EXPECT_EQ(file_size("a.bin"), -1);
    EXPECT_FALSE(file_exists("a.bin"));
    write_bytes("a.bin", {1, 2, 3, 4, 5});
    EXPECT_TRUE(fs::exists(dir / "a.bin"));
    EXPECT_EQ(file_size("a.bin"), 5);
    EXPECT_TRUE(file_copy("a.bin", "b.bin"));
    EXPECT_EQ(read_bytes("b.bin"), read_bytes("a.bin"));
    write_bytes("c.bin", {9});
    // Renaming onto an existing name replaces it: b.bin held the five copied bytes and now holds
    // the single 9.
    EXPECT_TRUE(file_rename("c.bin", "b.bin"));
    EXPECT_EQ(read_bytes("b.bin"), (std::vector<u8>{9}));
    EXPECT_FALSE(file_exists("c.bin"));
    EXPECT_TRUE(file_delete("b.bin"));
    // Deleting a file that is already gone counts as a failure.
    EXPECT_FALSE(file_delete("b.bin"));
    // A copy without a source must not leave an empty target behind.
    EXPECT_FALSE(file_copy("missing.bin", "d.bin"));
    EXPECT_FALSE(file_exists("d.bin"));
}

TEST_F(FileOps, ResolvesRelativeBackslashAndAbsoluteNames) {
    // Made by hand, since writing a file does not create its directory.
    fs::create_directories(dir / "Data");
    // In a relative name the backslash separates directories, so this lands in Data/title.zeb.
    // Letter case is kept.
    write_bytes("Data\\title.zeb", {1});
    EXPECT_TRUE(fs::exists(dir / "Data" / "title.zeb"));
    EXPECT_EQ(path_resolve("Data/title.zeb"), (dir / "Data" / "title.zeb").string());
    const std::string absolute = (dir / "Data" / "title.zeb").string();
    EXPECT_EQ(path_resolve(absolute.c_str()), absolute);
    EXPECT_EQ(path_base(), dir.string());
}

TEST_F(FileOps, BaseDefaultsToTheProgramDirectory) {
    path_set_base("");
    // The program directory is set after the base was cleared, so the fallback has to be worked
    // out when path_base is asked, not when the base is emptied.
    headless_set_program_dir(dir.string());
    EXPECT_EQ(path_base(), dir.string());
}

TEST_F(FileOps, ReadOnlyProgramDirectoryWritesToTheUserDataDirectory) {
    // Nobody, root included, can make files in /proc/self: an installed game's directory.
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards the
    // pointer is only compared with null, to tell an unset variable from an empty one.
    const std::string saved = before != nullptr ? before : "";
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", (dir / "home").c_str(), 1);
    struct Case {
        std::string xdg;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used with "brisko" appended. A relative one is passed over, and
    // the path is built from HOME instead.
    const Case cases[] = {
        {(dir / "xdg").string(), (dir / "xdg" / "brisko").string()},
        {"relative/ignored", (dir / "home" / ".local" / "share" / "brisko").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg);
        ::setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        headless_set_program_dir("/proc/self");
        // Cleared after the environment and the program directory are in place, so each case
        // chooses its base under its own settings.
        path_set_base("");
        EXPECT_EQ(path_base(), c.expected);
        // Nothing in the test creates this directory, so choosing the base has to create it,
        // missing parents included.
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(path_resolve("brisko.cfg"), c.expected + "/brisko.cfg");
        // The game's data is still read beside the program.
        EXPECT_EQ(path_resolve("Data/title.zeb"), "/proc/self/Data/title.zeb");
        // The first part of the name matches "data" in either letter case, but the result keeps
        // the spelling it was given.
        EXPECT_EQ(path_resolve("data\\x.zeb"), "/proc/self/data/x.zeb");
        // The whole first part has to match: "Database.txt" merely begins with the same letters
        // and goes to the user's directory.
        EXPECT_EQ(path_resolve("Database.txt"), c.expected + "/Database.txt");
        EXPECT_EQ(path_data_home(), "/proc/self");
    }
    ::setenv("HOME", home.c_str(), 1);
    // Environment variables outlast the test, so they are put back for the tests that follow in
    // this process. The checks in the loop are EXPECTs for that reason too: an ASSERT would return
    // before this point.
    if (before != nullptr) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    // A writable program directory keeps everything beside the program.
    headless_set_program_dir(dir.string());
    path_set_base("");
    EXPECT_EQ(path_base(), dir.string());
    EXPECT_EQ(path_data_home(), dir.string());
    EXPECT_EQ(path_resolve("Data/title.zeb"), (dir / "Data" / "title.zeb").string());
}

TEST_F(DirList, SortedWithoutDotEntriesAndWithKinds) {
    write_bytes("b.txt", {1, 2});
    write_bytes("A.txt", {1});
    fs::create_directories(dir / "sub");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(dir_list(dir.string().c_str(), entries));
    // Three entries mean that "." and ".." were left out. The files were created with b before A,
    // so the order comes from sorting.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_EQ(entries[0].size, 1);
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].size, 2);
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_TRUE(entries[2].isDirectory);
    // A failed listing leaves the three earlier entries in the vector.
    EXPECT_FALSE(dir_list("missing", entries));
    EXPECT_EQ(entries.size(), 3u);
}

TEST_F(DirList, TellsRegularFilesAndLinksToThemFromOtherKinds) {
    write_bytes("song.mod", {1});
    fs::create_symlink(dir / "song.mod", dir / "link.mod");
    // The target is never created, so following this link finds nothing and the entry is neither a
    // directory nor a regular file.
    fs::create_symlink(dir / "gone.mod", dir / "dangling.mod");
    // Opening a FIFO for reading normally blocks until a writer appears, so a listing that opened
    // entries to learn their kind could hang here.
    ASSERT_EQ(::mkfifo((dir / "pipe.mod").c_str(), 0600), 0);
    fs::create_directories(dir / "sub");
    fs::create_directory_symlink(dir / "sub", dir / "sublink");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(dir_list(dir.string().c_str(), entries));
    std::map<std::string, std::pair<bool, bool>> kinds; // name: directory, regular
    for (const DirEntry& e : entries) {
        kinds[e.name] = {e.isDirectory, e.isRegular};
    }
    // Links are judged by what they point to: link.mod counts as a regular file and sublink as a
    // directory.
    EXPECT_EQ(kinds["song.mod"], std::make_pair(false, true));
    EXPECT_EQ(kinds["link.mod"], std::make_pair(false, true));
    EXPECT_EQ(kinds["dangling.mod"], std::make_pair(false, false));
    EXPECT_EQ(kinds["pipe.mod"], std::make_pair(false, false));
    EXPECT_EQ(kinds["sub"], std::make_pair(true, false));
    EXPECT_EQ(kinds["sublink"], std::make_pair(true, false));
}

TEST_F(FileOps, AbsoluteNamesKeepTheirBackslashes) {
    // On POSIX systems a backslash is an ordinary character in a file name, so this is one file
    // called a\b.mod inside dir. Converting it would point to a file b.mod in a directory a.
    const std::string name = (dir / "a\\b.mod").string();
    EXPECT_EQ(path_resolve(name.c_str()), name);
    write_bytes(name.c_str(), {7});
    EXPECT_EQ(file_size(name.c_str()), 1);
    EXPECT_EQ(path_resolve("Data\\x.zeb"), (dir / "Data" / "x.zeb").string());
}

TEST_F(MemoryAlloc, BlocksAreZeroFilledAndReplaced) {
    u8* block = memory_alloc(3, 16);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(block[i], 0);
    }
    block[0] = 42;
    // Allocating slot 3 again replaces its block, so the old pointer must not be used any more.
    // The 42 written before makes sure that a block reused without clearing would be noticed.
    block = memory_alloc(3, 8);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(memory_size(3), 8u);
    EXPECT_EQ(memory_block(3), block);
    // A size of zero still gives a pointer, which keeps an allocated slot distinct from an empty
    // one, whose block is null.
    EXPECT_NE(memory_alloc(4, 0), nullptr);
    memory_free(3);
    EXPECT_EQ(memory_block(3), nullptr);
    EXPECT_EQ(memory_size(3), 0u);
    // Slot 4 was not freed above, so its null block afterwards shows that the reset releases it.
    memory_reset();
    EXPECT_EQ(memory_block(4), nullptr);
}

using KeyPoll = SystemTest;

TEST_F(KeyPoll, DownAndReleasedEdges) {
    headless_queue_event(headless_key_event(0xC8, true));
    key_poll();
    EXPECT_TRUE(key_down(0xC8));
    EXPECT_TRUE(key_down(KEY_ANY));
    EXPECT_FALSE(key_released(0xC8));

    headless_queue_event(headless_key_event(0xC8, false));
    key_poll();
    EXPECT_FALSE(key_down(0xC8));
    EXPECT_FALSE(key_down(KEY_ANY));
    EXPECT_TRUE(key_released(0xC8));
    EXPECT_TRUE(key_released(KEY_ANY));

    key_poll(); // a release is reported by one poll only
    EXPECT_FALSE(key_released(0xC8));
    EXPECT_FALSE(key_released(KEY_ANY));
}

TEST_F(KeyPoll, TapBetweenPollsAndOtherPollsKeepTheRelease) {
    // Press and release both arrive before the keyboard is polled. Comparing the key's state at
    // two polls would miss the tap, as it is up at both.
    headless_queue_event(headless_key_event(0x1C, true));
    headless_queue_event(headless_key_event(0x1C, false));
    mouse_poll(); // takes the events in, but the keyboard edge belongs to key_poll
    EXPECT_FALSE(key_released(0x1C));
    key_poll();
    EXPECT_FALSE(key_down(0x1C));
    EXPECT_TRUE(key_released(0x1C));
}

// Codes 0, 256 and -5 are dropped, so usable codes lie within 1 to 255. A release without a press
// makes no edge, and asking about a code outside the range answers false instead of reading
// outside the key table.
TEST_F(KeyPoll, OutOfRangeCodesAndStrayReleasesAreIgnored) {
    headless_queue_event(headless_key_event(0, true));
    headless_queue_event(headless_key_event(256, true));
    headless_queue_event(headless_key_event(-5, true));
    headless_queue_event(headless_key_event(0x39, false));
    key_poll();
    EXPECT_FALSE(key_down(KEY_ANY));
    EXPECT_FALSE(key_released(0x39));
    EXPECT_FALSE(key_down(1000));
    EXPECT_FALSE(key_released(-7));
}

TEST_F(KeyPoll, WheelNotchesAddUpUntilTaken) {
    for (int notches : {1, 2, -4}) {
        backend::Event e;
        e.kind = backend::EventKind::MouseWheel;
        e.value = notches;
        headless_queue_event(e);
    }
    mouse_poll();
    // 1 + 2 - 4 gives -1. Taking the sum also sets it back to zero.
    EXPECT_EQ(mouse_take_wheel(), -1);
    EXPECT_EQ(mouse_take_wheel(), 0);
}

TEST_F(KeyPoll, ScriptedEventsArriveWithTheirFrame) {
    // Frames are counted by window_present, starting at 1, so the first present brings nothing and
    // the second delivers the key. A null picture of size 0 still counts as a frame.
    headless_script(2, headless_key_event(0x01, true));
    backend::window_present(nullptr, 0, 0);
    key_poll();
    EXPECT_FALSE(key_down(0x01));
    backend::window_present(nullptr, 0, 0);
    key_poll();
    EXPECT_TRUE(key_down(0x01));
}

using WindowClose = SystemTest;

TEST_F(WindowClose, QuitEventStaysUntilCleared) {
    EXPECT_FALSE(window_close_requested());
    backend::Event quit;
    quit.kind = backend::EventKind::Quit;
    headless_queue_event(quit);
    window_poll();
    EXPECT_TRUE(window_close_requested());
    // Another poll must not drop the request; it stays until window_clear_close_request is called.
    key_poll();
    EXPECT_TRUE(window_close_requested());
    window_clear_close_request();
    EXPECT_FALSE(window_close_requested());
}

TEST_F(WindowClose, FocusLossIsReportedOnce) {
    EXPECT_FALSE(window_focus_lost());
    backend::Event lost;
    lost.kind = backend::EventKind::FocusLost;
    headless_queue_event(lost);
    key_poll();
    // Reading the focus loss also clears it, unlike the close request. The event was taken in by
    // key_poll, so it does not depend on window_poll.
    EXPECT_TRUE(window_focus_lost());
    EXPECT_FALSE(window_focus_lost());
}

using MousePoll = SystemTest;

TEST_F(MousePoll, PositionAndButtons) {
    using backend::EventKind;
    headless_queue_event(headless_mouse_event(EventKind::MouseMove, 10, 20, 0));
    // Button events carry a position as well: this press moves the pointer from 10,20 to 11,21.
    headless_queue_event(headless_mouse_event(EventKind::MouseDown, 11, 21, 2));
    mouse_poll();
    EXPECT_EQ(mouse_x(), 11);
    EXPECT_EQ(mouse_y(), 21);
    EXPECT_TRUE(mouse_button(2));
    EXPECT_FALSE(mouse_button(1));
    EXPECT_FALSE(mouse_button(0));
    headless_queue_event(headless_mouse_event(EventKind::MouseUp, 12, 22, 2));
    mouse_poll();
    EXPECT_FALSE(mouse_button(2));
    EXPECT_EQ(mouse_x(), 12);
}

using JoyAxis = SystemTest;

TEST_F(JoyAxis, ThresholdIsStrictlyBeyond500) {
    // The cases share one axis state and run from left to right, so -500 has to bring the result
    // back to 0 after -501 had set it to -1.
    const std::pair<int, int> cases[] = {{-1000, -1}, {-501, -1}, {-500, 0}, {0, 0},
                                         {500, 0},    {501, 1},   {1000, 1}};
    for (auto [raw, expected] : cases) {
        SCOPED_TRACE(raw);
        backend::Event axis;
        axis.kind = backend::EventKind::JoyAxisX;
        axis.value = raw;
        headless_queue_event(axis);
        joy_poll();
        EXPECT_EQ(joy_axis_x(), expected);
    }
}

TEST_F(JoyAxis, ButtonsFromOneAndHotPlug) {
    // Starting without a joystick is not final: joy_poll notices one that is connected later.
    EXPECT_FALSE(joy_init());
    headless_set_joystick_connected(true);
    joy_poll();
    EXPECT_TRUE(joy_present());
    backend::Event press;
    press.kind = backend::EventKind::JoyButtonDown;
    press.code = 1;
    headless_queue_event(press);
    press.code = 32;
    headless_queue_event(press);
    // Buttons count from 1 to 32 here. Button 0 is ignored and must not end up as some other
    // button.
    press.code = 0;
    headless_queue_event(press);
    joy_poll();
    EXPECT_TRUE(joy_button(1));
    EXPECT_TRUE(joy_button(32));
    EXPECT_FALSE(joy_button(0));
    EXPECT_FALSE(joy_button(2));

    EXPECT_FALSE(joy_removed());
    headless_set_joystick_connected(false);
    // No button release was ever queued, so the disconnection itself has to clear button 1, which
    // would otherwise stay held.
    joy_poll();
    EXPECT_FALSE(joy_present());
    EXPECT_FALSE(joy_button(1));
    EXPECT_EQ(joy_axis_x(), 0);
    // Pulling the pad out is reported once.
    EXPECT_TRUE(joy_removed());
    EXPECT_FALSE(joy_removed());
}

using MessageBox = SystemTest;

TEST_F(MessageBox, GoesToTheLogAndStandardError) {
    testing::internal::CaptureStderr();
    message_box("Error", "Kein Speicher", MessageIcon::Error);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Kein Speicher"), std::string::npos);
    // Calling back() on an empty log would be undefined, so this has to stop the test.
    ASSERT_FALSE(headless_call_log().empty());
    EXPECT_EQ(headless_call_log().back(), "message_box Error|Kein Speicher");
}

using TickCount = SystemTest;

TEST_F(TickCount, FollowsTheVirtualClock) {
    const u32 start = tick_count();
    backend::sleep_us(250000);
    // 250000 microseconds are 250 milliseconds. The clock is virtual, so the comparison can be
    // exact, and the unsigned difference stays right even if the counter wraps.
    EXPECT_EQ(tick_count() - start, 250u);
}

using HeadlessBackend = SystemTest;

TEST_F(HeadlessBackend, PresentKeepsTheFrameCountsAndStepsTheClock) {
    headless_set_present_step_us(16000);
    ASSERT_TRUE(backend::window_open(4, 2, "Brisko", false, false));
    const u64 start = backend::ticks_us();
    const std::vector<u32> frame = {1, 2, 3, 4, 5, 6, 7, 8};
    backend::window_present(frame.data(), 4, 2);
    EXPECT_EQ(headless_last_frame(), frame);
    EXPECT_EQ(headless_frame_width(), 4);
    EXPECT_EQ(headless_frame_height(), 2);
    EXPECT_EQ(headless_present_count(), 1);
    const u64 elapsed = backend::ticks_us() - start;
    // One present moves the clock by the step of 16000. The upper limit leaves up to 9
    // microseconds for other calls that advance it.
    EXPECT_GE(elapsed, 16000u);
    EXPECT_LT(elapsed, 16010u);
    // The last entry is still the opening of the window, so presenting a frame adds nothing to the
    // log.
    EXPECT_EQ(headless_call_log().back(), "window_open 4x2 windowed Brisko");
}

TEST_F(HeadlessBackend, NoDisplayMeansNoModesNoWindowAndNoDesktop) {
    headless_set_display_available(false);
    EXPECT_TRUE(backend::display_modes().empty());
    EXPECT_FALSE(backend::window_open(640, 480, "Brisko", true, true));
    EXPECT_FALSE(backend::window_is_open());
    // Starts at -1 so that the zeros below must have been written by the call.
    int width = -1;
    int height = -1;
    desktop_size(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(HeadlessBackend, VsyncOnlyAtSixtyHertz) {
    for (int hertz : {60, 75}) {
        SCOPED_TRACE(hertz);
        headless_set_refresh_rate(hertz);
        ASSERT_TRUE(backend::window_open(640, 480, "Brisko", true, true));
        EXPECT_EQ(backend::window_vsync(), hertz == 60);
        EXPECT_TRUE(headless_window_fullscreen());
        // Closed in each round so that the next one opens its window under the new refresh rate.
        backend::window_close();
    }
}

TEST_F(HeadlessBackend, WaitingWithNothingScriptedEndsAsACloseRequest) {
    // No frame is presented, so wait_event itself has to move on to the event scripted for frame
    // 5. With the script used up it returns Quit, which lets a loop that waits for input end
    // instead of hanging.
    headless_script(5, headless_key_event(0x1C, true));
    backend::Event event;
    backend::wait_event(event);
    EXPECT_EQ(event.kind, backend::EventKind::KeyDown);
    EXPECT_EQ(event.code, 0x1C);
    backend::wait_event(event);
    EXPECT_EQ(event.kind, backend::EventKind::Quit);
}

using PlatformExit = SystemTest;

// Writes to standard error because that is the stream the exit test matches its pattern against.
void cleanup_second() {
    std::fputs("second;", stderr);
}
void cleanup_first() {
    std::fputs("first;", stderr);
}

TEST_F(PlatformExit, RunsCleanupsLastFirstAndExitsWithTheCode) {
    // The block runs in a child process, so platform_exit ends that child and not the test
    // program. The pattern demands the reverse of the order of registration.
    EXPECT_EXIT(
        {
            platform_init();
            platform_at_exit(cleanup_first);
            platform_at_exit(cleanup_second);
            platform_exit(3);
        },
        ::testing::ExitedWithCode(3), "second;first;");
}

} // namespace
} // namespace brisko

/*
 * Tests archives from the outside: a test writes an archive or a loose directory below "Data",
 * sets the root, opens it by name and compares the directory and the extracted bytes. Damaged
 * input is made by building a good archive and patching, cutting or extending its bytes. Fatal
 * errors end the process, so they run inside EXPECT_EXIT, which executes the statement in a child
 * process and matches its error output. Whatever that child changes in memory is lost to the test
 * that follows, so roots and archives needed later are set in the parent.
 */
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "archive_fixture.h"
#include "platform/system.h"

namespace brisko {
namespace {

using testing::bytes_of;
using testing::ProgramDirTest;
using testing::sample_bytes;
using testing::zeb_warning;

// Adds the "Data" directory, which must exist before make_archive writes into it and before
// archive_set_root accepts it.
class ArchiveTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        std::filesystem::create_directories(path("Data"));
    }

    void make_archive(const std::string& name, bool packed,
                      const std::vector<ArchiveMemberData>& members) {
        // An assertion that ends the function needs a void return type. On failure the writer's
        // own message is printed.
        std::string error;
        ASSERT_TRUE(archive_write(path("Data/" + name).string(), "test archive", packed, 8, members,
                                  &error))
            << error;
    }

    // Opens `name` in Data and extracts `member` as the game does; the bytes of "zeb.temp".
    std::vector<u8> extract(const std::string& member) {
        archive_extract(member);
        // The bytes must be read before the temporary file is deleted. The check after that proves
        // the deletion, so a later extraction cannot pass on a stale file.
        auto bytes = read(archive_extracted_name());
        archive_delete_extracted();
        EXPECT_FALSE(exists(archive_extracted_name()));
        return bytes;
    }
};

// Keep the empty member last, because the packed run drops it with pop_back. The sizes cover one
// byte, zero bytes and 70000, which does not fit in 16 bits.
const std::vector<ArchiveMemberData> MEMBERS = {
    {"titel.jpg", sample_bytes(5000, 1)},
    {"one.bin", {0x5A}},
    {"track.rtc", sample_bytes(70000, 2)},
    {"empty.txt", {}},
};

// The parameter is true for a packed archive and false for a plain one.
class ArchiveLayout : public ArchiveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ArchiveLayout, ExtractsEveryMemberByteForByte) {
    const bool packed = GetParam();
    auto members = MEMBERS;
    if (packed) {
        members.pop_back(); // an empty member cannot be stored as a pack
    }
    make_archive("title.zeb", packed, members);
    archive_set_root("Data");
    archive_open("title.zeb");
    EXPECT_EQ(archiveState.archiveName, "title.zeb");
    EXPECT_EQ(archiveState.description, "test archive");
    EXPECT_EQ(archiveState.packed, packed ? 1 : 0);
    EXPECT_EQ(archiveState.fromFile, 1);
    ASSERT_EQ(archiveEntries.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(archiveEntries[i].name, members[i].name);
        EXPECT_EQ(archiveEntries[i].size, members[i].bytes.size());
        // Members are extracted one after another from a single open archive, so this also shows
        // that one extraction leaves the directory usable for the next.
        EXPECT_EQ(extract(members[i].name), members[i].bytes);
        EXPECT_FALSE(exists(std::string("Data/") +
                            archive_extracted_name())); // the intermediate file is gone again
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndPacked, ArchiveLayout, ::testing::Bool());

TEST(ArchiveNames, FoldAsciiAndLatin1CapitalsOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // Folding adds 0x20 to a capital: 0xC4 becomes 0xE4 and 0xDF becomes 0xFF. 0xBF lies just
    // below the block, so it must not match 0xDF, although the distance is the same. Slashes and
    // trailing spaces count as they are.
    const Case cases[] = {
        {"Titel.JPG", "titel.jpg", true},
        {"\xC4rger.wav", "\xE4rger.wav", true}, // A with diaeresis
        {"\xDF", "\xFF", true},                 // the whole 0xC0-0xDF block folds
        {"\xD7", "\xF7", true},
        {"\xE4", "\xC4", true},
        {"\xBF", "\xDF", false},
        {"[", "{", false}, // 0x5B is not a letter
        {"@", "`", false},
        {"a/b", "a\\b", false},
        {"titel.jpg", "titel.jpg ", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(archive_names_match(c.a, c.b), c.match);
    }
}

TEST_F(ArchiveTest, FindsTheFirstOfNamesThatDifferInCase) {
    make_archive("a.zeb", false,
                 {{"Titel.JPG", bytes_of("first")}, {"titel.jpg", bytes_of("second")}});
    archive_set_root("Data");
    archive_open("a.zeb");
    EXPECT_TRUE(archive_has_member("TITEL.jpg"));
    // The second entry equals the name exactly, yet the first is expected: directory order
    // decides, not the closer spelling. Comparing addresses shows which entry was found.
    EXPECT_EQ(archive_find_member("titel.jpg"), &archiveEntries[0]);
    EXPECT_EQ(extract("titel.jpg"), bytes_of("first"));
    // A name without its extension is no match.
    EXPECT_FALSE(archive_has_member("titel"));
}

// Goes from plain to packed and back, so neither the old entries nor the old storage kind may
// survive an open.
TEST_F(ArchiveTest, OpeningAnotherArchiveReplacesTheDirectory) {
    make_archive("a.zeb", false, {{"a.txt", bytes_of("A")}});
    make_archive("b.zeb", true, {{"b.txt", bytes_of("B")}});
    archive_set_root("Data");
    archive_open("a.zeb");
    archive_open("b.zeb");
    EXPECT_FALSE(archive_has_member("a.txt"));
    EXPECT_EQ(extract("b.txt"), bytes_of("B"));
    archive_open("a.zeb");
    EXPECT_EQ(extract("a.txt"), bytes_of("A"));
}

TEST_F(ArchiveTest, TextFieldsEndAtNulLfOrCrWithItsNextByte) {
    // The NUL case needs the count constructor, since std::string("\0") would be empty. In the
    // last case the X after the CR must be swallowed with it, or it would become the first byte of
    // the next field.
    for (const std::string& end :
         {std::string(1, '\0'), std::string("\n"), std::string("\r\n"), std::string("\rX")}) {
        SCOPED_TRACE(static_cast<int>(end.back()));
        std::vector<u8> file = bytes_of(std::string(ARCHIVE_MAGIC) + end);
        put_i16(file, 1);
        for (u8 b : bytes_of("description" + end)) {
            file.push_back(b);
        }
        put_u32(file, 0xDEADBEEF);
        for (u8 b : bytes_of("reserved" + end)) {
            file.push_back(b);
        }
        file.push_back(0);
        for (u8 b : bytes_of("Member.txt" + end)) {
            file.push_back(b);
        }
        put_u32(file, 3);
        put_u32(file, 0);
        // The offset is worked out before the field itself is appended, hence the extra 4. With
        // one-byte ends 60 bytes come before it, so the data starts at 64.
        put_u32(file, static_cast<u32>(file.size() + 4));
        for (u8 b : bytes_of("xyz")) {
            file.push_back(b);
        }
        write("Data/t.zeb", file);
        archive_set_root("Data");
        archive_open("t.zeb");
        EXPECT_EQ(archiveState.description, "description");
        ASSERT_EQ(archiveEntries.size(), 1u);
        EXPECT_EQ(archiveEntries[0].name, "Member.txt");
        EXPECT_EQ(extract("member.TXT"), bytes_of("xyz"));
    }
}

TEST_F(ArchiveTest, CountZeroOrNegativeGivesAnEmptyDirectory) {
    make_archive("e.zeb", false, {});
    auto file = read("Data/e.zeb");
    for (i16 count : {i16{0}, i16{-1}, i16{-32768}}) {
        SCOPED_TRACE(count);
        // The count follows the 12 characters of the magic and their terminator, low byte first:
        // -1 is stored as FF FF and -32768 as 00 80.
        file[13] = static_cast<u8>(static_cast<u16>(count));
        file[14] = static_cast<u8>(static_cast<u16>(count) >> 8);
        write("Data/e.zeb", file);
        archive_set_root("Data");
        archive_open("e.zeb");
        EXPECT_TRUE(archiveEntries.empty());
        EXPECT_EQ(archiveState.fromFile, 1);
    }
    // An empty directory opens without error; asking it for a member is what is fatal.
    EXPECT_EXIT(archive_extract("x.bmp"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("Datei <x.bmp> nicht in der Medienliste vorhanden!"));
}

// The directory has the archive's name without its extension. The order in which a file system
// lists files is not fixed, so the entries are looked up by name, not by index.
TEST_F(ArchiveTest, LooseDirectoryStandsInForAMissingArchive) {
    write("Data/title/Titel.jpg", bytes_of("picture"));
    write("Data/title/music.mod", bytes_of("song"));
    std::filesystem::create_directories(path("Data/title/sub"));
    archive_set_root("Data");
    archive_open("title.zeb");
    EXPECT_EQ(archiveState.fromFile, 0);
    EXPECT_EQ(archiveState.archiveName, "title");
    ASSERT_EQ(archiveEntries.size(), 2u); // the sub-directory is skipped
    for (const auto& entry : archiveEntries) {
        EXPECT_EQ(entry.offset, 0u);
        EXPECT_EQ(entry.storedSize, 0u);
    }
    EXPECT_EQ(archive_find_member("music.mod")->size, 4u);
    EXPECT_EQ(extract("titel.JPG"), bytes_of("picture"));
}

TEST_F(ArchiveTest, FatalSetupErrorsShowTheirMessage) {
    // This call ends in a child process, so the parent still has no root for the next check, which
    // depends on that.
    EXPECT_EXIT(archive_set_root("NoSuchDir"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("root-verzeichniss ist ungültig!"));
    EXPECT_EXIT(archive_open("title.zeb"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("kein root-verzeichniss angegeben!"));
    // From here the root is valid, and the remaining error is that neither "title.zeb" nor "title"
    // exists in it.
    archive_set_root("Data");
    EXPECT_EXIT(archive_open("title.zeb"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("Archiv <title.zeb> und Verzeichniss <title> nicht gefunden!"));
}

TEST_F(ArchiveTest, WrongMagicIsAnUnknownFormat) {
    make_archive("good.zeb", false, {{"a", bytes_of("a")}});
    const auto good = read("Data/good.zeb");
    // Skips the magic and its terminator, so that each bad file differs from the good one in its
    // first text alone.
    const auto rest = std::vector<u8>(good.begin() + 13, good.end());
    // One character too many, wrong case, one character too few, and no text at all.
    for (const char* magic : {"ZEB_KD531946 ", "zeb_kd531946", "ZEB_KD53194", ""}) {
        SCOPED_TRACE(magic);
        auto file = bytes_of(std::string(magic));
        file.push_back(0);
        file.insert(file.end(), rest.begin(), rest.end());
        write("Data/bad.zeb", file);
        archive_set_root("Data");
        EXPECT_EXIT(archive_open("bad.zeb"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                    zeb_warning("unbekanntes Format <bad.zeb>!"));
    }
    // A file of zero bytes counts as an unknown format, not as a damaged directory.
    write("Data/empty.zeb", {});
    EXPECT_EXIT(archive_open("empty.zeb"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("unbekanntes Format <empty.zeb>!"));
}

// A directory that does not fit its file: cut anywhere after the magic, counts beyond the
// records present, names without an end, stored bytes beyond the end of the file.
TEST_F(ArchiveTest, DamagedDirectoryIsFatalWithoutReadingOutsideTheFile) {
    for (bool packed : {false, true}) {
        make_archive("good.zeb", packed,
                     {{"first.txt", sample_bytes(50)}, {"second.txt", sample_bytes(80)}});
        const auto good = read("Data/good.zeb");
        std::vector<std::pair<std::string, std::vector<u8>>> cases;
        // Everything up to the first member's data is header or directory.
        const u32 dataStart = [&] {
            archive_set_root("Data");
            archive_open("good.zeb");
            return archiveEntries[0].offset;
        }();
        // Cutting starts at 13 so that the magic stays whole; a shorter file would test the format
        // check instead. Steps of 3 let the cuts fall inside fields as well as between them.
        for (u32 cut = 13; cut < dataStart; cut += 3) {
            cases.emplace_back("cut at " + std::to_string(cut),
                               std::vector<u8>(good.begin(), good.begin() + cut));
        }
        auto many = good;
        // FF 7F is 32767 with the low byte first, far more than the two records present.
        many[13] = 0xFF;
        many[14] = 0x7F;
        cases.emplace_back("count 32767", many);
        auto noEnd = std::vector<u8>(good.begin(), good.begin() + 30);
        // The file is now 35 bytes long and ends in x, so the text at its end has no terminator
        // before the file stops.
        noEnd.insert(noEnd.end(), 5, u8{'x'});
        cases.emplace_back("name without terminator", noEnd);
        auto beyond = good;
        beyond.resize(beyond.size() - 1); // the last member loses its last byte
        cases.emplace_back("member beyond the end", beyond);
        for (const auto& [name, bytes] : cases) {
            SCOPED_TRACE(name + (packed ? " packed" : " plain"));
            write("Data/bad.zeb", bytes);
            ArchiveDirectory directory;
            // The reader returns a result instead of ending the process, so the many cases need no
            // child process each.
            EXPECT_EQ(archive_read_directory(path("Data/bad.zeb").string(), directory),
                      ArchiveReadResult::Damaged);
            // Records read before the damage was met must not be left in the result.
            EXPECT_TRUE(directory.entries.empty());
        }
        // One damaged file is enough to show that archive_open turns this result into the fatal
        // message.
        write("Data/bad.zeb", many);
        EXPECT_EXIT(archive_open("bad.zeb"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                    zeb_warning("Fehler beim entpacken von <bad.zeb>!"));
    }
}

TEST_F(ArchiveTest, PackedMemberThatCannotBeUnpackedIsFatal) {
    make_archive("p.zeb", true, {{"a.txt", std::vector<u8>(3000, 'a')}});
    auto file = read("Data/p.zeb");
    archive_set_root("Data");
    archive_open("p.zeb");
    const ArchiveEntry entry = archiveEntries[0];
    // The archive is changed after it was opened, so the directory in memory stays good and the
    // failure comes from unpacking. The entry's offset locates the stored block in the file.
    file[entry.offset + 8] = 'X'; // the block's signature
    write("Data/p.zeb", file);
    EXPECT_EXIT({ archive_extract("a.txt"); }, ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("Fehler beim entpacken von <a.txt>!"));
}

TEST_F(ArchiveTest, MemberCutOffAfterOpeningIsFatalOnExtraction) {
    make_archive("p.zeb", false, {{"a.txt", sample_bytes(300)}});
    archive_set_root("Data");
    archive_open("p.zeb");
    auto file = read("Data/p.zeb");
    // Cut before opening, the file would already fail as a damaged directory. Cut now, its entry
    // still promises 300 bytes, of which 290 are left.
    file.resize(file.size() - 10);
    write("Data/p.zeb", file);
    EXPECT_EXIT(archive_extract("a.txt"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                zeb_warning("Fehler beim entpacken von <a.txt>!"));
}

} // namespace
} // namespace brisko

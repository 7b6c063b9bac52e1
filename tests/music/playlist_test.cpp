// The playlist and "brisko.plc": the reading rules, the limits, saving and reading back, the
// songs that are gone, and the selected and playing marks through adds, sorts and removals.

#include "music/player.h"
#include "music/playlist.h"
#include "music_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace brisko {
namespace {

using PlaylistTest = test::MusicFixture;

// Takes the length from the string, so embedded NULs and bytes above 0x7F reach the parser as they
// are; a plain C string would end at the first NUL.
std::vector<PlaylistEntry> parse(const std::string& text) {
    return playlist_parse(reinterpret_cast<const u8*>(text.data()), text.size());
}

// Copies the paths out of the global playlist in order, so one comparison checks the contents, the
// order and the place of the title tune at index 0.
std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const Song& song : playlist) {
        out.push_back(song.path);
    }
    return out;
}

TEST(PlaylistParse, FollowsTheLineRules) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<int, std::string>> expected; // active, path
    };
    // In the NUL case the length 25 is 9 + 9 + 7 bytes, given because a string built from the bare
    // literal would stop at the NUL. The literal is split after \0, as "\01" would be read as one
    // octal escape. For the limit, "1,/" plus 4093 letters makes 4096 bytes without the line end
    // and is kept; 5003 bytes are dropped, yet the line after them is still read.
    const Case cases[] = {
        {"header, blanks around, empty line",
         "#Brisko - Playlist\r\n  1,/m/a.mod  \r\n\r\n",
         {{1, "/m/a.mod"}}},
        {"inactive, letter, other digit",
         "0,/d/x.ogg\r\nx,/d/y.xm\r\n7,/d/z.it\r\n",
         {{0, "/d/x.ogg"}, {0, "/d/y.xm"}, {1, "/d/z.it"}}},
        {"the second character is not looked at", "1;/a.mod\n", {{1, "/a.mod"}}},
        {"comments and one or two characters", "# note\n1\n1,\n12\n1,/b\n", {{1, "/b"}}},
        {"CR swallows the next byte", "1,/a.mod\rX1,/b.mod\n", {{1, "/a.mod"}, {1, "/b.mod"}}},
        {"LF alone and NUL end lines",
         std::string("1,/a.mod\n0,/b.s3m\0"
                     "1,/c.xm",
                     25),
         {{1, "/a.mod"}, {0, "/b.s3m"}, {1, "/c.xm"}}},
        {"cut short without a line end", "#Brisko - Playlist\r\n1,/half", {{1, "/half"}}},
        {"bytes kept as they are", "1,/caf\xe9/\xff.mod\r\n", {{1, "/caf\xe9/\xff.mod"}}},
        {"a line over 4096 bytes is dropped whole",
         std::string("1,/").append(5000, 'a').append("\r\n1,/short.it\r\n"),
         {{1, "/short.it"}}},
        {"exactly 4096 bytes is kept",
         std::string("1,/").append(4093, 'b').append("\n"),
         {{1, std::string("/").append(4093, 'b')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlaylistEntry> entries = parse(c.text);
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(entries.size(), c.expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].active, c.expected[i].first);
            EXPECT_EQ(entries[i].path, c.expected[i].second);
        }
    }
}

TEST(PlaylistParse, StopsAtTheSongLimit) {
    std::string text;
    // A hundred valid lines more than the limit: the surplus is dropped and the songs before it
    // stay, so a long file still gives a full list.
    for (int i = 0; i < PLAYLIST_MAX_SONGS + 100; ++i) {
        text += "1,/s" + std::to_string(i) + ".mod\n";
    }
    EXPECT_EQ(parse(text).size(), static_cast<std::size_t>(PLAYLIST_MAX_SONGS));
}

TEST(SongKind, ModulesByExtensionInAnyCase) {
    // Only the end of the last path component counts: "/a.mod/readme" is no module although its
    // directory ends in ".mod".
    const std::pair<const char*, bool> cases[] = {
        {"/a/b.MOD", true},   {"/a/b.s3m", true},       {"/a/b.Xm", true},
        {"/a/b.it", true},    {"/a/b.mid", true},       {"/a/b.ogg", false},
        {"/a/b.flac", false}, {"/a.mod/readme", false}, {"/a/noext", false},
    };
    for (const auto& [path, module] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(song_is_module(path), module);
    }
    // The directory, the extension and the quotes all go. In the two checks below, the dot belongs
    // to the directory "dir.v2", so the name stays whole and the extension is empty.
    EXPECT_EQ(song_file_name("/music/\"quoted\".mod"), "quoted");
    EXPECT_EQ(song_file_name("/music/dir.v2/song"), "song");
    EXPECT_EQ(song_extension("/music/dir.v2/song"), "");
}

TEST_F(PlaylistTest, SavedFileReadsBackWithoutTheTitleTune) {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_add("/m/b.xm", "", 0, 1);
    playlist_add("/m/a b.ogg", "", 0, 0);
    playlist_save();
    // Compared byte for byte: CRLF line ends, the blank inside the path kept, and the last
    // argument of playlist_add written as the leading digit, 1 for b.xm and 0 for the ogg.
    EXPECT_EQ(read_text(PLAYLIST_FILE), "#Brisko - Playlist\r\n1,/m/b.xm\r\n0,/m/a b.ogg\r\n");

    playlist_reset();
    // The file does not hold the title tune, so it is added again before loading. The loaded songs
    // go behind it, at indexes 1 and 2. Their title and isStream are not in the file either and
    // come from the path: .xm gives 0, .ogg gives 1.
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_load();
    ASSERT_EQ(playlist.size(), 3u);
    EXPECT_EQ(paths(), (std::vector<std::string>{TITLE_TUNE, "/m/b.xm", "/m/a b.ogg"}));
    EXPECT_EQ(playlist[1].active, 1);
    EXPECT_EQ(playlist[1].isStream, 0);
    EXPECT_EQ(playlist[1].title, "b.xm");
    EXPECT_EQ(playlist[2].active, 0);
    EXPECT_EQ(playlist[2].isStream, 1);
}

TEST_F(PlaylistTest, MissingFileIsCreatedWithTheHeaderOnly) {
    playlist_load();
    EXPECT_EQ(read_text(PLAYLIST_FILE), "#Brisko - Playlist\r\n");
    EXPECT_TRUE(playlist.empty());
}

TEST_F(PlaylistTest, InitKeepsOnlySongsThatAreReadableRegularFiles) {
    const std::string kept = write("music/b.mod", {1});
    const std::string other = write("music/a.xm", {1});
    const std::string link = path("music/link.it");
    ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
    const std::string fifo = path("music/pipe.ogg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // opening it would hang the start
    const std::string directory = path("music");
    // Six entries, of which three survive. The missing file, the pipe and the directory are
    // dropped; the symbolic link stays under its own path, since it leads to a regular file.
    write_text(PLAYLIST_FILE, "#Brisko - Playlist\r\n1," + kept + "\r\n1," + path("gone.mod") +
                                  "\r\n1," + fifo + "\r\n0," + directory + "\r\n1," + link +
                                  "\r\n1," + other + "\r\n");
    playlist_init();
    // The file lists b.mod, link.it, a.xm; after the start they stand sorted by name behind the
    // title tune.
    EXPECT_EQ(paths(), (std::vector<std::string>{TITLE_TUNE, other, kept, link}));
    EXPECT_EQ(playlist[0].fromArchive, 1);
    EXPECT_EQ(playlist[0].active, 0);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(playlist[0].title.rfind("Title (", 0), 0u);
    EXPECT_EQ(playlist[0].title.back(), ')');
    EXPECT_EQ(musicState.selected_song, -1);
    EXPECT_EQ(musicState.playing_song, -1);
}

TEST_F(PlaylistTest, AddingBeforeThePlayingSongKeepsTheMarkOnItThroughTheSort) {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_add("/m/a.mod", "", 0, 1);
    playlist_add("/m/c.mod", "", 0, 1);
    // At this point the list is title 0, a.mod 1, c.mod 2, so c.mod is playing and a.mod is
    // selected.
    musicState.playing_song = 2;
    musicState.selected_song = 1;
    playlist_add("/m/b.mod", "", 0, 1);
    // Looks the song up through the mark, which holds wherever the new song was put. After the
    // sort the place is certain: title, a, b, c, so c.mod must be at 3.
    EXPECT_EQ(playlist[static_cast<std::size_t>(musicState.playing_song)].path, "/m/c.mod");
    playlist_sort();
    EXPECT_EQ(musicState.playing_song, 3);
    EXPECT_EQ(playlist[3].path, "/m/c.mod");
    EXPECT_EQ(playlist[static_cast<std::size_t>(musicState.selected_song)].path, "/m/a.mod");
}

TEST_F(PlaylistTest, SortIsStableAndTheMarksFollowSongsOfTheSameName) {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_add("/x/song.mod", "", 0, 1);
    playlist_add("/y/Song.mod", "", 0, 1);
    playlist_add("/z/SONG.MOD", "", 0, 1);
    playlist_add("/a/zz.xm", "", 0, 1);
    playlist_add("/b/aa.xm", "", 0, 1);
    musicState.playing_song = 2;  // /y/Song.mod
    musicState.selected_song = 5; // /b/aa.xm
    playlist_sort();
    // The order goes by file name without regard to case, not by directory: /a/zz.xm comes last.
    // The three equal names keep the order in which they were added, so /y/Song.mod moves from 2
    // to 3; a mark found again by name alone could land on /x/song.mod.
    EXPECT_EQ(paths(), (std::vector<std::string>{TITLE_TUNE, "/b/aa.xm", "/x/song.mod",
                                                 "/y/Song.mod", "/z/SONG.MOD", "/a/zz.xm"}));
    EXPECT_EQ(playlist[static_cast<std::size_t>(musicState.playing_song)].path, "/y/Song.mod");
    EXPECT_EQ(musicState.selected_song, 1);
    // Sorting a sorted list must change nothing, neither among the equal names nor in the marks.
    playlist_sort();
    EXPECT_EQ(playlist[static_cast<std::size_t>(musicState.playing_song)].path, "/y/Song.mod");
}

TEST_F(PlaylistTest, RemovingAPathIsByteExactAndMovesTheMarks) {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_add("/m/A.MOD", "", 0, 1);
    playlist_add("/m/a.mod", "", 0, 1);
    playlist_add("/m/b.mod", "", 0, 1);
    playlist_add("/m/a.mod", "", 0, 0);
    playlist_add("/m/c.mod", "", 0, 1);
    musicState.selected_song = 3; // b
    musicState.playing_song = 2;  // a.mod, removed
    // Both entries of this path go, at indexes 2 and 4, while A.MOD stays. The result is the
    // number of entries left, 4 of 6. One removed entry stood before b.mod, so its mark drops from
    // 3 to 2; the mark on a removed song becomes -1.
    EXPECT_EQ(playlist_remove_path("/m/a.mod"), 4);
    EXPECT_EQ(paths(), (std::vector<std::string>{TITLE_TUNE, "/m/A.MOD", "/m/b.mod", "/m/c.mod"}));
    EXPECT_EQ(musicState.selected_song, 2);
    EXPECT_EQ(musicState.playing_song, -1);
    EXPECT_EQ(playlist_remove_path(TITLE_TUNE), 4); // never the title tune
}

TEST_F(PlaylistTest, RefusesTheTitleTuneAndPathsTheFileCannotHold) {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_add("/m/a.mod", "", 0, 1);
    EXPECT_FALSE(playlist_delete(0));
    EXPECT_FALSE(playlist_delete(-1));
    // The list has two entries, so 2 is the first index past the end.
    EXPECT_FALSE(playlist_delete(2));
    // A refused add returns the unchanged count, here 2. A CR or LF in the path would split the
    // entry when the file is read back, and an empty path would leave "1,", which the reader skips
    // as too short.
    EXPECT_EQ(playlist_add("/m/line\nbreak.mod", "", 0, 1), 2);
    EXPECT_EQ(playlist_add("/m/cr\r.mod", "", 0, 1), 2);
    EXPECT_EQ(playlist_add("", "", 0, 1), 2);
    EXPECT_TRUE(playlist_delete(1));
    EXPECT_EQ(playlist.size(), 1u);
}

TEST_F(PlaylistTest, HoldsNoMoreThanTheSongLimit) {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    // Starts at 1 because the title tune already takes one place. The same path is added again and
    // again: duplicates are allowed and count towards the limit.
    for (int i = 1; i < PLAYLIST_MAX_SONGS; ++i) {
        playlist_add("/m/s.mod", "", 0, 1);
    }
    EXPECT_EQ(playlist_add("/m/one_more.mod", "", 0, 1), PLAYLIST_MAX_SONGS);
}

} // namespace
} // namespace brisko

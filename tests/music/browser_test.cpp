// The file browser on a directory tree of its own: the roots, the listing's order and
// filter, the marks, clicks and double clicks, and the way out of directories that cannot be
// listed.

#include "music/browser.h"
#include "music/player.h"
#include "music/playlist.h"
#include "music_fixture.h"
#include "state/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace brisko {
namespace {

namespace fs = std::filesystem;

// Runs the browser inside the fixture's own directory: HOME points to a "home" directory there, so
// the home drive and whatever is listed below it hold just what a test has written.
class BrowserTest : public test::MusicFixture {
protected:
    void SetUp() override {
        MusicFixture::SetUp();
        const char* home = std::getenv("HOME");
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null. The text is copied because setenv may change what the pointer refers to.
        savedHome = home != nullptr ? home : "";
        fs::create_directories(dir / "home");
        ::setenv("HOME", (dir / "home").c_str(), 1);
        // The title tune takes position 0, so the first song a test adds has position 1.
        playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    }
    void TearDown() override {
        ::setenv("HOME", savedHome.c_str(), 1);
        // Comes last because it deletes the directory HOME pointed to until the line above.
        MusicFixture::TearDown();
    }

    // The names in list order, so that one comparison checks both the sorting and what was left
    // out.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const BrowserEntry& e : browserList) {
            out.push_back(e.name);
        }
        return out;
    }
    // Gives -1 for a name that is not listed. Callers that turn the result into a size_t index
    // must be sure of the name, as -1 would become a huge index.
    int row_of(const std::string& name) const {
        for (std::size_t i = 0; i < browserList.size(); ++i) {
            if (browserList[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Opens the browser on a directory below the home root.
    void open_home(const std::string& below) {
        settings.driveIndex = 0;
        // The text is appended as it is, so below must start with a slash, as "/m" does. Both
        // settings are written before drive_list_build, which assigns the location to a drive from
        // them.
        settings.browserLocation = (dir / "home").string() + below;
        drive_list_build();
        browser_refresh();
    }

    std::string savedHome;
};

TEST_F(BrowserTest, ListsDotsDirectoriesThenMusicFilesEachByName) {
    write("home/m/B.MOD", {1});
    write("home/m/a.xm", {1});
    write("home/m/readme.txt", {1});
    write("home/m/song.flac", {1});
    fs::create_directories(dir / "home/m/Zeta");
    fs::create_directories(dir / "home/m/alpha");
    // Two dot entries, two directories and three music files make 7; readme.txt is not counted.
    EXPECT_EQ(browser_read((dir / "home/m").string()), 7);
    // The order ignores letter case: in plain byte order "Zeta" would come before "alpha" and
    // "B.MOD" before "a.xm".
    EXPECT_EQ(names(),
              (std::vector<std::string>{".", "..", "alpha", "Zeta", "a.xm", "B.MOD", "song.flac"}));
    EXPECT_EQ(browserList[2].kind, BrowserKind::Directory);
    EXPECT_EQ(browserList[4].kind, BrowserKind::File);
}

TEST_F(BrowserTest, ListsOnlyRegularFilesAndLinksToThemWithSafeNames) {
    const fs::path m = dir / "home/m";
    write("home/m/plain.it", {1});
    fs::create_symlink(m / "plain.it", m / "link.it");
    fs::create_symlink(m / "missing.it", m / "dangling.it");
    // The pipe has a music extension, so only its file type can keep it out. The ASSERT makes sure
    // it exists, since its absence from the list would otherwise prove nothing.
    ASSERT_EQ(::mkfifo((m / "pipe.ogg").c_str(), 0600), 0);
    write("home/m/line\nbreak.mod", {1});
    write("home/m/cr\r.mod", {1});
    write("home/m/caf\xe9.s3m", {1}); // Latin-1, not UTF-8
    fs::create_directories(m / "sub\ndir");
    browser_read(m.string());
    // Names with a line feed or carriage return are left out, for directories too, while a byte
    // that is not valid UTF-8 does no harm and comes back unchanged.
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "caf\xe9.s3m", "link.it", "plain.it"}));
}

TEST_F(BrowserTest, MarksFilesWhosePathIsInThePlaylistExactly) {
    write("home/m/a.mod", {1});
    write("home/m/b.mod", {1});
    write("home/m/C.mod", {1});
    playlist_add((dir / "home/m/a.mod").string(), "", 0, 1);
    // The file on disk is C.mod. On a file system that tells cases apart these are two files, so
    // the entry must not mark it.
    playlist_add((dir / "home/m/c.mod").string(), "", 0, 1); // another letter case
    browser_read((dir / "home/m").string());
    EXPECT_EQ(browserList[static_cast<std::size_t>(row_of("a.mod"))].marked, 1);
    EXPECT_EQ(browserList[static_cast<std::size_t>(row_of("b.mod"))].marked, 0);
    EXPECT_EQ(browserList[static_cast<std::size_t>(row_of("C.mod"))].marked, 0);
}

TEST_F(BrowserTest, ClicksAddAndRemoveDoubleClicksMove) {
    write("home/m/sub/a.mod", {1});
    open_home("/m");
    EXPECT_EQ(browser_directory(), (dir / "home/m").string());
    EXPECT_EQ(browser_click(row_of(".")), -1);
    ASSERT_TRUE(browser_enter(row_of("sub")));
    EXPECT_EQ(settings.browserLocation, (dir / "home/m/sub").string());
    browser_refresh();
    const int row = row_of("a.mod");
    // The result matches the playlist's length after the click: title tune and new song make 2,
    // and the second click, which removes the song, leaves 1.
    EXPECT_EQ(browser_click(row), 2);
    EXPECT_EQ(playlist[1].path, (dir / "home/m/sub/a.mod").string());
    EXPECT_EQ(playlist[1].active, 1);
    EXPECT_EQ(browserList[static_cast<std::size_t>(row)].marked, 1);
    // Set by hand without loading anything: removing the song at this position must also clear the
    // playing position.
    musicState.playing_song = 1;
    EXPECT_EQ(browser_click(row), 1);
    EXPECT_EQ(musicState.playing_song, -1);
    // Only directories can be entered; on a file the call refuses.
    EXPECT_FALSE(browser_enter(row));

    ASSERT_TRUE(browser_enter(row_of("..")));
    EXPECT_EQ(browser_directory(), (dir / "home/m").string());
    browser_refresh();
    // The "." entry does not stay where it is but leads to the top of the drive, here from home/m
    // to home.
    ASSERT_TRUE(browser_enter(row_of(".")));
    EXPECT_EQ(browser_directory(), (dir / "home").string());
    browser_refresh();
    // At the top of the drive ".." still reports success, but the location stays the same.
    ASSERT_TRUE(browser_enter(row_of("..")));
    EXPECT_EQ(browser_directory(), (dir / "home").string()); // not above the root
}

TEST_F(BrowserTest, SelectAllAndDeselectAllSortThePlaylist) {
    write("home/m/c.mod", {1});
    write("home/m/a.mod", {1});
    write("home/m/b.ogg", {1});
    open_home("/m");
    // One of the three files is in the playlist beforehand and inactive, to show that selecting
    // all neither adds it twice nor switches it on.
    playlist_add((dir / "home/m/a.mod").string(), "", 0, 0);
    browser_read(browser_directory());
    // Title tune plus three files make 4. The songs after position 0 end up sorted by path, a, b,
    // c, although c.mod was written first.
    EXPECT_EQ(playlist_apply_browser(1, browser_directory()), 4);
    EXPECT_EQ(playlist[1].path, (dir / "home/m/a.mod").string());
    EXPECT_EQ(playlist[1].active, 0); // the song that was there keeps its flag
    EXPECT_EQ(playlist[3].path, (dir / "home/m/c.mod").string());
    // Action 2 takes the directory's songs out again; the title tune alone remains.
    EXPECT_EQ(playlist_apply_browser(2, browser_directory()), 1);
    for (const BrowserEntry& e : browserList) {
        EXPECT_EQ(e.marked, 0);
    }
}

TEST_F(BrowserTest, ADirectoryThatCannotBeListedGivesWayToItsParent) {
    write("home/m/deep/x.mod", {1});
    // The last two parts of this path do not exist, so the climb passes two levels before it
    // reaches home/m/deep.
    open_home("/m/deep/gone/further");
    // At start-up already the location climbs to what exists.
    EXPECT_EQ(browser_directory(), (dir / "home/m/deep").string());
    EXPECT_EQ(settings.browserLocation, (dir / "home/m/deep").string());
    EXPECT_NE(row_of("x.mod"), -1);

    fs::remove_all(dir / "home/m");
    // Moves to the top of the home drive, which still exists after the removal.
    browser_enter(row_of("."));
    browser_refresh();
    ASSERT_TRUE(browser_enter(row_of(".."))); // still at the root
    // Puts the drive back on a deleted directory by hand. Clearing browserListed marks the list as
    // not read; the refresh climbs past both lost levels to home and sets it to 1 again.
    driveList[0].location = "/m/deep";
    browserListed = 0;
    browser_refresh();
    EXPECT_EQ(browser_directory(), (dir / "home").string());
    EXPECT_EQ(browserListed, 1);
}

TEST_F(BrowserTest, RootsAreHomeThenRootThenDeviceMounts) {
    drive_list_build();
    // Mounted devices of the machine may follow, so only the two fixed roots are certain. ASSERT
    // guards the indexing below.
    ASSERT_GE(driveList.size(), 2u);
    EXPECT_EQ(driveList[0].name, (dir / "home").string());
    EXPECT_EQ(driveList[0].label, "Home");
    EXPECT_EQ(driveList[1].name, "/");
    EXPECT_EQ(driveList[1].label, "Root");
    EXPECT_EQ(browser_drive_caption(1), "Root (/)");
}

TEST_F(BrowserTest, TheLocationStaysWithTheDriveItLiesOn) {
    fs::create_directories(dir / "home/music");
    fs::create_directories(dir / "elsewhere");
    // Remembered on Root, with the home drive current: Root becomes current again.
    settings.driveIndex = 0;
    settings.browserLocation = (dir / "elsewhere").string();
    drive_list_build();
    EXPECT_EQ(settings.driveIndex, 1);
    // A drive's location is kept relative to its root, and empty means the root itself. Home gets
    // none because the remembered directory lies outside it.
    EXPECT_EQ(driveList[0].location, "");
    EXPECT_EQ(browser_directory(), (dir / "elsewhere").string());

    // A drive index past the end: the last drive serves, and keeps no location not on it.
    settings.driveIndex = 200;
    settings.browserLocation = (dir / "home/music").string();
    drive_list_build();
    const int last = static_cast<int>(driveList.size()) - 1;
    EXPECT_EQ(browser_current_drive(), last);

    // Switching drives gives each its own location; the settings follow the current one.
    settings.driveIndex = 0;
    drive_list_build();
    // The settings still hold home/music from the step above; with the home prefix cut off,
    // "/music" is left.
    EXPECT_EQ(driveList[0].location, "/music");
    browser_select_drive(1);
    // Root is at its top directory here, and the settings get "/" for it, not an empty path.
    EXPECT_EQ(settings.browserLocation, "/");
    browser_select_drive(0);
    EXPECT_EQ(settings.browserLocation, (dir / "home/music").string());
}

// Works on a given text in the layout of the mount table (device, mount point, type, options, two
// numbers), so the machine's own mounts play no part.
TEST(DriveMounts, TakesDeviceFileSystemsAndLeavesTheRestOut) {
    const std::string table = "sysfs /sys sysfs rw 0 0\n"
                              "proc /proc proc rw 0 0\n"
                              "/dev/sda2 / ext4 rw 0 0\n"
                              "/dev/sda1 /boot/efi vfat rw 0 0\n"
                              "tmpfs /run tmpfs rw 0 0\n"
                              "/dev/sdb1 /run/media/anna/STICK vfat rw 0 0\n"
                              "/dev/sdc1 /run/user/1000/x ext4 rw 0 0\n"
                              "/dev/sda3 /home ext4 rw 0 0\n"
                              "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                              "overlay /var/lib/docker/x overlay rw 0 0\n"
                              "/dev/sdd1 /mnt/My\\040Music ext4 rw 0 0\n"
                              "/dev/sdd1 /mnt/My\\040Music ext4 rw 0 0\n"
                              "/dev/sde1 /media/cd iso9660 ro 0 0\n"
                              "/dev/sdf1 /dev/shm/x ext4 rw 0 0\n"
                              "broken line\n";
    const std::vector<DriveEntry> drives = drive_mounts_parse(table);
    std::vector<std::pair<std::string, std::string>> got;
    for (const DriveEntry& d : drives) {
        got.emplace_back(d.name, d.label);
    }
    // The table's order is kept and the label is the last part of the mount point. The \040 escape
    // becomes a space, and the mount listed twice appears once. A /dev device is not enough: "/",
    // /boot/efi, /run/user, /dev/shm and the squashfs image stay out, and so does the line with
    // too few fields.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"/run/media/anna/STICK", "STICK"},
                       {"/home", "home"},
                       {"/mnt/My Music", "My Music"},
                       {"/media/cd", "cd"},
                   }));
}

TEST(BrowserMusicFiles, ByExtensionInAnyCase) {
    for (const char* name :
         {"a.wav", "a.OGG", "a.mp3", "a.Flac", "a.mid", "a.mod", "a.XM", "a.it", "a.s3m"}) {
        EXPECT_TRUE(browser_is_music_file(name)) << name;
    }
    // Only the text after the last dot counts, and it must match as a whole: "mod" has no dot,
    // "a.mod.bak" ends in bak, and ".it." has nothing after its last dot.
    for (const char* name : {"a.txt", "mod", "a.mod.bak", "a.midi", ".it."}) {
        EXPECT_FALSE(browser_is_music_file(name)) << name;
    }
    // The root already ends in a slash, so joining must not add a second one.
    EXPECT_EQ(browser_join("/", "x.mod"), "/x.mod");
    EXPECT_EQ(browser_join("/home/a", "x.mod"), "/home/a/x.mod");
}

} // namespace
} // namespace brisko

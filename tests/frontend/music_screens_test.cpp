// The music player's screens in the real menu loop, headless, with the music library on the
// headless device: the buttons and the song list, the mode buttons, the list and position
// bars, the playlist editor walking a directory tree of the test's own, and the player
// without music.
#include "common/cli.h"
#include "frontend/config.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/music_screens.h"
#include "frontend/widgets.h"
#include "menushot/menu_driver.h"
#include "music/browser.h"
#include "music/player.h"
#include "music/playlist.h"
#include "platform/headless/headless.h"
#include "platform/music_library.h"
#include "platform/system.h"
#include "state/settings.h"
#include "state/system_state.h"
#include "support/music_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace brisko {
namespace {

namespace fs = std::filesystem;
using tools::menu_driver_click_at;
using tools::menu_driver_click_item;
using tools::menu_driver_frames;

constexpr u64 FRAME_US = 16667;   // the clock of a 60 Hz frame, so double clicks are timed
constexpr int CLICK_GAP = 30;     // frames between two clicks that must stay single
constexpr int BUTTON_RIGHT = 2;   // the menu driver's right button
constexpr int PLAYLIST_ROWS = 15; // scroll bar 0 at 640 x 480
constexpr int KEY_F4 = 0x3E;

class MusicScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(tools::program_dir()) / "Data" / "title.zeb")) {
            GTEST_SKIP() << "no game data beside the test; build the content target";
        }
        base_ = tools::scratch_dir_with_data(tools::program_dir());
        for (const char* written : {CONFIG_FILE, PLAYLIST_FILE}) {
            fs::remove(fs::path(base_) / written);
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tree_ = fs::temp_directory_path() /
                ("brisko_music_screens_" + std::to_string(process_id()) + "_" + info->name());
        fs::remove_all(tree_);
        fs::create_directories(tree_);
        // The browser's first drive is the home directory: here the test's own tree.
        const char* home = std::getenv("HOME");
        savedHome_ = home != nullptr ? home : "";
        home_ = tree_ / "home";
        fs::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        if (started_) {
            tools::menu_driver_stop();
        }
        if (!tree_.empty()) {
            setenv("HOME", savedHome_.c_str(), 1);
            fs::remove_all(tree_);
        }
    }

    void start(bool music = true) {
        tools::menu_driver_start(640, 480, base_, music);
        started_ = true;
        headless_set_present_step_us(FRAME_US);
    }
    // A playlist file of these songs, read by the start.
    void playlist_file(const std::vector<std::string>& paths) const {
        std::string text = std::string(PLAYLIST_HEADER) + "\r\n";
        for (const std::string& p : paths) {
            text += "1," + p + "\r\n";
        }
        ASSERT_TRUE(test::write_bytes((fs::path(base_) / PLAYLIST_FILE).string(),
                                      std::vector<u8>(text.begin(), text.end())));
    }
    std::string tone(const std::string& name, f64 seconds, f64 hertz = 440.0) const {
        const std::string path = (tree_ / name).string();
        EXPECT_TRUE(test::write_bytes(path, test::wav_tone(hertz, seconds, 44100)));
        return path;
    }
    static void settle() {
        for (int i = 0; i < 300 && menu_screen_appearance() < 64; ++i) {
            menu_driver_frames(1);
        }
        ASSERT_GE(menu_screen_appearance(), 64);
    }
    static void go_through(std::initializer_list<int> items) {
        for (int id : items) {
            ASSERT_TRUE(menu_driver_click_item(id)) << "item " << id;
            menu_driver_frames(CLICK_GAP);
        }
        for (int i = 0; i < 300 && menuState.targetScreen != menuState.currentScreen; ++i) {
            menu_driver_frames(1);
        }
        settle();
    }
    static void click_item(int id) {
        ASSERT_TRUE(menu_driver_click_item(id)) << "item " << id;
        menu_driver_frames(CLICK_GAP);
    }
    static void click(int x, int y, int button = 1) {
        menu_driver_click_at(x, y, button);
        menu_driver_frames(CLICK_GAP);
    }
    static void double_click(int x, int y) {
        menu_driver_click_at(x, y);
        menu_driver_click_at(x, y);
        menu_driver_frames(CLICK_GAP);
    }
    // Centres of the rows of the song list, the drive list and the listing.
    static std::pair<int, int> song_row(int r) {
        return {menu_scale(65.0f) + 40, menu_scale(100.0f) + 15 * r + 5};
    }
    static std::pair<int, int> drive_row(int r) {
        return {menu_scale(62.0f) + 20, menu_scale(126.0f) + 15 * r + 5};
    }
    static std::pair<int, int> listing_row(int r) {
        return {menu_scale(257.0f) + 40, menu_scale(126.0f) + 15 * r + 5};
    }
    static int listing_index(const std::string& name) {
        for (std::size_t i = 0; i < browserList.size(); ++i) {
            if (browserList[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    static std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const BrowserEntry& e : browserList) {
            names.push_back(e.name);
        }
        return names;
    }
    // Bright pixels (text) of the last frame inside a rectangle of design units.
    static int bright_pixels(int x1, int y1, int x2, int y2) {
        const std::vector<u32>& frame = headless_last_frame();
        const int w = headless_frame_width();
        int count = 0;
        for (int y = menu_scale(static_cast<f32>(y1)); y < menu_scale(static_cast<f32>(y2)); ++y) {
            for (int x = menu_scale(static_cast<f32>(x1)); x < menu_scale(static_cast<f32>(x2));
                 ++x) {
                const u32 p = frame[static_cast<std::size_t>(y * w + x)];
                const u32 sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                count += sum > 3 * 200 ? 1 : 0;
            }
        }
        return count;
    }

    std::string base_;
    fs::path tree_;
    fs::path home_;
    std::string savedHome_;
    bool started_ = false;
};

TEST_F(MusicScreens, ButtonsAndRowsDriveThePlayer) {
    const std::string a = tone("a.wav", 10.0);
    const std::string b = tone("b.wav", 10.0);
    const std::string shortSong = tone("c.wav", 0.5);
    playlist_file({b, shortSong, a});
    start();
    ASSERT_EQ(playlist.size(), 4u); // the title tune, then a, b, c by name
    menu_driver_frames(5);
    // The title tune plays outside the player, with no playing row.
    EXPECT_EQ(musicState.playState, 1);
    EXPECT_EQ(musicState.songPath, TITLE_TUNE);
    EXPECT_EQ(musicState.playing_song, -1);
    go_through({3, 7});
    ASSERT_EQ(menuState.currentScreen, 5);
    EXPECT_EQ(musicState.songPath, TITLE_TUNE);

    click(song_row(1).first, song_row(1).second);
    EXPECT_EQ(musicState.selected_song, 1);
    EXPECT_EQ(musicState.playing_song, -1);
    click_item(14); // Play
    EXPECT_EQ(musicState.playing_song, 1);
    EXPECT_EQ(musicState.songPath, a);
    click_item(19); // Next
    EXPECT_EQ(musicState.songPath, b);
    click_item(18); // Previous
    click_item(18);
    EXPECT_EQ(musicState.playing_song, 0);
    click_item(18); // wraps to the last
    EXPECT_EQ(musicState.playing_song, 3);
    click_item(16); // Stop
    EXPECT_EQ(musicState.playState, -1);
    EXPECT_EQ(musicState.playing_song, -1);
    click_item(16); // nothing left to stop
    EXPECT_EQ(musicState.playState, -1);

    // A double click plays the row; a right click takes it out of "All" and "Shuffle".
    double_click(song_row(2).first, song_row(2).second);
    EXPECT_EQ(musicState.playing_song, 2);
    EXPECT_EQ(musicState.selected_song, 2);
    EXPECT_EQ(musicState.songPath, b);
    click(song_row(2).first, song_row(2).second, BUTTON_RIGHT);
    EXPECT_EQ(playlist[2].active, 0);
    click(song_row(2).first, song_row(2).second, BUTTON_RIGHT);
    EXPECT_EQ(playlist[2].active, 1);

    // With repeat off the short song ends and nothing follows; Play starts it again.
    ASSERT_EQ(settings.repeatMode, 0);
    double_click(song_row(3).first, song_row(3).second);
    ASSERT_EQ(musicState.songPath, shortSong);
    menu_driver_frames(MUSIC_GUARD_FRAMES + 20);
    EXPECT_EQ(musicState.playState, -1);
    EXPECT_EQ(musicState.playing_song, 3);
    click_item(14);
    EXPECT_EQ(musicState.playState, 1);
    EXPECT_EQ(musicState.playing_song, 3);

    // Delete takes the selected song out, stopping it when it plays.
    click_item(22);
    EXPECT_EQ(playlist.size(), 3u);
    EXPECT_EQ(musicState.playing_song, -1);
    EXPECT_EQ(musicState.selected_song, 2);
    EXPECT_EQ(scrollBars[0].total, 3);
}

// Root mean square of the next `frames` of the headless device's left channel.
f64 loudness(int frames) {
    std::vector<i16> buffer(static_cast<std::size_t>(2 * frames));
    headless_audio_pull(buffer.data(), frames);
    f64 sum = 0.0;
    for (int i = 0; i < frames; ++i) {
        const f64 v = buffer[static_cast<std::size_t>(2 * i)] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / frames);
}

TEST_F(MusicScreens, F4StopsTheMusicAndTheFadeLowersIt) {
    const std::string song = tone("a.wav", 30.0);
    playlist_file({song});
    start();
    go_through({3, 7});
    double_click(song_row(1).first, song_row(1).second);
    ASSERT_EQ(musicState.songPath, song);
    menu_driver_frames(MUSIC_GUARD_FRAMES);
    EXPECT_GT(loudness(2048), 0.05);
    tools::menu_driver_key(KEY_F4);
    // With repeat off nothing follows once the guard frames are past.
    menu_driver_frames(5);
    EXPECT_FALSE(music_song_playing(musicState.handle));
    EXPECT_EQ(musicState.playState, -1);
    EXPECT_LT(loudness(2048), 1e-4);

    // Back on the main menu the title tune plays, and Exit fades it out with the picture.
    go_through({15, 9});
    ASSERT_EQ(menuState.currentScreen, 1);
    ASSERT_EQ(musicState.songPath, TITLE_TUNE);
    menu_driver_frames(60);
    const f64 before = loudness(8192);
    ASSERT_GT(before, 0.01);
    ASSERT_TRUE(menu_driver_click_item(4));
    while (systemState.fadeLevel < 230 && menu_driver_frames(1)) {
    }
    EXPECT_LT(loudness(8192), before * 0.3);
}

TEST_F(MusicScreens, ModeButtonsCycleAndShowTheirPictures) {
    start();
    go_through({3, 7});
    settings.repeatMode = 0;
    for (int expected : {1, 2, 3, 0}) {
        click_item(20);
        EXPECT_EQ(settings.repeatMode, expected);
        EXPECT_EQ(menuItems[20].picture,
                  menuAssets.repeatModes[static_cast<std::size_t>(expected)]);
    }
    const int first = settings.spectrumMode;
    for (int step = 1; step <= 4; ++step) {
        click_item(17);
        const auto expected = static_cast<std::size_t>((first + step) % 4);
        EXPECT_EQ(settings.spectrumMode, expected);
        EXPECT_EQ(menuItems[17].picture, menuAssets.spectrumModes[expected]);
        EXPECT_EQ(menuItems[24].picture, menuAssets.spectrumModes[expected]);
    }
    // The left arrows of the volume sliders turn the music and the sounds down.
    ASSERT_EQ(settings.musicVolume, 75);
    ASSERT_EQ(settings.soundVolume, 75);
    for (const int id : {1, 2}) {
        const ScrollBar& slider = scrollBars[static_cast<std::size_t>(id)];
        click(slider.x - slider.w / 2 + slider.h / 2, slider.y);
    }
    EXPECT_LT(settings.musicVolume, 75);
    EXPECT_GT(settings.musicVolume, 60);
    EXPECT_EQ(settings.musicVolume, static_cast<int>(scrollBars[1].percent));
    EXPECT_LT(settings.soundVolume, 75);
    EXPECT_EQ(settings.soundVolume, static_cast<int>(scrollBars[2].percent));
    const int musicVolume = settings.musicVolume;
    // The modes and volumes are kept by the settings file.
    click_item(20);
    click_item(15); // Quit to the options saves the settings
    settings_reset();
    ASSERT_EQ(config_load(), 1);
    EXPECT_EQ(settings.repeatMode, 1);
    EXPECT_EQ(settings.musicVolume, musicVolume);
}

TEST_F(MusicScreens, SongListScrollsOverOneAndManySongs) {
    start();
    go_through({3, 7});
    const auto [downX, downY] =
        std::pair{scrollBars[0].x, scrollBars[0].y + scrollBars[0].h / 2 - 8};
    // The title tune alone: the knob fills the bar and the list never moves.
    ASSERT_EQ(scrollBars[0].total, 1);
    for (int i = 0; i < 3; ++i) {
        click(downX, downY);
    }
    EXPECT_EQ(scrollBars[0].firstRow, 0);
    EXPECT_EQ(scrollBars[0].knobPos, 0);
    click(song_row(1).first, song_row(1).second); // below the only row
    EXPECT_EQ(musicState.selected_song, -1);
    click(song_row(0).first, song_row(0).second);
    EXPECT_EQ(musicState.selected_song, 0);

    // Forty songs: the arrow walks down to the last page, whose first row is the 25th.
    constexpr int SONGS = 40;
    for (int i = 0; i < SONGS - 1; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d.mod", i);
        playlist_add((tree_ / name).string(), "", 0, 1);
    }
    playlist_sort();
    menu_driver_frames(2);
    ASSERT_EQ(scrollBars[0].total, SONGS);
    for (int i = 0; i < 40; ++i) {
        menu_driver_click_at(downX, downY);
    }
    const int last = SONGS - PLAYLIST_ROWS - 1;
    EXPECT_EQ(scrollBars[0].firstRow, last);
    menu_driver_frames(CLICK_GAP);
    click(song_row(0).first, song_row(0).second);
    EXPECT_EQ(musicState.selected_song, last);
    click(song_row(PLAYLIST_ROWS).first, song_row(PLAYLIST_ROWS).second);
    EXPECT_EQ(musicState.selected_song, SONGS - 1);
    // Row 16 would be the 17th row of a list that shows 16: it is no row.
    click(song_row(PLAYLIST_ROWS + 1).first, song_row(PLAYLIST_ROWS + 1).second);
    EXPECT_EQ(musicState.selected_song, SONGS - 1);
}

TEST_F(MusicScreens, PositionBarSeeksAStreamAndStaysFullForAModule) {
    const std::string stream = tone("long.wav", 20.0);
    const std::string module = (tree_ / "tune.xm").string();
    ASSERT_TRUE(test::write_bytes(module, test::xm_file(200)));
    playlist_file({stream, module});
    start();
    go_through({3, 7});
    double_click(song_row(1).first, song_row(1).second);
    ASSERT_EQ(musicState.songPath, stream);
    menu_driver_frames(2);
    const ScrollBar& bar = scrollBars[5];
    EXPECT_EQ(bar.total, 5);
    EXPECT_EQ(bar.visible, 1);
    // The knob follows the song as it plays.
    menu_driver_frames(240);
    const i64 before = music_song_time_ms(musicState.handle);
    EXPECT_GT(before, 3000);
    EXPECT_LT(before, 6000);
    EXPECT_NEAR(bar.percent, static_cast<f32>(before) / 200.0f, 2.0f);
    // Drag the knob to the far right end: the stream jumps close to its end.
    const BarGeometry g = scrollbar_geometry(bar);
    const int knobStart = bar.x - bar.w / 2 + g.thickness + 2 + g.knob / 2;
    const int knobX = knobStart + bar.knobPos;
    headless_queue_event(headless_mouse_event(backend::EventKind::MouseMove, knobX, bar.y, 0));
    headless_queue_event(headless_mouse_event(backend::EventKind::MouseDown, knobX, bar.y, 1));
    menu_driver_frames(1);
    // Most of the way along: the stream is placed at about 85 % of its 20 seconds.
    const int targetX = knobStart + g.travel * 85 / 100;
    for (int x = knobX; x <= targetX; x += 5) {
        headless_queue_event(headless_mouse_event(backend::EventKind::MouseMove, x, bar.y, 0));
        menu_driver_frames(1);
    }
    headless_queue_event(headless_mouse_event(backend::EventKind::MouseUp, targetX, bar.y, 1));
    menu_driver_frames(3);
    EXPECT_GT(music_song_time_ms(musicState.handle), 14000);
    EXPECT_GT(bar.percent, 70.0f);
    EXPECT_EQ(musicState.playState, 1);

    double_click(song_row(2).first, song_row(2).second);
    ASSERT_EQ(musicState.songPath, module);
    menu_driver_frames(2);
    EXPECT_EQ(bar.total, 1);
    EXPECT_EQ(bar.visible, 1);
    EXPECT_EQ(bar.knobPos, 0);
}

TEST_F(MusicScreens, EditorWalksADirectoryTreeAndSavesThePlaylist) {
    fs::create_directories(home_ / "alpha");
    fs::create_directories(home_ / "Music" / "Mods");
    fs::create_directories(home_ / "Zeta");
    for (const char* name :
         {"Music/a.wav", "Music/readme.txt", "Music/Mods/B.MOD", "Music/Mods/c.xm"}) {
        ASSERT_TRUE(test::write_bytes((home_ / name).string(), test::wav_tone(440.0, 0.2, 8000)));
    }
    start();
    go_through({3, 7, 21});
    ASSERT_EQ(menuState.currentScreen, 7);
    ASSERT_GE(driveList.size(), 2u);
    EXPECT_EQ(driveList[0].name, home_.string());
    EXPECT_EQ(driveList[0].label, "Home");
    EXPECT_EQ(driveList[1].name, "/");
    EXPECT_EQ(listing(), (std::vector<std::string>{".", "..", "alpha", "Music", "Zeta"}));
    EXPECT_EQ(scrollBars[4].total, 5);

    // One click is no double click: the directory stays.
    int music = listing_index("Music");
    click(listing_row(music).first, listing_row(music).second);
    EXPECT_EQ(browser_directory(), home_.string());
    double_click(listing_row(music).first, listing_row(music).second);
    ASSERT_EQ(browser_directory(), (home_ / "Music").string());
    EXPECT_EQ(listing(), (std::vector<std::string>{".", "..", "Mods", "a.wav"}));

    // A click adds the file and marks it, another removes it, a third adds it again.
    const std::string a = (home_ / "Music" / "a.wav").string();
    const int row = listing_index("a.wav");
    click(listing_row(row).first, listing_row(row).second);
    EXPECT_TRUE(browser_in_playlist(a));
    EXPECT_EQ(browserList[static_cast<std::size_t>(row)].marked, 1);
    click(listing_row(row).first, listing_row(row).second);
    EXPECT_FALSE(browser_in_playlist(a));
    EXPECT_EQ(browserList[static_cast<std::size_t>(row)].marked, 0);
    click(listing_row(row).first, listing_row(row).second);
    ASSERT_TRUE(browser_in_playlist(a));

    // Into Mods, select all, out by "..", and the mark of a.wav is read afresh.
    const int mods = listing_index("Mods");
    double_click(listing_row(mods).first, listing_row(mods).second);
    ASSERT_EQ(browser_directory(), (home_ / "Music" / "Mods").string());
    EXPECT_EQ(listing(), (std::vector<std::string>{".", "..", "B.MOD", "c.xm"}));
    click_item(26);
    EXPECT_EQ(playlist.size(), 4u);
    EXPECT_EQ(scrollBars[0].total, 4);
    const int up = listing_index("..");
    double_click(listing_row(up).first, listing_row(up).second);
    menu_driver_frames(2);
    ASSERT_EQ(browser_directory(), (home_ / "Music").string());
    EXPECT_EQ(browserList[static_cast<std::size_t>(listing_index("a.wav"))].marked, 1);

    // The Root drive lists "/"; back on Home the location is still Music.
    click(drive_row(1).first, drive_row(1).second);
    menu_driver_frames(2);
    EXPECT_EQ(settings.driveIndex, 1);
    EXPECT_EQ(browser_directory(), "/");
    click(drive_row(0).first, drive_row(0).second);
    menu_driver_frames(2);
    EXPECT_EQ(browser_directory(), (home_ / "Music").string());

    // Save and return: the playlist file and the remembered location are written.
    go_through({28});
    EXPECT_EQ(menuState.currentScreen, 5);
    std::vector<u8> bytes;
    ASSERT_TRUE(file_read_all((fs::path(base_) / PLAYLIST_FILE).string().c_str(), bytes));
    const std::string expected = std::string(PLAYLIST_HEADER) + "\r\n1," + a + "\r\n1," +
                                 (home_ / "Music" / "Mods" / "B.MOD").string() + "\r\n1," +
                                 (home_ / "Music" / "Mods" / "c.xm").string() + "\r\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    settings_reset();
    ASSERT_EQ(config_load(), 1);
    EXPECT_EQ(settings.driveIndex, 0);
    EXPECT_EQ(settings.browserLocation, (home_ / "Music").string());
}

TEST_F(MusicScreens, UnreadableHomeListsNothingAndItsBarsHoldStill) {
    setenv("HOME", (tree_ / "gone").c_str(), 1);
    start();
    go_through({3, 7, 21});
    ASSERT_EQ(browser_directory(), (tree_ / "gone").string());
    EXPECT_TRUE(browserList.empty());
    EXPECT_EQ(scrollBars[4].total, 0);
    const ScrollBar& bar = scrollBars[4];
    for (const int y : {bar.y - bar.h / 2 + 8, bar.y + bar.h / 2 - 8, static_cast<int>(bar.y)}) {
        click(bar.x, y);
        EXPECT_EQ(bar.firstRow, 0);
        EXPECT_EQ(bar.knobPos, 0);
    }
    // It is listed once it exists; the other drives list all along.
    fs::create_directories(tree_ / "gone" / "now");
    menu_driver_frames(2);
    EXPECT_EQ(listing(), (std::vector<std::string>{".", "..", "now"}));
}

TEST_F(MusicScreens, WithoutMusicThePlayerSaysSoAndRefusesToPlay) {
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music);
        start(music);
        settings.spectrumMode = 0; // no dots over the texts
        go_through({3, 7});
        menu_driver_frames(3);
        // "FMOD is not loaded." lies between the lines of the player's read-outs.
        const int notice = bright_pixels(440, 277, 540, 287);
        const int elapsed = bright_pixels(405, 236, 480, 246);
        if (music) {
            EXPECT_EQ(notice, 0);
            EXPECT_GT(elapsed, 20);
        } else {
            EXPECT_GT(notice, 20);
            EXPECT_EQ(elapsed, 0);
            EXPECT_EQ(music_item_action(14), MusicAction::Refused);
            double_click(song_row(0).first, song_row(0).second);
            EXPECT_EQ(musicState.playState, -1);
            EXPECT_EQ(musicState.playing_song, -1);
        }
        tools::menu_driver_stop();
        started_ = false;
    }
}

} // namespace
} // namespace brisko

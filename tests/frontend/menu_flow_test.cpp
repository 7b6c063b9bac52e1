// The menu loop on the built game data, driven frame by frame with scripted mouse and keys
// through the headless platform: definitions, item timing, screen switches, the screens'
// actions and what they write.
#include "common/cli.h"
#include "content/catalogue.h"
#include "frontend/config.h"
#include "frontend/controls_screen.h"
#include "frontend/menu.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_state.h"
#include "frontend/selection.h"
#include "frontend/widgets.h"
#include "menushot/menu_driver.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "render/minimap.h"
#include "render/text.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace brisko {
namespace {

namespace fs = std::filesystem;
using tools::menu_driver_click_at;
using tools::menu_driver_click_item;
using tools::menu_driver_frames;
using tools::menu_driver_key;
using tools::menu_driver_move;

constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_RETURN = 0x1C;
constexpr int KEY_F1 = 0x3B;
constexpr int KEY_RIGHT = 0xCD;
constexpr int KEY_DOWN = 0xD0;

// The process's scratch directory for the files the menu writes, with links to the built Data.
class MenuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(tools::program_dir()) / "Data" / "title.zeb")) {
            GTEST_SKIP() << "no game data beside the test; build the content target";
        }
        dir_ = tools::scratch_dir_with_data(tools::program_dir());
        for (const char* written : {CONFIG_FILE, "brisko.cfg.tmp"}) {
            fs::remove(fs::path(dir_) / written);
        }
    }
    void TearDown() override {
        if (!dir_.empty()) {
            tools::menu_driver_stop();
        }
    }
    void start(int width = 640, int height = 480) { tools::menu_driver_start(width, height, dir_); }
    // Frames until the current screen's items have grown in.
    static void settle() {
        for (int i = 0; i < 300 && menu_screen_appearance() < 64; ++i) {
            menu_driver_frames(1);
        }
        ASSERT_GE(menu_screen_appearance(), 64);
    }
    static void go_through(std::initializer_list<int> items) {
        for (int id : items) {
            ASSERT_TRUE(menu_driver_click_item(id)) << "item " << id;
        }
        for (int i = 0; i < 300 && menuState.targetScreen != menuState.currentScreen; ++i) {
            menu_driver_frames(1);
        }
        settle();
    }

    std::string dir_;
};

TEST_F(MenuFlow, DefinitionsFollowTheTablesAtEverySize) {
    struct Size {
        int w, h;
        int playlistRows, driveRows, directoryRows;
    };
    for (const Size s :
         {Size{640, 480, 15, 13, 18}, Size{800, 600, 19, 17, 23}, Size{1024, 768, 25, 22, 30}}) {
        SCOPED_TRACE(s.w);
        start(s.w, s.h);
        ASSERT_EQ(menuItems.size(), 44u);
        ASSERT_EQ(checkboxes.size(), 15u);
        ASSERT_EQ(scrollBars.size(), 6u);
        EXPECT_EQ(scrollBars[0].visible, s.playlistRows);
        EXPECT_EQ(scrollBars[3].visible, s.driveRows);
        EXPECT_EQ(scrollBars[4].visible, s.directoryRows);
        const f32 scale = static_cast<f32>(s.w) / 640.0f;
        EXPECT_EQ(menuItems[1].x, static_cast<i16>(std::nearbyint(320 * scale)));
        EXPECT_EQ(menuItems[43].size, static_cast<i16>(std::nearbyint(48 * scale)));
        EXPECT_EQ(menuItems[29].size, 0);
        EXPECT_EQ(checkboxes[14].x, static_cast<i16>(std::nearbyint(420 * scale)));
        EXPECT_EQ(checkboxes[1].halfSize, static_cast<i16>(std::nearbyint(11 * scale)));
        tools::menu_driver_stop();
    }
    const std::pair<int, int> ranges[] = {{0, 5},   {6, 9},   {10, 10}, {11, 13},
                                          {14, 23}, {24, 25}, {26, 28}, {29, 31},
                                          {32, 35}, {36, 39}, {40, 42}, {43, 43}};
    for (std::size_t i = 0; i < menuScreens.size(); ++i) {
        EXPECT_EQ(menuScreens[i].firstItem, ranges[i].first);
        EXPECT_EQ(menuScreens[i].lastItem, ranges[i].second);
    }
    start();
}

TEST(MenuDefinition, ItemIdOutOfOrderEndsWithTheMessage) {
    EXPECT_EXIT(
        {
            headless_reset();
            menu_state_reset();
            menu_add_item(0, 0, 0, 0, "", 0);
            menu_add_item(2, 0, 0, 0, "", 0);
        },
        ::testing::ExitedWithCode(0),
        "Fehler bei Menuerstellung: Unstimmigkeit bei der übergebenen Menu-ID");
}

TEST_F(MenuFlow, ScreenSwitchesOnlyWhenTheFirstItemHasShrunk) {
    start();
    settle();
    ASSERT_TRUE(menu_driver_click_item(3)); // Options
    ASSERT_EQ(menuState.targetScreen, 2);
    // Item 3 was set back to 64 by its action, item 0 was at 64 too: both shrink by 2.
    int frames = 0;
    while (menuState.currentScreen == 1) {
        ASSERT_LT(++frames, 100);
        const i16 before = menuItems[0].appearance;
        menu_driver_frames(1);
        if (menuState.currentScreen == 1) {
            EXPECT_GT(menuItems[0].appearance, 0);
        } else {
            EXPECT_EQ(before, 2); // the frame that brought it to 0 switched
        }
    }
    EXPECT_EQ(menuState.previousScreen, 1);
    EXPECT_EQ(menuItems[6].appearance, 0);
    menu_driver_frames(1);
    EXPECT_EQ(menuItems[6].appearance, 2);
}

TEST_F(MenuFlow, OldScreenItemsCannotBeClickedDuringTheSwitch) {
    start();
    settle();
    // Exit glows under the mouse while the keys start the switch to the options.
    const MenuItem& exitItem = menuItems[4];
    menu_driver_move(exitItem.x, exitItem.y);
    menu_driver_frames(20);
    ASSERT_GT(exitItem.appearance, 64);
    menu_driver_key(KEY_DOWN);   // shows the highlight on Time Attack
    menu_driver_key(KEY_DOWN);   // Options, below it
    menu_driver_key(KEY_RETURN); // acted on in the next frame
    ASSERT_EQ(menuState.targetScreen, 2);
    ASSERT_GT(exitItem.appearance, 64);
    menu_driver_click_at(exitItem.x, exitItem.y);
    EXPECT_EQ(menuState.leaveRequested, 0);
    EXPECT_EQ(systemState.fadeOut, 0);
    EXPECT_EQ(menuState.targetScreen, 2);
}

TEST_F(MenuFlow, PlaceholderItemsNeverAnswerAndTheHelpLineClears) {
    start();
    go_through({3, 6}); // Options, Graphics
    ASSERT_EQ(menuState.currentScreen, 8);
    // Items 29 and 30 sit at (0, 0) with size 0.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}}) {
        menu_driver_click_at(x, y);
        EXPECT_EQ(menuItems[29].appearance, 64);
        EXPECT_EQ(menuItems[30].appearance, 64);
    }
    // Over the Save item the help line shows its text; after the frame it is empty again.
    const MenuItem& save = menuItems[31];
    menu_driver_move(save.x, save.y);
    menu_driver_frames(5); // a frame is presented at the start of the next one
    EXPECT_GT(menuItems[31].appearance, 64);
    EXPECT_TRUE(menuState.helpText.empty());
    const std::vector<u32> withHelp = headless_last_frame();
    menu_driver_move(5, 5);
    menu_driver_frames(30);
    const std::vector<u32> without = headless_last_frame();
    // The help band's centre row differs only while the text is there.
    const int y = menu_scale(450.0f) - 2;
    int changed = 0;
    for (int x = 200; x < 440; ++x) {
        changed += withHelp[static_cast<std::size_t>(y * 640 + x)] !=
                   without[static_cast<std::size_t>(y * 640 + x)];
    }
    EXPECT_GT(changed, 20);
}

TEST_F(MenuFlow, GraphicsOptionsAreSavedToTheSettingsFile) {
    start();
    go_through({3, 6});
    // View distance "Low" (checkbox 6), 3D objects off (checkbox 5).
    for (int id : {6, 5}) {
        menu_driver_click_at(checkboxes[static_cast<std::size_t>(id)].x,
                             checkboxes[static_cast<std::size_t>(id)].y);
    }
    EXPECT_TRUE(checkbox_checked(6));
    EXPECT_FALSE(checkbox_checked(14));
    go_through({31});
    EXPECT_EQ(menuState.currentScreen, 2);
    EXPECT_EQ(settings.viewDistance, 0);
    EXPECT_EQ(settings.show3dObjects, 0);
    settings_reset();
    ASSERT_EQ(config_load(), 1);
    EXPECT_EQ(settings.viewDistance, 0);
    EXPECT_EQ(settings.show3dObjects, 0);
    EXPECT_EQ(settings.bilinear, 1);
}

TEST_F(MenuFlow, GrandPrixAndGlobalRecordsShowTheLockedMessage) {
    start();
    settle();
    ASSERT_TRUE(menu_driver_click_item(0));
    EXPECT_GE(menuState.messageAlpha, 255 - 9);
    EXPECT_EQ(menuState.targetScreen, 1);
    menu_driver_frames(40);
    EXPECT_EQ(menuState.messageAlpha, 0);
    go_through({2});
    ASSERT_TRUE(menu_driver_click_item(41));
    EXPECT_GT(menuState.messageAlpha, 200);
    EXPECT_EQ(menuState.targetScreen, 11);
}

TEST_F(MenuFlow, LockedTracksAndCarsCanBeBrowsedButNotChosen) {
    start();
    go_through({1});
    ASSERT_EQ(menuState.currentScreen, 9);
    ASSERT_EQ(settings.selectedTrack, 0);
    // Previous from the first track wraps to the last, which is locked.
    ASSERT_TRUE(menu_driver_click_item(32));
    EXPECT_EQ(settings.selectedTrack, trackList.size() - 1);
    ASSERT_NE(trackList.back().locked, 0);
    ASSERT_TRUE(menu_driver_click_item(34));
    menu_driver_frames(40);
    EXPECT_EQ(menuState.targetScreen, 9);
    ASSERT_TRUE(menu_driver_click_item(33)); // next wraps to the first
    EXPECT_EQ(settings.selectedTrack, 0);
    go_through({34});
    ASSERT_EQ(menuState.currentScreen, 10);
    ASSERT_TRUE(menu_driver_click_item(36)); // the last car, locked
    EXPECT_EQ(settings.selectedCar, carList.size() - 1);
    ASSERT_TRUE(menu_driver_click_item(38));
    EXPECT_EQ(menuState.leaveRequested, 0);
    EXPECT_EQ(systemState.fadeOut, 0);
    ASSERT_TRUE(menu_driver_click_item(37));
    EXPECT_EQ(settings.selectedCar, 0);
    ASSERT_TRUE(menu_driver_click_item(38));
    EXPECT_EQ(menuState.leaveRequested, 1);
    EXPECT_FALSE(menu_driver_frames(200)); // the loop ends once black
    EXPECT_EQ(quitRequested, 0);
    EXPECT_EQ(systemState.fadeLevel, 255);
}

TEST_F(MenuFlow, TrackScreenLoadsOnceAndRunsTheDotBothWays) {
    start();
    go_through({1});
    EXPECT_EQ(selectionState.trackReload, 0);
    const i16 minimap = menuAssets.minimap;
    ASSERT_GE(minimap, 0);
    ASSERT_GT(roadFaceCount, 0);
    // Another track is drawn into the same slot.
    ASSERT_TRUE(menu_driver_click_item(33));
    menu_driver_frames(2);
    EXPECT_EQ(selectionState.trackReload, 0);
    EXPECT_EQ(menuAssets.minimap, minimap);
    ASSERT_TRUE(menu_driver_click_item(32));
    menu_driver_frames(2);
    const int count = roadFaceCount;
    // Free run from the settings: "Free Run" checked; "3 Laps" sets free_run to 0.
    EXPECT_TRUE(checkbox_checked(11));
    menu_driver_click_at(checkboxes[10].x, checkboxes[10].y);
    EXPECT_EQ(settings.freeRun, 0);
    // Reverse: the dot runs back and starts again from the last point after point 0.
    menu_driver_click_at(checkboxes[9].x, checkboxes[9].y);
    EXPECT_EQ(settings.reverseMode, 1);
    selectionState.dotIndex = 3;
    menu_driver_frames(1);
    EXPECT_EQ(selectionState.dotIndex, count - 1);
    menu_driver_frames(1);
    EXPECT_EQ(selectionState.dotIndex, count - 9);
}

TEST_F(MenuFlow, LocalRecordsShowTheStoredEntryAndCutMilliseconds) {
    start();
    // A lap with 999.6 ms and a car index that names no car.
    trackList[0].records[0] = RecordEntry{1, 5, 999.6f, 123.456f, 200, 0, 0};
    go_through({2, 40});
    ASSERT_EQ(menuState.currentScreen, 12);
    EXPECT_EQ(records_lap_text(trackList[0].records[0]), "01'05''999");
    EXPECT_FALSE(records_shows_car(trackList[0].records[0]));
    // A direction without a lap of its own shows the stored default entry.
    EXPECT_EQ(records_lap_text(trackList[0].records[1]), "04'00''000");
    EXPECT_TRUE(records_shows_car(trackList[0].records[1]));
    menu_driver_frames(5); // drawing the screen with both entries
}

// At 640 x 480 the font is not scaled while the columns are: every text the screens draw must
// end before the next column, checkbox or the frame around it, at the width it is drawn with.
TEST_F(MenuFlow, TextsFitTheirColumnsAtTheSmallestSize) {
    start(640, 480);
    struct Column {
        const char* where;
        int x;     // left edge of the text (centred texts: the centre)
        int limit; // first pixel the text must not reach (centred: the half width allowed)
        std::vector<std::string> texts;
        bool centred = false;
    };
    constexpr int GAP = 3; // clear pixels before the next column
    // Frames: the wide screens' inner frame ends at 572, the narrow ones' at 525; the minimap
    // and the car preview turn from x 299 on.
    constexpr int WIDE_RIGHT = 572;
    constexpr int NARROW_RIGHT = 525;
    constexpr int PICTURE_LEFT = 299;

    std::vector<std::string> names{"Track"}, laps{"Fastest lap"}, speeds, trackTexts;
    for (const TrackEntry& t : trackList) {
        names.push_back(t.title);
        names.push_back(t.title + " REV");
        trackTexts.push_back("Name: " + t.title);
        trackTexts.push_back("Difficulty: " + t.difficulty);
        trackTexts.push_back("Location: " + t.location);
        for (const RecordEntry& r : t.records) {
            laps.push_back(records_lap_text(r));
            char speed[32];
            std::snprintf(speed, sizeof speed, "%.2f km/h", static_cast<double>(r.averageSpeed));
            speeds.emplace_back(speed);
        }
    }
    laps.emplace_back("59'59''999");
    speeds.emplace_back("299.99 km/h");
    trackTexts.emplace_back("Length: 9.9 km");
    int carLeft = WIDE_RIGHT;
    for (i16 picture : menuAssets.carPictures) {
        int w = 0, h = 0;
        ASSERT_TRUE(sprite_size(picture, w, h));
        carLeft = std::min(carLeft, 505 - w / 2);
    }
    std::vector<std::string> labels, keys{"Keyboard"}, buttons{"Joystick", "n/a"};
    for (int row = 0; row < CONTROLS_USED_ROWS; ++row) {
        labels.push_back(controls_table[static_cast<std::size_t>(row)].label);
    }
    for (int code = 0; code < 256; ++code) {
        if (key_has_name(code)) {
            keys.push_back(key_name(code));
        }
    }
    for (int b = 1; b <= 31; ++b) {
        buttons.push_back("JB " + std::to_string(b));
    }
    std::vector<std::string> helps;
    for (const MenuItem& item : menuItems) {
        helps.push_back(item.helpText);
    }
    helps.emplace_back("Press a key or button to assign. Press a mousebutton or [ESC] to abort");
    const int rowX = controls_table[1].x;

    std::vector<Column> columns = {
        {"records: track", 82, 270, names},
        {"records: lap", 270, 365, laps},
        {"records: speed", 365, carLeft, speeds},
        {"records: speed heading", 365, WIDE_RIGHT, {"Average speed"}},
        {"records: gearbox", 540, WIDE_RIGHT, {"MT", "AT"}},
        {"track data", 80, PICTURE_LEFT, trackTexts},
        {"car data",
         80,
         PICTURE_LEFT,
         {"Top Speed: 299 km/h", "Gears: 7", "Acceleration", "Handling", "Drifting",
          "Choose Transmission:"}},
        {"graphics labels",
         130,
         NARROW_RIGHT,
         {"Bilinear filtering", "Display 3D-Objects (like 'Wind power plants')", "Viewdistance"}},
        {"controls: action", rowX, rowX + CONTROLS_KEY_COLUMN, labels},
        {"controls: key", rowX + CONTROLS_KEY_COLUMN, rowX + CONTROLS_BUTTON_COLUMN, keys},
        {"controls: button", rowX + CONTROLS_BUTTON_COLUMN, NARROW_RIGHT, buttons},
        {"help line", 320, 320, helps, true},
        {"credits",
         320,
         195,
         {"Brisko by the Brisko team | Credits", "Made in code by our content compiler",
          "Special Thanks to:"},
         true},
    };
    // Checkbox labels end before the next box of their screen's row, else before the frame or
    // the picture.
    const std::vector<std::vector<int>> boxScreens = {
        {0, 1, 4, 5, 6, 7, 8, 14}, {9, 10, 11}, {12, 13}};
    for (const std::vector<int>& ids : boxScreens) {
        for (int id : ids) {
            const Checkbox& box = checkboxes[static_cast<std::size_t>(id)];
            int limit = ids.front() == 0 ? NARROW_RIGHT : PICTURE_LEFT;
            for (int otherId : ids) {
                const Checkbox& other = checkboxes[static_cast<std::size_t>(otherId)];
                if (other.y == box.y && other.x > box.x) {
                    limit = std::min(limit, other.x - other.halfSize);
                }
            }
            columns.push_back({"checkbox", box.x + box.halfSize + 5, limit, {box.label}});
        }
    }
    for (const Column& c : columns) {
        for (const std::string& text : c.texts) {
            const int w = bitmap_text(0, 0, text, -1, false, TextAlign::Start) - 2;
            if (c.centred) {
                EXPECT_LE(w / 2 + GAP, c.limit) << c.where << ": \"" << text << "\" " << w;
            } else {
                EXPECT_LE(c.x + w + GAP, c.limit) << c.where << ": \"" << text << "\" " << w;
            }
        }
    }
}

TEST_F(MenuFlow, ExitFadesOutAndQuits) {
    start();
    settle();
    ASSERT_TRUE(menu_driver_click_item(4));
    EXPECT_EQ(quitRequested, 1);
    EXPECT_FALSE(menu_driver_frames(200));
    EXPECT_EQ(systemState.fadeLevel, 255);
}

TEST_F(MenuFlow, WindowCloseEndsAtOnce) {
    start();
    backend::Event quit;
    quit.kind = backend::EventKind::Quit;
    headless_queue_event(quit);
    EXPECT_FALSE(menu_driver_frames(2));
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(systemState.fadeLevel, 255);
}

TEST_F(MenuFlow, F1RebuildsOnThePressNotWhileHeld) {
    start();
    go_through({3});
    ASSERT_EQ(menuState.currentScreen, 2);
    tools::menu_driver_key_down(KEY_F1, true);
    menu_driver_frames(1);
    EXPECT_EQ(menuState.currentScreen, 1);
    EXPECT_EQ(systemState.fadeIn, 1);
    menu_driver_frames(100); // held: no further rebuild, so the fade-in completes
    EXPECT_EQ(systemState.fadeIn, 0);
    tools::menu_driver_key_down(KEY_F1, false);
    menu_driver_frames(1);
}

TEST_F(MenuFlow, KeysAloneReachARace) {
    start();
    settle();
    // Right from Time Attack is Records; back left, Return: the track screen.
    menu_driver_key(KEY_RIGHT);
    menu_driver_key(KEY_RIGHT);
    menu_driver_key(0xCB);
    menu_driver_key(KEY_RETURN);
    for (int i = 0; i < 200 && menuState.currentScreen != 9; ++i) {
        menu_driver_frames(1);
    }
    ASSERT_EQ(menuState.currentScreen, 9);
    settle();
    menu_driver_key(KEY_DOWN); // the highlight starts on the confirm item
    menu_driver_key(KEY_RETURN);
    for (int i = 0; i < 200 && menuState.currentScreen != 10; ++i) {
        menu_driver_frames(1);
    }
    ASSERT_EQ(menuState.currentScreen, 10);
    settle();
    menu_driver_key(KEY_ESCAPE); // back to the track screen
    for (int i = 0; i < 200 && menuState.currentScreen != 9; ++i) {
        menu_driver_frames(1);
    }
    ASSERT_EQ(menuState.currentScreen, 9);
}

TEST_F(MenuFlow, ControlsCaptureTheLowerNamedKeyAndSaveKeepsThePadButtons) {
    start();
    go_through({3, 8});
    ASSERT_EQ(menuState.currentScreen, 4);
    // Row 5 edits the shift-up slot (5).
    const ControlsRow& row = controls_table[5];
    ASSERT_EQ(controls_row_slot(5), static_cast<int>(Action::ShiftUp));
    menu_driver_click_at(320, row.y + 5);
    ASSERT_EQ(menuState.assignRow, 5);
    // F1 has no name: the row keeps waiting and the menus are not rebuilt.
    tools::menu_driver_key_down(KEY_F1, true);
    menu_driver_frames(2);
    EXPECT_EQ(menuState.assignRow, 5);
    EXPECT_EQ(menuState.currentScreen, 4);
    tools::menu_driver_key_down(KEY_F1, false);
    menu_driver_frames(1);
    // Two named keys in one frame: the lower code wins.
    tools::menu_driver_key_down(0x11, true); // W
    tools::menu_driver_key_down(0x10, true); // Q
    menu_driver_frames(1);
    EXPECT_EQ(menuState.assignRow, 0);
    EXPECT_EQ(row.key, 0x10);
    tools::menu_driver_key_down(0x11, false);
    tools::menu_driver_key_down(0x10, false);
    menu_driver_frames(1);
    // Escape ends a wait without a change; Q is now on two rows only if given twice.
    menu_driver_click_at(320, controls_table[6].y + 5);
    ASSERT_EQ(menuState.assignRow, 6);
    menu_driver_key(KEY_ESCAPE);
    EXPECT_EQ(menuState.assignRow, 0);
    EXPECT_EQ(controls_table[6].key, 0x1F);
    EXPECT_FALSE(controls_row_key_clash(5));
    menu_driver_click_at(320, controls_table[6].y + 5);
    menu_driver_key(0x10);
    EXPECT_TRUE(controls_row_key_clash(5));
    EXPECT_TRUE(controls_row_key_clash(6));
    menu_driver_frames(3); // drawn with the clash marked
    go_through({11});      // Save
    EXPECT_EQ(menuState.currentScreen, 2);
    EXPECT_EQ(controls[Action::ShiftUp].key, 0x10);
    EXPECT_EQ(controls[Action::ShiftDown].key, 0x10);
    // No pad is present: the stored buttons are kept, not wiped.
    controls_reset();
    ASSERT_EQ(config_load(), 1);
    EXPECT_EQ(controls[Action::ShiftUp].key, 0x10);
    EXPECT_EQ(controls[Action::ShiftUp].joyButton, 8);
    EXPECT_EQ(controls[Action::Pause].joyButton, 12);
}

// A pad press of one frame, then its release.
void pad_press(int button) {
    backend::Event e;
    e.kind = backend::EventKind::JoyButtonDown;
    e.code = button;
    headless_queue_event(e);
    menu_driver_frames(1);
    e.kind = backend::EventKind::JoyButtonUp;
    headless_queue_event(e);
    menu_driver_frames(1);
}

TEST_F(MenuFlow, APadAloneReachesTheRaceStartAndGoesBack) {
    start();
    EXPECT_EQ(systemState.joystickPresent, 0);
    headless_set_joystick_connected(true);
    backend::Event added;
    added.kind = backend::EventKind::JoyAdded;
    headless_queue_event(added);
    settle();
    EXPECT_EQ(systemState.joystickPresent, 1); // plugged in while the menu runs
    constexpr int PAD_A = 5, PAD_B = 6, PAD_RIGHT = 14, PAD_DOWN = 15;
    pad_press(PAD_RIGHT); // shows the highlight on Time Attack
    pad_press(PAD_A);
    for (int i = 0; i < 200 && menuState.currentScreen != 9; ++i) {
        menu_driver_frames(1);
    }
    ASSERT_EQ(menuState.currentScreen, 9);
    settle();
    pad_press(PAD_B); // back to the main menu
    for (int i = 0; i < 200 && menuState.currentScreen != 1; ++i) {
        menu_driver_frames(1);
    }
    ASSERT_EQ(menuState.currentScreen, 1);
    settle();
    pad_press(PAD_A); // Time Attack is highlighted again
    for (int i = 0; i < 200 && menuState.currentScreen != 9; ++i) {
        menu_driver_frames(1);
    }
    settle();
    pad_press(PAD_DOWN); // the confirm item stays highlighted: nothing below it
    pad_press(PAD_A);
    for (int i = 0; i < 200 && menuState.currentScreen != 10; ++i) {
        menu_driver_frames(1);
    }
    ASSERT_EQ(menuState.currentScreen, 10);
    settle();
    pad_press(PAD_A); // start the race with the first car
    EXPECT_EQ(menuState.leaveRequested, 1);
    EXPECT_FALSE(menu_driver_frames(200));
    EXPECT_EQ(quitRequested, 0);
}

} // namespace
} // namespace brisko

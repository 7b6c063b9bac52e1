/*
 * Plays the race loop on the built game data by queueing key and window events and running single
 * frames. The fixture's load leaves the race at its opening fade, and start_race goes on through
 * the pre-race menu to the first racing frame. From there the tests check pausing, cameras,
 * restarts and the ways out of a race. Fades and panel openings take several frames, so most steps
 * wait for a state before the next key.
 */
#include "race/race_data_fixture.h"

#include "archive/pack.h"
#include "state/camera.h"
#include "state/controls.h"

namespace brisko {
namespace {

using RaceLoop = testing::RaceDataTest;

// Scan codes, the form in which headless_key_event takes a key.
constexpr int KEY_P = 0x19;
constexpr int KEY_BACKSPACE = 0x0E;
constexpr int KEY_SPACE = 0x39;

TEST_F(RaceLoop, TheFadeInOpensThePreRaceMenuWhereDrivingKeysDoNothing) {
    load(0, 0);
    EXPECT_EQ(systemState.fadeLevel, 255);
    EXPECT_EQ(camera_current(), carState.orbitCam);
    key(KEY_UP, true);
    // The fade drops by 5 a frame, so after 50 frames it stands at 5 and the menu must still be
    // closed.
    frames(50);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::None);
    frames(1); // 255 / 5 frames of fade
    EXPECT_EQ(systemState.fadeIn, 0);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::PreRace);
    const f32 x = carState.x, y = carState.y;
    frames(40);
    // The Up key has been down since the fade and still must not reach the car.
    EXPECT_EQ(controls[Action::Accelerate].state, 0);
    EXPECT_EQ(carState.x, x);
    EXPECT_EQ(carState.y, y);
    EXPECT_EQ(raceState.preRace, 1);
    EXPECT_EQ(camera_current(), carState.orbitCam);
}

TEST_F(RaceLoop, StartRaceFadesOutAndBeginsBehindTheCar) {
    load(1, 0);
    start_race();
    EXPECT_EQ(raceState.paused, 0);
    EXPECT_EQ(camera_current(), carState.chaseCamA);
    // start_race stops at the first racing frame, so the new fade-in is still at its full 255.
    EXPECT_EQ(systemState.fadeIn, 1);
    EXPECT_EQ(systemState.fadeLevel, 255);
}

TEST_F(RaceLoop, PauseKeyTogglesOnlyOutsideAFadeAndOpensThePauseMenu) {
    load(0, 0);
    start_race();
    tap(KEY_P); // the start's fade-in still runs
    EXPECT_EQ(raceState.paused, 0);
    ASSERT_TRUE(run_until([] { return systemState.fadeIn == 0; }));
    tap(KEY_P);
    EXPECT_EQ(raceState.paused, 1);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::Pause);
    EXPECT_EQ(systemState.pauseShotValid, 1);
    // Escape closes the pause menu and resumes the race; only after the finish does it end the
    // program.
    tap(KEY_ESCAPE);
    EXPECT_EQ(raceState.paused, 0);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::None);
}

TEST_F(RaceLoop, CameraKeyCyclesThePairsAndBackviewSwapsToTheirBackCameras) {
    load(0, 2);
    start_race();
    const CarState& c = carState;
    tap(KEY_RETURN);
    EXPECT_EQ(camera_current(), c.chaseCamB);
    EXPECT_EQ(raceState.cameraChoice, 2);
    // Held down over the next steps, so the camera key is also tried while looking back.
    key(KEY_SPACE, true);
    frames(1);
    EXPECT_EQ(camera_current(), c.backCamB);
    tap(KEY_RETURN); // cycling while looking back goes on to the next pair
    EXPECT_EQ(camera_current(), c.backCamC);
    key(KEY_SPACE, false);
    frames(1);
    // Letting go returns to the chase camera of the pair chosen meanwhile, C and not B.
    EXPECT_EQ(camera_current(), c.chaseCamC);
    EXPECT_EQ(carState.backview, 0);
    tap(KEY_RETURN);
    EXPECT_EQ(camera_current(), c.chaseCamA);
    EXPECT_EQ(raceState.cameraChoice, 1);
}

TEST_F(RaceLoop, LosingTheFocusPausesTheRace) {
    load(0, 0);
    start_race();
    backend::Event lost;
    lost.kind = backend::EventKind::FocusLost;
    headless_queue_event(lost);
    // One frame takes in the event, and the second leaves room for the pause to show.
    frames(2);
    EXPECT_EQ(raceState.paused, 1);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::Pause);
}

// Every way out of a race keeps a lap record that the file does not hold yet.
TEST_F(RaceLoop, ClosingTheWindowLeavesEndsTheProgramAndKeepsANewRecord) {
    load(2, 0);
    start_race();
    // Fakes a new record in memory only; the flag marks it as not yet in the file.
    bestLap.minutes = 1;
    bestLap.seconds = 2;
    bestLap.recordId = 4242;
    raceState.recordsChanged = 1;
    backend::Event quit;
    quit.kind = backend::EventKind::Quit;
    headless_queue_event(quit);
    frames(1);
    EXPECT_EQ(raceState.leaveRace, 1);
    EXPECT_EQ(quitRequested, 1);
    // Emptied first, so that the id 4242 can only come from the file.
    bestLap = RecordEntry{};
    records_load(2, 0);
    EXPECT_EQ(bestLap.recordId, 4242);
}

TEST_F(RaceLoop, PauseMenuMainMenuAsksFirstThenLeavesWithTheRecordKept) {
    load(0, 0);
    start_race();
    ASSERT_TRUE(run_until([] { return systemState.fadeIn == 0; }));
    bestLap.recordId = 777;
    raceState.recordsChanged = 1;
    tap(KEY_P);
    ASSERT_TRUE(run_until([] { return inRaceMenu.panelAlpha == 128; }));
    EXPECT_EQ(inRaceMenu.selected, 0);
    // Two steps down from entry 0 reach entry 2, which asks before going to the main menu.
    tap(KEY_DOWN);
    tap(KEY_DOWN);
    EXPECT_EQ(inRaceMenu.selected, 2);
    tap(KEY_RETURN);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::PauseConfirmMainMenu);
    ASSERT_TRUE(run_until([] { return inRaceMenu.panelAlpha == 128; }));
    EXPECT_EQ(inRaceMenu.selected, 0); // "No" first
    tap(KEY_DOWN);
    tap(KEY_RETURN);
    EXPECT_EQ(systemState.fadeOut, 1);
    EXPECT_EQ(raceState.toMenuPending, 1);
    // Leaving waits for the fade-out, so the confirmation alone does not end the race.
    ASSERT_TRUE(run_until([] { return raceState.leaveRace == 1; }));
    // This way out leads to the menu, unlike closing the window, which also asks the program to
    // quit.
    EXPECT_EQ(quitRequested, 0);
    bestLap = RecordEntry{};
    records_load(0, 0);
    EXPECT_EQ(bestLap.recordId, 777);
}

TEST_F(RaceLoop, InstantRestartPutsTheCarBackWithoutThePreRaceMenu) {
    load(0, 0);
    start_race();
    const f32 startX = carState.x, startY = carState.y;
    // Moves and steers the car by hand so that the restart has something to undo. No driving key
    // is held, so the start position must match exactly.
    carState.x += 40.0f;
    carState.steer = 0.3f;
    tap(KEY_BACKSPACE);
    EXPECT_EQ(raceState.preRace, 0);
    EXPECT_EQ(raceState.paused, 0);
    EXPECT_EQ(carState.x, startX);
    EXPECT_EQ(carState.y, startY);
    EXPECT_EQ(carState.steer, 0.0f);
    EXPECT_EQ(camera_current(), carState.chaseCamA);
    ASSERT_TRUE(run_until([] { return systemState.fadeIn == 0; }));
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::None);
}

TEST_F(RaceLoop, ResultsPanelAfterAThreeLapRaceRestartsTheRace) {
    load(0, 0, true);
    start_race();
    ASSERT_TRUE(run_until([] { return systemState.fadeIn == 0; }));
    // Set by hand to spare driving three laps; the next frame must open the results while the race
    // runs on unpaused.
    raceState.finished = 1;
    frames(1);
    EXPECT_EQ(inRaceMenu.menuId, InRaceMenuId::Results);
    EXPECT_EQ(raceState.paused, 0);
    ASSERT_TRUE(run_until([] { return inRaceMenu.panelAlpha == 128; }));
    tap(KEY_RETURN);
    EXPECT_EQ(raceState.restartPending, 1);
    // The restart waits for a fade and returns to the pre-race phase, which the instant restart
    // skips.
    ASSERT_TRUE(run_until([] { return raceState.preRace == 1 && systemState.fadeIn == 1; }));
    EXPECT_EQ(raceState.finished, 0);
}

TEST_F(RaceLoop, EscapeAfterTheFinishEndsTheProgram) {
    load(0, 0, true);
    start_race();
    raceState.finished = 1;
    // No frame runs between the finish and the key, so Escape must work before the results panel
    // has been shown.
    tap(KEY_ESCAPE);
    EXPECT_EQ(raceState.leaveRace, 1);
    EXPECT_EQ(quitRequested, 1);
}

} // namespace
} // namespace brisko

/*
 * Draws the track and car selection screens and carries out their menu items. Stepping to another
 * entry only changes the index in settings and marks the entry for loading; the next drawing of
 * that screen does the loading. Loading fills shared data such as carData and the minimap, which
 * the texts, bars and preview then read, so it comes first in each screen function. The checkboxes
 * are updated before their state is copied to settings, so a click counts in the same frame.
 */
#include "frontend/selection.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "content/car_data.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/model_file.h"
#include "content/track_data.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/menu_text.h"
#include "frontend/widgets.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "render/minimap.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace brisko {

SelectionState selectionState;

namespace {
// Screen appearance from which the texts and the lock are shown. The opacity of minimap and
// preview, 4 * a capped at 255, is full at the same value.
constexpr int SHOWN = 64;
constexpr int MINIMAP_SIZE = 256;
constexpr int DOT_STEP = 8;       // minimap points per frame
constexpr f32 LOCK_STEP = 0.075f; // radians per frame
constexpr f32 SPIN_STEP = 0.005f; // wheel spin change per frame, radians per frame
constexpr f32 SPIN_MAX = 1.5f;
constexpr int BRAKE_LIGHT_STEP = 20;
constexpr f32 STEER_STEP = 0.05f;
constexpr f32 STEER_MAX = 0.5f;
constexpr int TRACK_REVERSE_BOX = 9;
constexpr int TRACK_THREE_LAPS_BOX = 10;
constexpr int CAR_AUTOMATIC_BOX = 12;

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int round_int(f32 v) {
    return static_cast<int>(std::nearbyint(v));
}

int scaled(int design) {
    return menu_scale(static_cast<f32>(design));
}

// At a = 64 panel_alpha gives 96 and frame_alpha 160, the maxima passed here, so panel and frames
// reach full size just as the texts appear.
void wide_panel(int a) {
    draw_panel(320, 255, 517, 340, panel_alpha(a), 96);
    draw_frame(320, 220, 505, 254, frame_alpha(a), 160);
    draw_frame(320, 386, 505, 66, frame_alpha(a), 160);
}

void text_left(int y, const std::string& text) {
    menu_text(scaled(80), scaled(y), text, -1, true, 1);
}

// The pulsing lock over a locked track's minimap or a locked car's preview.
void lock_sign(int x, int y) {
    f32& phase = selectionState.lockPhase;
    phase += LOCK_STEP;
    // The sine is the same at both ends of this jump, so the pulse runs on without a visible
    // break.
    if (phase > TWO_PI) {
        phase = -TWO_PI;
    }
    const f32 s = screenInfo.ui_scale;
    for (int i = 0; i < 5; ++i) {
        // Five copies, each 0.15 radians behind the one before, with opacity falling from 160 to
        // 32. The half edge swings between 49 and 79 design units.
        const int half =
            scaled(64) + round_int(std::sin(phase - 0.15f * static_cast<f32>(i)) * 15.0f * s);
        menu_quad_box(menuAssets.lockedMessage, scaled(x), scaled(y), half, half, 160 - 32 * i);
    }
}

// Null for an empty list or a stored index past its end, so callers test the result. The pointer
// refers into trackList and must not be kept across a change of that list.
const TrackEntry* selected_track() {
    const std::size_t i = settings.selectedTrack;
    return i < trackList.size() ? &trackList[i] : nullptr;
}

const CarEntry* selected_car() {
    const std::size_t i = settings.selectedCar;
    return i < carList.size() ? &carList[i] : nullptr;
}

void load_track(const TrackEntry& track) {
    track_load_file(track.trackFile);
    track_load_profile(track.baseName);
    // One slot for the picture, whatever number of tracks the player looks at.
    if (menuAssets.minimap >= 0) {
        media_free_graphic(menuAssets.minimap);
    }
    menuAssets.minimap = media_new_graphics_id(true, true);
    minimap_build(menuAssets.minimap, MINIMAP_SIZE);
    // Marks the load as done; otherwise the track screen would load again every frame. The dot
    // starts over because its index belonged to the previous track's points.
    selectionState.trackReload = 0;
    selectionState.dotIndex = 0;
    track_data_reset();
}

void draw_minimap(int a) {
    const i16 id = menuAssets.minimap;
    const int opacity = std::min(4 * a, 255);
    const f32 phi = -20.0f * menuState.gridAngle;
    const f32 s = screenInfo.ui_scale;
    // Half the diagonal of the 256 pixel picture is sqrt(128 * 128 + 128 * 128) = sqrt(32768),
    // about 181. With the factor 0.75 the corners lie 136 pixels from the centre at scale 1, for
    // an edge of about 192.
    const auto radius = static_cast<f32>(round_int(std::sqrt(32768.0f) * 0.75f * s));
    f32 cx[4];
    f32 cy[4];
    for (int k = 0; k < 4; ++k) {
        // The corners lie a quarter turn apart on one circle, so changing phi turns the whole
        // picture.
        const f32 angle = phi - static_cast<f32>(k) * PI / 2.0f;
        cx[k] = std::nearbyint(radius * std::sin(angle));
        cy[k] = std::nearbyint(radius * std::cos(angle));
    }
    const int centreX = scaled(435);
    const int centreY = scaled(220);
    if (id >= 0) {
        quad_set_corners(id, cx[0], cy[0], cx[1], cy[1], cx[2], cy[2], cx[3], cy[3]);
        quad_draw(id, centreX, centreY, opacity);
    }

    // A track without road has no line for the dot to run on.
    const int count = roadFaceCount;
    if (count <= 0 || minimapPoints.empty()) {
        return;
    }
    i16& dot = selectionState.dotIndex;
    // Both directions wrap within the road faces. With 100 faces the dot runs 88, 96 and then 0,
    // as 104 is past the end; in reverse it goes from 0 to 99.
    if (checkbox_checked(TRACK_REVERSE_BOX)) {
        dot = static_cast<i16>(dot - DOT_STEP);
        if (dot < 0) {
            dot = static_cast<i16>(count - 1);
        }
    } else {
        dot = static_cast<i16>(dot + DOT_STEP);
        if (dot >= count) {
            dot = 0;
        }
    }
    // The dot counts road faces, while the table may hold fewer points, so the row is limited to
    // the last point.
    const std::size_t row =
        std::min<std::size_t>(static_cast<std::size_t>(dot), minimapPoints.size() - 1);
    const f32 px = static_cast<f32>(minimapPoints[row].x - 128) * 0.75f * s;
    const f32 py = static_cast<f32>(minimapPoints[row].y - 128) * 0.75f * s;
    // Turns the dot with the picture. The picture stands upright when phi is -3 pi / 4, as its
    // first corner is then at the top left; there p is 0 and q is 1, and the point is only shifted
    // and scaled.
    const f32 p = std::sin(phi + 3.0f * PI / 4.0f);
    const f32 q = std::cos(phi + 3.0f * PI / 4.0f);
    const int x = round_int(static_cast<f32>(centreX) + px * q + py * p);
    const int y = round_int(static_cast<f32>(centreY) + py * q - px * p);
    const int half = scaled(16);
    // Only the dot is drawn with this blend pair. The early return above leaves before the change,
    // and 5, 6 is set again after the loop.
    quad_set_blend(5, 2);
    for (int i = 0; i < 4; ++i) {
        menu_quad_box(menuAssets.spectrumBall, x, y, half, half, opacity);
    }
    quad_set_blend(5, 6);
}

void load_car(const CarEntry& car) {
    // The previous car's models go first, so stepping through the list doesn't pile them up.
    model_free_all();
    selectionState.carReload = 0;
    archive_open("cardata.zeb");
    car_load_models(car.objectName);
    car_load_data(car.carName);
    // Model ids are read from carData only after both loads have run.
    const i16 body = carData.bodyModel;
    model_translate(body, 0.0f, 2.5f, 0.25f, ModelBuffer::Loaded, ModelBuffer::Loaded, false);
    model_set_blend(body, 12, 1, 5, 2);
    selectionState.wheelSpin = 0.05f;
    for (const i16 wheel : {carData.frontWheelModel, carData.rearWheelModel}) {
        // A car may come without one of the wheel models; its settings are then skipped, here and
        // in draw_preview.
        if (model_find(wheel) != nullptr) {
            model_set_sorted(wheel, 0);
            model_set_alpha(wheel, 255, 0);
        }
    }
    model_set_sorted(body, 1);
    model_set_attachments(body, 1);
}

// A joyButton of 0 or less means that no pad button is assigned, so only the key counts.
bool held(Action a) {
    const ControlEntry& e = controls[a];
    return key_down(e.key) ||
           (systemState.joystickPresent != 0 && e.joyButton > 0 && joy_button(e.joyButton));
}

// The preview answers to the player's own driving keys (and the pad's stick).
void preview_input() {
    SelectionState& st = selectionState;
    const int stick = systemState.joystickPresent != 0 ? joy_axis_x() : 0;
    if (held(Action::Accelerate)) {
        st.wheelSpin = std::min(st.wheelSpin + SPIN_STEP, SPIN_MAX);
    }
    if (held(Action::Brake)) {
        st.wheelSpin = std::max(st.wheelSpin - SPIN_STEP, 0.0f);
        // The light takes 13 frames from dark to full: twelve steps of 20 make 240, and the last
        // is cut to 255. It fades at the same rate after release.
        carData.brakeLight = static_cast<i16>(std::min(carData.brakeLight + BRAKE_LIGHT_STEP, 255));
    } else {
        carData.brakeLight = static_cast<i16>(std::max(carData.brakeLight - BRAKE_LIGHT_STEP, 0));
    }
    f32& steer = carState.steer;
    // Left wins when both directions are held. Full lock takes ten frames from the centre.
    if (held(Action::SteerLeft) || stick < 0) {
        steer = std::max(steer - STEER_STEP, -STEER_MAX);
    } else if (held(Action::SteerRight) || stick > 0) {
        // Without input the wheels return to the centre; the limit of 0 stops them from
        // overshooting and trembling around it.
        steer = std::min(steer + STEER_STEP, STEER_MAX);
    } else if (steer > 0.0f) {
        steer = std::max(steer - STEER_STEP, 0.0f);
    } else if (steer < 0.0f) {
        steer = std::min(steer + STEER_STEP, 0.0f);
    }
}

void draw_preview(int a) {
    Camera* camera = camera_get();
    if (camera == nullptr) {
        return;
    }
    const f32 d = camera->distance;
    // The camera circles the origin at its own distance, and its height stays as it is. It has to
    // be placed and aimed before view_begin_frame.
    camera->x = std::sin(10.0f * menuState.gridAngle) * d;
    camera->y = std::cos(10.0f * menuState.gridAngle) * d;
    camera_aim(0.0f, 0.0f, 0.0f);
    view_begin_frame();

    preview_input();
    carData.wheelTurn += selectionState.wheelSpin;
    // One subtraction is enough, since the spin per frame is at most 1.5 and so below a full turn.
    if (carData.wheelTurn > TWO_PI) {
        carData.wheelTurn -= TWO_PI;
    }
    const i16 body = carData.bodyModel;
    if (model_find(carData.frontWheelModel) != nullptr) {
        // Only the front wheels get the steering angle; the rear ones just roll.
        model_set_child_angles(carData.frontWheelModel, carData.wheelTurn, 0.0f, carState.steer);
    }
    if (model_find(carData.rearWheelModel) != nullptr) {
        model_set_child_angles(carData.rearWheelModel, carData.wheelTurn, 0.0f, 0.0f);
    }
    const int o = std::min(4 * a, 255);
    if (model_find(body) == nullptr) {
        return;
    }
    model_set_alpha(body, static_cast<i16>(o), carData.brakeLight);
    model_draw(body, camera->focalLength, static_cast<i16>(scaled(380)),
               static_cast<i16>(scaled(200)), 0, 0.0f, PI, 0.0f, 0.0f, 0.0f, 0.0f, 0,
               static_cast<i16>(o));
    quad_set_blend(5, 6);
}

// The fixed divisor relies on carData.grip having four entries.
f32 mean_grip() {
    f32 sum = 0.0f;
    for (const i16 g : carData.grip) {
        sum += static_cast<f32>(g);
    }
    return sum / 4.0f;
}

void attribute_bars(int a) {
    const f32 s = screenInfo.ui_scale;
    const f32 values[3] = {250.0f * carData.acceleration,
                           0.5f * mean_grip() + 2500.0f * carData.maxSteer,
                           50.0f * carData.driftFactor};
    const int ys[3] = {187, 217, 247};
    const int opacity = std::min(a * 96 / 64, 96);
    for (int i = 0; i < 3; ++i) {
        const f32 v = values[i];
        // The bars grow with the screen and stop at their value: 200 at a = 32 gives 100, and from
        // a = 64 on it stays 200, before scaling.
        const f32 length = std::min(v, v * static_cast<f32>(a) / 64.0f) * s;
        const int x0 = scaled(80);
        const int y = scaled(ys[i]);
        menu_quad_rect(menuAssets.highlightMark, x0, y - scaled(5), x0 + round_int(length),
                       y + scaled(5), opacity);
    }
}

} // namespace

// Runs after the menu pictures are loaded, because the id of the panel picture is handed on here.
void selection_define() {
    selectionState.trackReload = -1;
    selectionState.carReload = -1;
    // The preview shows the panel picture for a locked car.
    model_draw_set_locked_texture(menuAssets.panel);
}

void selection_track_screen() {
    const TrackEntry* track = selected_track();
    if (track == nullptr) {
        return;
    }
    if (selectionState.trackReload == -1) {
        load_track(*track);
    }
    const int a = menu_screen_appearance();
    wide_panel(a);
    for (int id : {9, 10, 11}) {
        checkbox_update(id, a);
    }
    settings.reverseMode = checkbox_checked(TRACK_REVERSE_BOX) ? 1 : 0;
    settings.freeRun = checkbox_checked(TRACK_THREE_LAPS_BOX) ? 0 : 1;
    if (a >= SHOWN) {
        char length[48];
        // Each road face counts as 2 m, so 1500 faces read 3.0 km.
        std::snprintf(length, sizeof length, "Length: %.1f km",
                      static_cast<double>(roadFaceCount) * 2.0 / 1000.0);
        text_left(105, "Name: " + track->title);
        text_left(120, length);
        text_left(135, "Difficulty: " + track->difficulty);
        text_left(150, "Location: " + track->location);
        menu_text(scaled(565), scaled(105),
                  "Track " + std::to_string(settings.selectedTrack + 1) + "/" +
                      std::to_string(trackList.size()),
                  -1, true, -1);
    }
    draw_minimap(a);
    // Drawn after the minimap so that the sign lies on top of it. A locked track is still loaded
    // and shown; only item 34 refuses it.
    if (track->locked != 0 && a >= SHOWN) {
        lock_sign(435, 220);
    }
}

void selection_car_screen() {
    const CarEntry* car = selected_car();
    if (car == nullptr) {
        return;
    }
    if (selectionState.carReload == -1) {
        load_car(*car);
    }
    const int a = menu_screen_appearance();
    wide_panel(a);
    draw_preview(a);
    if (car->locked != 0 && a >= SHOWN) {
        lock_sign(380, 200);
    }
    for (int id : {12, 13}) {
        checkbox_update(id, a);
    }
    settings.manualGearbox = checkbox_checked(CAR_AUTOMATIC_BOX) ? 0 : 1;
    attribute_bars(a);
    if (a < SHOWN) {
        return;
    }
    const f32 t = car_top_speed();
    // The manual gearbox adds 2.5 percent, rounded up: 200 becomes 205, while the automatic one
    // adds 0.
    const int top = round_int(t + std::ceil(t * 0.025f * static_cast<f32>(settings.manualGearbox)));
    text_left(105, "Name: " + carData.name);
    text_left(120, "Top Speed: " + std::to_string(top) + " km/h");
    text_left(135, "Gears: " + std::to_string(carData.gearCount));
    text_left(170, "Acceleration");
    text_left(200, "Handling");
    text_left(230, "Drifting");
    text_left(290, "Choose Transmission:");
    menu_text(scaled(565), scaled(105),
              "Car " + std::to_string(settings.selectedCar + 1) + "/" +
                  std::to_string(carList.size()),
              -1, true, -1);
}

bool selection_item_action(int id) {
    const auto step = [](u8& selected, std::size_t count, int delta) {
        if (count == 0) {
            return;
        }
        const int n = static_cast<int>(count);
        // The second modulo brings a negative remainder back into range: with 5 entries, 0 - 1
        // gives -1, then 4. Since the index is a u8, a list can use at most 256 entries.
        selected = static_cast<u8>(((static_cast<int>(selected) + delta) % n + n) % n);
    };
    switch (id) {
    case 32:
    case 33:
        // Set even if the step ends on the same entry, as in a list of one, which is then loaded
        // again.
        selectionState.trackReload = -1;
        step(settings.selectedTrack, trackList.size(), id == 32 ? -1 : 1);
        return true;
    case 34: {
        const TrackEntry* track = selected_track();
        if (track == nullptr || track->locked != 0) {
            return false;
        }
        menuState.targetScreen = static_cast<u8>(MenuScreenId::Car);
        return true;
    }
    case 35:
        menuState.targetScreen = static_cast<u8>(MenuScreenId::Main);
        return true;
    case 36:
    case 37:
        selectionState.carReload = -1;
        step(settings.selectedCar, carList.size(), id == 36 ? -1 : 1);
        return true;
    case 38: {
        const CarEntry* car = selected_car();
        if (car == nullptr || car->locked != 0) {
            return false;
        }
        // Starts the fade and asks the menu loop to end, with quitRequested cleared so that an
        // earlier quit request doesn't carry over.
        systemState.fadeOut = 1;
        menuState.leaveRequested = 1;
        quitRequested = 0;
        return true;
    }
    case 39:
        menuState.targetScreen = static_cast<u8>(MenuScreenId::Track);
        return true;
    default:
        return false;
    }
}

// The defaults set both reload marks to -1, so the next drawing loads again. The minimap id is
// kept in menuAssets and isn't touched.
void selection_reset() {
    selectionState = SelectionState{};
}

} // namespace brisko

/*
 * Loads what a race shows and plays, apart from the track data, which must already be in memory.
 * race_load_assets runs the loaders in a fixed order: sounds, screen pictures, track textures,
 * horizon and ground, scenery objects, then the car. Two settings are shared by all of them: the
 * open archive, which each stage selects before loading, and the default key colour, which is
 * magenta except around a few pictures that need black. Results go to raceAssets, placedObjects,
 * objectChildModels and helicopterState.
 */
#include "content/race_assets.h"

#include "archive/archive.h"
#include "archive/effect_sound.h"
#include "archive/media.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/model_file.h"
#include "content/object_format.h"
#include "content/playfield.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"
#include "state/text_font.h"

#include <cmath>
#include <string>

namespace brisko {

RaceAssets raceAssets;
// While load_objects runs, entry k belongs to trackObjects[k]; the search for shared models
// depends on that.
std::vector<PlacedObject> placedObjects;
ObjectChildModels objectChildModels;
HelicopterState helicopterState;

namespace {

// Loaders that switch the key colour to black call this afterwards, so that the next picture does
// not inherit black.
void default_key_magenta() {
    sprite_set_default_key_colour(255, 0, 255);
}

// Expects the archive that holds the member to be open and the key colour to be set. The picture
// gets a fresh ID, so loading one member twice gives two separate pictures.
i16 picture(const std::string& member, SpriteMode mode = SpriteMode::Plain) {
    const i16 id = media_new_graphics_id(false, false);
    media_load("gfx", id, member, mode);
    return id;
}

i16 sound(const std::string& member) {
    const i16 id = media_new_sound_id(false);
    media_load("wav", id, member);
    return id;
}

int sprite_width(i16 id) {
    int w = 0, h = 0;
    sprite_size(id, w, h);
    return w;
}

void load_sounds(const CarEntry& car) {
    archive_open("sounds.zeb");
    raceAssets.engineSoundA = sound(car.engineSound);
    // The same file under a second ID, which makes the two engine sounds separate.
    raceAssets.engineSoundB = sound(car.engineSound);
    raceAssets.crashSound = sound("crash.wav");
    raceAssets.wheelSpinSound = sound("wheel_spin2.wav");
    raceAssets.helicopterSound = sound("heli_002.wav");
    effect_set("wav", EFFECT_ALL, 0, EFFECT_KEEP, EFFECT_KEEP);
}

// Fills a different set of fields for each kind of dial: LEDs for "dg-1", needle and segments for
// "am-1", overlay, text and needle for the rest. Fields that a kind does not use are not cleared
// here.
void load_rev_counter(const std::string& carName) {
    if (carName == "dg-1") {
        raceAssets.revDial = picture("dg-1_tacho.bmp", SpriteMode::Texture);
        const char* leds[5] = {"blau", "gruen", "gelb", "orange", "rot"};
        for (int i = 0; i < 5; ++i) {
            raceAssets.leds[static_cast<std::size_t>(i)] =
                picture(std::string("dg-1_digi_") + leds[i] + ".bmp", SpriteMode::Texture);
        }
    } else if (carName == "am-1") {
        raceAssets.revDial = picture("am-1_tacho.bmp", SpriteMode::Texture);
        sprite_set_default_key_colour(0, 0, 0);
        raceAssets.revNeedle = picture("am-1_zeiger.bmp", SpriteMode::Texture);
        // The needle needed black as its key colour, the segment pictures need magenta again.
        default_key_magenta();
        for (int n = 0; n < REV_SEGMENTS_USED; ++n) {
            raceAssets.revSegments[static_cast<std::size_t>(n)].picture =
                picture("AM-1_digi_" + std::to_string(n) + ".bmp", SpriteMode::Texture);
        }
        // Sets the places of the segments but leaves their picture IDs alone.
        race_assets_layout_rev_segments(screenInfo.width, screenInfo.height);
    } else {
        raceAssets.revDial = picture("tacho.bmp", SpriteMode::Texture);
        raceAssets.revOverlay = picture("tacho overlay.bmp", SpriteMode::Texture);
        raceAssets.revText = picture("tacho text.bmp");
        sprite_set_default_key_colour(0, 0, 0);
        raceAssets.revNeedle = picture("tacho zeiger.bmp", SpriteMode::Texture);
    }
    default_key_magenta();
}

// Draws the sheet on the screen and grabs the glyphs back from there, four rows of 16, each 12
// pixels high. Row 2, k = 3 is taken from x = 72, y = 24 with a width of 15 and becomes glyph 35.
void cut_time_glyphs() {
    struct Cut {
        int x, width;
    };
    // Start and width of each glyph in pixels. All four rows share these columns, so a new sheet
    // must keep them.
    constexpr Cut CUTS[16] = {{4, 7},    {30, 3},   {52, 3},   {72, 15},  {104, 15}, {132, 15},
                              {160, 15}, {177, 15}, {194, 15}, {211, 15}, {228, 15}, {245, 15},
                              {262, 15}, {279, 15}, {296, 10}, {310, 6}};
    const i16 sheet = picture("timedigits.bmp");
    sprite_draw(sheet, 0, 0);
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 16; ++k) {
            const i16 id = media_new_graphics_id(true, false);
            sprite_grab(id, CUTS[k].x, row * 12, CUTS[k].width, 12);
            raceAssets.timeGlyphs[static_cast<std::size_t>(16 * row + k)] = id;
        }
    }
    // Removes the sheet from the screen, which must not happen before the last grab.
    screen_clear(0, 0, 0);
}

// Makes a picture of one colour and a quad under the same ID. The box must be drawn between
// draw_begin and draw_end, so that it lands in the picture instead of on the screen.
i16 plain_quad(u8 r, u8 g, u8 b) {
    const i16 id = media_new_graphics_id(true, true);
    sprite_create(id, 32, 32, SpriteMode::Texture);
    draw_begin(id);
    draw_colour(r, g, b);
    draw_box(0, 0, 32, 32);
    draw_end();
    quad_create(id, id);
    return id;
}

void load_misc(const CarEntry& car) {
    archive_open("misc.zeb");
    RaceAssets& a = raceAssets;
    a.font[0] = picture("_0.bmp");
    // Codes 1 to 32 share the picture of code 0. Codes from 33 on have files of their own, such as
    // "_65.bmp".
    for (int c = 1; c <= 32; ++c) {
        a.font[static_cast<std::size_t>(c)] = a.font[0];
    }
    for (int c = 33; c < FONT_GLYPH_COUNT; ++c) {
        std::string member = "_";
        member += std::to_string(c);
        member += ".bmp";
        a.font[static_cast<std::size_t>(c)] = picture(member);
    }
    a.cursorTop = picture("maus_top32.bmp");
    a.cursorBottom = picture("maus_bottom32.bmp", SpriteMode::Texture);
    // Black is the key colour for this one picture; load_rev_counter below relies on magenta being
    // back.
    sprite_set_default_key_colour(0, 0, 0);
    a.playerLocation = picture("playerlocation.bmp", SpriteMode::Texture);
    default_key_magenta();
    load_rev_counter(car.carName);

    a.gearboxManual = picture("anzeige_mt.bmp");
    a.gearboxAutomatic = picture("anzeige_at.bmp");
    for (int n = 1; n <= 7; ++n) {
        a.gears[static_cast<std::size_t>(n - 1)] = picture("gear" + std::to_string(n) + ".bmp");
    }
    a.unitKmh = picture("anzeige_kmh.bmp");
    a.unitRpm = picture("anzeige_rpm.bmp");
    for (int n = 0; n <= 9; ++n) {
        a.digits[static_cast<std::size_t>(n)] = picture("digit" + std::to_string(n) + ".bmp");
    }
    a.bestTime = picture("anzeige_besttime.bmp");
    a.lapRecord = picture("anzeige_laprecord.bmp");
    a.lapTime = picture("anzeige_laptime.bmp");
    a.totalTime = picture("anzeige_totaltime.bmp");
    cut_time_glyphs();
    // Has to follow the loading of font, digits and time glyphs, as textFont is given the finished
    // tables.
    textFont.glyphs = a.font;
    textFont.timeGlyphs = a.timeGlyphs;
    textFont.digits = a.digits;

    const int sw = screenInfo.width;
    const int sh = screenInfo.height;
    // Passes a rectangle on as four corners, starting at (x1, y1) and going round by way of (x2,
    // y1).
    const auto corners = [](i16 id, int x1, int y1, int x2, int y2) {
        quad_set_corners(id, static_cast<f32>(x1), static_cast<f32>(y1), static_cast<f32>(x2),
                         static_cast<f32>(y1), static_cast<f32>(x2), static_cast<f32>(y2),
                         static_cast<f32>(x1), static_cast<f32>(y2));
    };
    a.wrongWay = picture("wrongway.bmp", SpriteMode::Texture);
    // Sizes are meant for a screen 800 pixels wide. A picture 256 wide becomes 512 at 1600 x 1200,
    // and as w also serves as the height, it fills the square from (544, 344) to (1056, 856).
    // Multiplying before dividing keeps the whole-number result exact to a pixel.
    int w = sprite_width(a.wrongWay) * sw / 800;
    corners(a.wrongWay, sw / 2 - w / 2, sh / 2 - w / 2, sw / 2 + w / 2, sh / 2 + w / 2);
    a.pause = picture("pause.bmp", SpriteMode::Texture);
    w = sprite_width(a.pause) * sw / 800;
    corners(a.pause, sw / 2 - w / 2, 0, sw / 2 + w / 2, w);
    a.pauseBackground = picture("pausebackground.bmp", SpriteMode::Texture);
    corners(a.pauseBackground, 0, 0, sw, sh);
    // The same file as pauseBackground under an ID of its own; its corners are not set here.
    a.fadePicture = picture("pausebackground.bmp", SpriteMode::Texture);

    a.panelGrey = plain_quad(192, 192, 192);
    a.panelBlack = plain_quad(0, 0, 0);
    a.panelRed = plain_quad(255, 0, 0);
    a.panelWhite = plain_quad(255, 255, 255);

    a.menuContinue = picture("mi_continue.bmp");
    a.menuRestart = picture("mi_restart.bmp");
    a.menuMusic = picture("mi_bgmselect.bmp");
    a.menuMainMenu = picture("mi_mainmenu.bmp");
    a.menuQuitGame = picture("mi_quitgame.bmp");
    a.menuNo = picture("mi_no.bmp");
    a.menuYes = picture("mi_yes.bmp");
    a.menuStartRace = picture("mi_startrace.bmp");
    a.questionQuitGame = picture("msg_ingame_quitgame.bmp");
    a.questionRestart = picture("msg_ingame_restartrace.bmp");
    a.questionQuitRace = picture("msg_ingame_quitrace.bmp");
}

// Track pictures use fixed numbers instead of new IDs, because a face's type is at once its
// picture ID and the number in the member name.
void load_track_textures() {
    archive_open("trackdata_2.zeb");
    struct Fixed {
        i16 id;
        const char* member;
    };
    constexpr Fixed FIXED[11] = {{500, "track.jpg"},          {510, "track_hi.jpg"},
                                 {501, "track_fin.jpg"},      {502, "track_tnl.jpg"},
                                 {513, "track_tnl_hi.jpg"},   {504, "track_tnlcl.jpg"},
                                 {505, "track_wl.jpg"},       {506, "track_wld.jpg"},
                                 {511, "track_streifen.jpg"}, {512, "track_streifen_dunkel.jpg"},
                                 {503, "track_tnlwl.jpg"}};
    for (const Fixed& f : FIXED) {
        media_load("jpg", f.id, f.member, SpriteMode::Texture);
    }
    for (const TrackFace& face : trackFaces) {
        // Types outside the three ranges load nothing in this loop. Type 520, say, would be
        // ignored unless one of the ranges contains it.
        const i16 t = face.type;
        if (t >= FIELD_TEXTURE_FIRST && t <= FIELD_TEXTURE_LAST) {
            media_load("gfx", t, "field_" + std::to_string(t), SpriteMode::Texture);
        } else if (t >= BILLBOARD_PICTURE_FIRST && t <= BILLBOARD_PICTURE_LAST) {
            // Among the billboard pictures on faces, 706 alone is keyed with black; in the loop
            // over trackBillboards below, all of them are.
            if (t == 706) {
                sprite_set_default_key_colour(0, 0, 0);
            }
            media_load("gfx", t, "bb_" + std::to_string(t), SpriteMode::Texture);
            default_key_magenta();
        } else if (t >= OBJECT_PICTURE_FIRST && t <= OBJECT_PICTURE_LAST) {
            media_load("gfx", t, "object_" + std::to_string(t), SpriteMode::Texture);
        }
    }
    for (const Billboard& b : trackBillboards) {
        const i16 p = b.picture;
        if (p >= BILLBOARD_PICTURE_FIRST && p <= BILLBOARD_PICTURE_LAST) {
            sprite_set_default_key_colour(0, 0, 0);
            media_load("gfx", p, "bb_" + std::to_string(p), SpriteMode::Texture);
            default_key_magenta();
        }
    }
}

// Returns null for a type without a model, and load_objects then places the object with model -1.
const char* object_member(i16 type) {
    switch (type) {
    case 1:
        return "windkraftwerk03.prc";
    case 2:
        return "ampel.prc";
    case 3:
        return "helikopter_10.prc";
    default:
        return nullptr;
    }
}

// Loads from the file extracted last, so the caller must extract the member first. Calling it
// twice gives two independent models from one file.
i16 load_child(const std::string& member) {
    const i16 child = model_load(archive_extracted_name(), member.c_str());
    model_setup(child, 12, 1, 0, 0, 0, 0, 0, 1);
    return child;
}

// Turns trackObjects into placedObjects, loading one model per object type. trackObjects is used
// up on the way and is empty afterwards, so a second call places nothing until a track is loaded
// again. The anchors index trackVertices, which must be filled by then.
void load_objects() {
    objectChildModels = {};
    placedObjects.clear();
    if (settings.show3dObjects == 0) {
        trackObjects.clear();
        return;
    }
    if (!trackObjects.empty()) {
        archive_open("trackdata_3.zeb");
    }
    for (std::size_t i = 0; i < trackObjects.size(); ++i) {
        const TrackObject& object = trackObjects[i];
        PlacedObject placed;
        placed.model = -1; // an unknown type has no model and is not drawn
        placed.type = object.type;
        placed.anchor = object.anchor;
        placed.rotationX = object.rotationX;
        placed.rotationY = object.rotationY;
        placed.rotationZ = object.rotationZ;
        bool shared = false;
        // Looks for an earlier object of the same type. With types 1, 2, 1 the third object takes
        // the model of placedObjects[0], and nothing is loaded for it.
        for (std::size_t k = 0; k < i; ++k) {
            if (trackObjects[k].type == object.type) {
                placed.model = placedObjects[k].model;
                shared = true;
                break;
            }
        }
        const char* member = object_member(object.type);
        if (!shared && member != nullptr) {
            const bool helicopter = object.type == static_cast<i16>(PlacedObjectType::Helicopter);
            archive_extract(member);
            const i16 model = model_load(archive_extracted_name(), member);
            model_setup(model, 12, 1, 0, 0, 0, 0, 1, helicopter ? 0 : 1);
            // model_load reads the model section alone, so the file is read once more for the
            // object section behind it. This must happen before load_child, since
            // model_section_end refers to the file model_load read last.
            std::vector<u8> bytes;
            file_read_all(archive_extracted_name(), bytes);
            ObjectSection section;
            object_section_read(bytes.data(), bytes.size(), model_section_end(), helicopter,
                                section);
            i16 child = -1;
            i16 tail = -1;
            if (!section.childMember.empty()) {
                const std::string childMember = section.childMember;
                archive_extract(childMember);
                child = load_child(childMember);
                model_attach(model, child, section.child[0], section.child[1], section.child[2],
                             0.0f, 0.0f, 0.0f);
                model_set_sorted(child, 0);
                model_set_alpha(child, 255, 255);
                model_set_sort_scale(model, 0.8f);
                if (helicopter) {
                    // Main and tail rotor come from the same member, which is still extracted at
                    // this point.
                    tail = load_child(childMember);
                    model_attach(model, tail, section.second[0], section.second[1],
                                 section.second[2], 0.0f, 0.0f, 0.0f);
                    model_set_sorted(tail, 0);
                    model_set_alpha(tail, 255, 255);
                    // Turns the copy by a quarter and then shrinks it, to make a tail rotor out of
                    // the main one. Both calls read and write the loaded shape, so swapping them
                    // would shrink it along other axes.
                    model_rotate(tail, 0.0f, -PI / 2.0f, 0.0f, ModelBuffer::Loaded,
                                 ModelBuffer::Loaded);
                    model_scale(tail, 0.75f, 0.25f, 0.5f, ModelBuffer::Loaded, ModelBuffer::Loaded);
                }
            }
            model_scale(model, object.scaleX, object.scaleY, object.scaleZ, ModelBuffer::Loaded,
                        ModelBuffer::Loaded);
            // The child is a model of its own and is given the same scale as its parent; -1 means
            // the object has none.
            if (child >= 0) {
                model_scale(child, object.scaleX, object.scaleY, object.scaleZ, ModelBuffer::Loaded,
                            ModelBuffer::Loaded);
            }
            // Reached once per type, for its first object. The default case can only be the
            // helicopter, because object_member has a file for types 1, 2 and 3 alone.
            switch (object.type) {
            case 1:
                objectChildModels.turbineRotor = child;
                break;
            case 2:
                objectChildModels.trafficLamp = child;
                // Additive from the first frame on: the scenery animation sets this blend
                // only after a frame's objects are drawn, and the lamp's black parts,
                // alpha-blended, would cover the housing.
                model_set_blend(child, 5, 2, 5, 2);
                break;
            default:
                objectChildModels.mainRotor = child;
                objectChildModels.tailRotor = tail;
                raceState.hasHelicopter = 1;
                // The anchor is a vertex number; that vertex becomes the centre kept in
                // helicopterState.
                const TrackVertex& v = trackVertices[static_cast<std::size_t>(object.anchor)];
                helicopterState.centreX = v.x;
                helicopterState.centreY = v.y;
                helicopterState.centreZ = v.z;
                helicopterState.model = object.reserved;
                helicopterState.anchor = object.anchor;
                helicopterState.rotationX = object.rotationX;
                helicopterState.rotationY = object.rotationY;
                helicopterState.rotationZ = object.rotationZ;
                break;
            }
            archive_delete_extracted();
            placed.model = model;
            placed.scaleX = object.scaleX;
            placed.scaleY = object.scaleY;
            placed.scaleZ = object.scaleZ;
        }
        // Unknown types are added as well, otherwise the indexes of placedObjects and trackObjects
        // would no longer match.
        placedObjects.push_back(placed);
    }
    trackObjects.clear();
}

// The result starts the picture names, as in "desert_part1.jpg". Any set other than 1 or 2 counts
// as mountain.
const char* scenery_name(u8 set) {
    return set == 1 ? "desert" : set == 2 ? "city" : "mountain";
}

// Used in the middle of the texture names, as in "_pf_beton_x1.jpg". Any set other than 1 or 2
// gives grass.
const char* ground_name(u8 set) {
    return set == 1 ? "desert" : set == 2 ? "beton" : "grass";
}

} // namespace

// Spreads the segments along a quarter circle around the lower right screen corner, starting to
// its left and rising. On an 800 x 600 screen segment 0 gets x = 800 - 140 - 36 = 624 and y = 600
// - 36 = 564.
void race_assets_layout_rev_segments(int screenWidth, int screenHeight) {
    struct Correction {
        int segment, dx, dy;
    };
    // Shifts in pixels added to the computed places. Segment 1 comes out at (621, 556) on an 800 x
    // 600 screen and moves to (620, 556).
    constexpr Correction CORRECTIONS[16] = {{1, -1, 0},   {2, -2, 1},   {4, -2, 0},  {5, -2, 0},
                                            {7, -2, -1},  {8, -1, -1},  {11, 0, -1}, {13, 0, -1},
                                            {14, -1, -1}, {16, -1, -1}, {17, 0, -1}, {20, -1, -1},
                                            {22, 0, -2},  {23, 0, -2},  {25, 1, -2}, {26, 0, -2}};
    for (int n = 0; n < REV_SEGMENTS_USED; ++n) {
        RevSegment& s = raceAssets.revSegments[static_cast<std::size_t>(n)];
        const f32 a = static_cast<f32>(n) * (PI / 2.0f) / 27.0f + 3.0f * PI / 2.0f;
        // Every third segment sits 3 pixels nearer the corner than the others.
        const f32 r = n % 3 == 0 ? 140.0f : 143.0f;
        s.x =
            static_cast<i16>(screenWidth + static_cast<int>(std::nearbyint(std::sin(a) * r)) - 36);
        s.y =
            static_cast<i16>(screenHeight - static_cast<int>(std::nearbyint(std::cos(a) * r)) - 36);
        s.opacity = 255;
        s.flag = 0;
    }
    // The loop above sets x and y anew in each call, so the shifts do not add up when the layout
    // runs again.
    for (const Correction& c : CORRECTIONS) {
        RevSegment& s = raceAssets.revSegments[static_cast<std::size_t>(c.segment)];
        s.x = static_cast<i16>(s.x + c.dx);
        s.y = static_cast<i16>(s.y + c.dy);
    }
    // Must come after the loop, which sets all flags to 0.
    raceAssets.revSegments[0].flag = 1;
}

// Needs settings.selectedCar and the track's faces, billboards, objects, vertices and trackInfo to
// be in place. State from the last race is cleared first, then everything is loaded in the order
// below.
void race_load_assets() {
    // Nothing of the previous track may move a vertex of this one before the objects load.
    raceState.hasHelicopter = 0;
    placedObjects.clear();
    objectChildModels = {};
    // Each race starts the helicopter's flight afresh, so a race looks the same whatever ran
    // before it.
    helicopterState = {};
    const CarEntry& car = carList.at(settings.selectedCar);
    // The picture loaders expect magenta on entry and leave it set when they return.
    default_key_magenta();
    load_sounds(car);
    load_misc(car);
    load_track_textures();
    panorama_load(scenery_name(trackInfo.scenerySet));
    playfield_build(ground_name(trackInfo.groundSet));
    raceAssets.attachmentSave = media_new_memory_id();
    // Room for four attachments, allocated before any model of this race is loaded.
    memory_alloc(raceAssets.attachmentSave, 4 * MODEL_ATTACHMENT_BYTES);
    load_objects();
    // Opened after load_objects, which may have switched to the archive of the scenery objects.
    archive_open("cardata.zeb");
    car_load_models(car.objectName);
    archive_delete_extracted();
    systemState.pauseShot = media_new_graphics_id(true, false);
    // Creates pauseShot in full screen size from whatever the screen shows at this moment.
    sprite_grab(systemState.pauseShot, 0, 0, screenInfo.width, screenInfo.height);
}

// Puts the variables back to their defaults. Pictures, sounds, models and the attachment memory
// are not released here, and their IDs are gone from raceAssets afterwards.
void race_assets_reset() {
    raceAssets = {};
    placedObjects.clear();
    objectChildModels = {};
    helicopterState = {};
}

} // namespace brisko

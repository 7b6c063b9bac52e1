/*
 * Plays the songs of the playlist with up to two loaded at once: the current one in
 * musicState.handle and its successor, decoded ahead, in nextHandle. music_update is the per-frame
 * driver: it starts the title tune outside the player screens, takes over a successor that has
 * begun, prepares the next one, and otherwise applies the repeat mode once a song has ended.
 * playState ties the functions together: 1 is playing, 0 asks music_update to choose what follows,
 * and -1 keeps the player screens silent until a song is started. A playing_song of -1 stands for
 * the title tune, although it is loaded from playlist position 0.
 */
#include "music/player.h"

#include "archive/archive.h"
#include "music/playlist.h"
#include "platform/system.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisko {

MusicState musicState;

namespace {

constexpr const char* MUSIC_ARCHIVE = "Data/music.zeb";
constexpr const char* MUSIC_LOOSE_DIRECTORY = "Data/music/";

u32 g_random = 1;                 // the player's own draws, seeded for tests
std::vector<u8> g_titleTuneBytes; // read from the archive once

// The title tune from the music archive (or its loose-file directory).
const std::vector<u8>& title_tune_bytes(const std::string& member) {
    // An empty cache means not loaded yet or failed, so a failed read is tried again at the next
    // call.
    if (!g_titleTuneBytes.empty()) {
        return g_titleTuneBytes;
    }
    ArchiveDirectory directory;
    const std::string archive = path_resolve(MUSIC_ARCHIVE);
    // The loose directory is used when the archive's directory cannot be read. A readable archive
    // that lacks the member leaves the bytes empty.
    if (archive_read_directory(archive, directory) == ArchiveReadResult::Ok) {
        if (const ArchiveEntry* entry = archive_find_in(directory.entries, member)) {
            archive_load_member(archive, directory, *entry, g_titleTuneBytes);
        }
    } else {
        file_read_all((MUSIC_LOOSE_DIRECTORY + member).c_str(), g_titleTuneBytes);
    }
    return g_titleTuneBytes;
}

// The position is used unchecked and must be a valid playlist index.
MusicSong song_load(int position) {
    const Song& song = playlist[static_cast<std::size_t>(position)];
    const MusicKind kind = song.isStream != 0 ? MusicKind::Stream : MusicKind::Module;
    if (song.fromArchive != 0) {
        const std::vector<u8>& bytes = title_tune_bytes(song.path);
        return music_song_load_memory(bytes.data(), bytes.size(), kind);
    }
    return music_song_load(song.path.c_str(), kind);
}

void next_drop() {
    music_song_free(musicState.nextHandle);
    musicState.nextHandle = MUSIC_NONE;
    // -1 alone does not tell that nothing is queued, as the title tune is queued under -1 too;
    // nextHandle decides that.
    musicState.nextPosition = -1;
}

int active_count() {
    return static_cast<int>(std::count_if(playlist.begin(), playlist.end(),
                                          [](const Song& s) { return s.active != 0; }));
}

// The first active song after `position`, wrapping from the end to position 0.
int next_active_after(int position) {
    const int count = static_cast<int>(playlist.size());
    // The last step comes back to `position` itself, so a sole active song follows itself. From
    // position -1 the first candidate is 0. An empty playlist skips the loop and gives -1.
    for (int step = 1; step <= count; ++step) {
        // Adding count before the second remainder keeps the index from going negative when
        // position is below zero.
        const int candidate = ((position + step) % count + count) % count;
        if (playlist[static_cast<std::size_t>(candidate)].active != 0) {
            return candidate;
        }
    }
    return -1;
}

// What the repeat mode does when the loaded song has ended.
enum class Follow : u8 { Stop, Restart, Play };
struct Choice {
    Follow follow = Follow::Stop;
    int position = -1;
};

Choice repeat_choice() {
    const auto mode = static_cast<RepeatMode>(settings.repeatMode);
    if (mode == RepeatMode::Off) {
        return {};
    }
    if (mode == RepeatMode::Single) {
        // The active flags play no part here: the loaded song repeats even when it is not marked
        // active.
        return {Follow::Restart, musicState.playing_song};
    }
    const int active = active_count();
    if (active == 0) {
        return {};
    }
    if (active == 1) {
        return {Follow::Restart, musicState.playing_song};
    }
    const int playing = musicState.playing_song;
    if (mode == RepeatMode::All) {
        return {Follow::Play, next_active_after(playing)};
    }
    // With two active songs the other one is taken directly, so they alternate: with 2 and 5
    // active, 5 follows 2 and 2 follows 5. A uniform draw would often repeat the same song.
    if (active == 2) {
        for (std::size_t i = 0; i < playlist.size(); ++i) {
            if (playlist[i].active != 0 && static_cast<int>(i) != playing) {
                return {Follow::Play, static_cast<int>(i)};
            }
        }
    }
    // Uniform draws (the song that just ended may come again); a list of few active songs
    // among many would draw for a long time, so the draws are bounded.
    const auto count = static_cast<u32>(playlist.size());
    for (int draw = 0; draw < SHUFFLE_MAX_DRAWS; ++draw) {
        const u32 candidate = music_random(count);
        if (playlist[candidate].active != 0) {
            return {Follow::Play, static_cast<int>(candidate)};
        }
    }
    // At least three songs are active at this point, so the walk finds one.
    return {Follow::Play, next_active_after(playing)};
}

void choice_apply(const Choice& choice) {
    switch (choice.follow) {
    case Follow::Stop:
        // -1 rather than 0, or music_update would ask for a choice again in each following frame.
        musicState.playState = -1;
        break;
    case Follow::Restart:
        music_restart();
        break;
    case Follow::Play:
        music_play(choice.position);
        break;
    }
}

// Call it after musicState.handle is set, since the volume goes to that handle. Zeroing
// framesPlaying starts the guard period, during which the song is not tested for its end.
void started() {
    music_set_volume(settings.musicVolume);
    musicState.playState = 1;
    musicState.framesPlaying = 0;
    musicState.nowPlayingTimer = 0;
}

// Overwrites nextHandle without freeing it, so an earlier successor has to be dropped first. A
// negative position loads entry 0 but is stored unchanged, which lets music_update record the
// title tune as -1.
void next_arm(int position, bool forRace, bool onPlayerScreen) {
    const int load = position < 0 ? 0 : position;
    musicState.nextHandle = song_load(load);
    musicState.nextPosition = static_cast<i16>(position);
    // The conditions of the choice are stored with it, so next_prepare can tell when a change of
    // playlist, repeat mode or screen has made it stale.
    musicState.nextRevision = playlistRevision;
    musicState.nextRepeatMode = settings.repeatMode;
    musicState.nextOnPlayerScreen = onPlayerScreen ? 1 : 0;
    musicState.nextForRace = forRace ? 1 : 0;
    if (musicState.nextHandle != MUSIC_NONE) {
        // Set before the song is queued, so that it begins at the current volume.
        music_song_set_volume(musicState.nextHandle, settings.musicVolume * 255 / 100);
        music_song_play_after(musicState.nextHandle, musicState.handle);
    }
}

// Decides, once the loaded song has played through its guard frames, what follows it under
// the menu's rules, and decodes it ahead.
void next_prepare(bool onPlayerScreen) {
    // A song queued for a race counts as stale here, because the menu's rules did not choose it.
    const bool stale = musicState.nextRevision != playlistRevision ||
                       musicState.nextRepeatMode != settings.repeatMode ||
                       (musicState.nextOnPlayerScreen != 0) != onPlayerScreen ||
                       musicState.nextForRace != 0;
    if (musicState.nextHandle != MUSIC_NONE && stale) {
        next_drop();
    }
    if (musicState.nextHandle != MUSIC_NONE || musicState.handle == MUSIC_NONE) {
        return;
    }
    // Only outcomes that do not draw are tried every frame; a failed load is not retried
    // until something changes.
    if (!stale && musicState.nextPosition == -2) {
        return;
    }
    const Choice choice = repeat_choice();
    if (choice.follow == Follow::Stop) {
        // With nothing to follow outside the player screens, the title tune comes next.
        if (!onPlayerScreen) {
            next_arm(-1, false, onPlayerScreen);
        }
    } else {
        // A Restart also goes through next_arm: the same song is decoded a second time and queued
        // behind itself. The position of the choice matters here, whereas choice_apply restarts
        // the loaded handle and ignores it.
        next_arm(choice.position, false, onPlayerScreen);
    }
    if (musicState.nextHandle == MUSIC_NONE) {
        // -2 records that nothing follows or that the load failed. With the conditions stored
        // beside it, the test above skips further attempts until one of them changes; otherwise
        // shuffle would draw anew and a broken file would be reloaded in every frame.
        musicState.nextPosition = -2;
        musicState.nextRevision = playlistRevision;
        musicState.nextRepeatMode = settings.repeatMode;
        musicState.nextOnPlayerScreen = onPlayerScreen ? 1 : 0;
        musicState.nextForRace = 0;
    }
}

} // namespace

// Does not release a song already queued; call music_next_drop first when there may be one.
void music_next_arm(int position, bool forRace, bool onPlayerScreen) {
    next_arm(position, forRace, onPlayerScreen);
}

void music_next_drop() {
    next_drop();
}

bool music_start() {
    const bool available = music_library_start();
    systemState.musicAvailable = available ? 1 : 0;
    musicState.angleStep = (PI / 2.0f) / SPECTRUM_POINTS;
    return available;
}

void music_close() {
    if (systemState.musicAvailable != 0) {
        // Has to come before the library closes and before musicAvailable is cleared, because
        // music_stop does nothing once music is unavailable.
        music_stop(true);
        music_library_close();
    }
    systemState.musicAvailable = 0;
}

bool music_available() {
    return systemState.musicAvailable != 0 && music_library_available();
}

void music_play(int position) {
    if (!music_available() || position < 0 || position >= static_cast<int>(playlist.size())) {
        return;
    }
    // The song decoded ahead may be this very one: then it just goes on.
    const int nextLoads = musicState.nextPosition < 0 ? 0 : musicState.nextPosition;
    // Being decoded is not enough: a queued song still waiting for its turn is dropped and loaded
    // afresh, so a request by the user starts at once.
    if (musicState.nextHandle != MUSIC_NONE && nextLoads == position &&
        music_song_playing(musicState.nextHandle)) {
        music_song_free(musicState.handle);
        musicState.handle = musicState.nextHandle;
        // Ownership moves to handle; leaving the value here as well would let next_drop free the
        // playing song.
        musicState.nextHandle = MUSIC_NONE;
    } else {
        next_drop();
        music_song_stop(musicState.handle);
        music_song_free(musicState.handle);
        // A failed load is not reported here. playState still becomes 1, and music_song_has_ended
        // treats the missing handle as an ended song after the guard frames.
        musicState.handle = song_load(position);
        music_song_play(musicState.handle);
        music_song_set_looping(musicState.handle, false);
    }
    const Song& song = playlist[static_cast<std::size_t>(position)];
    musicState.songPath = song.path;
    musicState.playing_song = static_cast<i16>(position);
    // 1 for a module and 2 for a stream; music_position_bar relies on the 2.
    musicState.kind = static_cast<u8>(song.isStream + 1);
    started();
}

void music_restart() {
    if (!music_available()) {
        return;
    }
    // The successor was queued to follow the ending that is now put off, so it is dropped. The
    // loaded song itself is replayed without decoding it again.
    next_drop();
    music_song_play(musicState.handle);
    music_song_set_looping(musicState.handle, false);
    started();
}

void music_stop(bool release) {
    if (!music_available()) {
        return;
    }
    next_drop();
    music_song_stop(musicState.handle);
    // Freed whatever the play state: a song that ended or was stopped is released too.
    if (release) {
        music_song_free(musicState.handle);
        musicState.handle = MUSIC_NONE;
    }
    // 0 lets music_update pick a follower by the repeat mode. Callers that want silence set -1
    // after this call, as music_item_stop does.
    musicState.playState = 0;
}

void music_set_volume(int percent) {
    // 0..100 becomes 0..255, so 80 gives 204. Both handles get it, or the volume would jump when
    // the successor takes over.
    const int volume = std::clamp(percent * 255 / 100, 0, 255);
    music_song_set_volume(musicState.handle, volume);
    music_song_set_volume(musicState.nextHandle, volume);
}

void music_pause(bool pause) {
    // playState stays 1 during a pause, so the song still counts as the playing one.
    if (musicState.playState == 1) {
        music_song_set_paused(musicState.handle, pause);
    }
}

// Not a plain query: on finding the end it sets playState to 0, so it returns true once per ending
// and false afterwards.
bool music_song_has_ended() {
    if (musicState.playState != 1 || musicState.framesPlaying < MUSIC_GUARD_FRAMES) {
        return false;
    }
    // A song that failed to load has no handle: it has ended, or the music would stay
    // silent for good.
    if (musicState.handle == MUSIC_NONE || music_song_finished(musicState.handle)) {
        musicState.playState = 0;
        return true;
    }
    return false;
}

void music_update(bool onPlayerScreen) {
    // Counts up to the guard and stops there, so it cannot overflow.
    if (musicState.framesPlaying < MUSIC_GUARD_FRAMES) {
        ++musicState.framesPlaying;
    }
    if (!onPlayerScreen && musicState.playState != 1 && music_available()) {
        music_play(0);
        // music_play has just stored 0; -1 must be written after it to mark the title tune.
        musicState.playing_song = -1;
    }
    if (!music_available() || musicState.playState == -1 ||
        musicState.framesPlaying < MUSIC_GUARD_FRAMES) {
        return;
    }
    if (musicState.playState == 1) {
        const bool nextStarted =
            musicState.nextHandle != MUSIC_NONE && music_song_playing(musicState.nextHandle);
        if (nextStarted) {
            const int position = musicState.nextPosition;
            // The successor is already sounding, so music_play adopts its handle without a break.
            // playing_song is then written again because a title tune queued as -1 was passed as
            // 0.
            music_play(position < 0 ? 0 : position);
            musicState.playing_song = static_cast<i16>(position);
            return;
        }
        // When the song has ended, this call has set playState to 0 and control falls through to
        // the repeat choice below.
        if (!music_song_has_ended()) {
            next_prepare(onPlayerScreen);
            return;
        }
    }
    if (musicState.playState == 0) {
        choice_apply(repeat_choice());
    }
}

std::string music_elapsed_text() {
    if (musicState.playState != 1 || musicState.playing_song == -1) {
        return "-- : --";
    }
    // 125000 ms gives "02:05". Minutes are not wrapped into hours, so they may take more than two
    // digits.
    const i64 t = music_song_time_ms(musicState.handle);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(t / 60000),
                  static_cast<long long>((t % 60000) / 1000));
    return text;
}

void music_enter_menus() {
    music_stop(true);
    // Replaces the 0 left by music_stop, so the player screens begin silent instead of choosing a
    // song by the repeat mode.
    musicState.playState = -1;
}

void music_leave_menus() {
    music_stop(true);
}

bool music_item_play() {
    const int selected = musicState.selected_song;
    // The selected song is played again when it is the one that has just ended.
    const bool replay = selected >= 0 && musicState.playState != 1;
    // With nothing selected while the title tune plays, both values are -1 and the request is
    // refused.
    if ((selected == musicState.playing_song && !replay) || !music_available()) {
        return false;
    }
    music_play(selected);
    return true;
}

bool music_item_stop() {
    if (musicState.playState != 1 || musicState.playing_song == -1 || !music_available()) {
        return false;
    }
    music_stop(false);
    // The handle stays loaded, but -1 keeps the repeat mode from starting another song.
    musicState.playState = -1;
    musicState.playing_song = -1;
    return true;
}

bool music_item_previous() {
    if (musicState.playState == 0 || musicState.playing_song == -1 || !music_available()) {
        return false;
    }
    const int last = static_cast<int>(playlist.size()) - 1;
    // Steps through neighbouring positions whatever their active flags, wrapping from 0 to the
    // last song; music_item_next does the same in the other direction.
    music_play(musicState.playing_song == 0 ? last : musicState.playing_song - 1);
    return true;
}

bool music_item_next() {
    if (musicState.playState == 0 || musicState.playing_song == -1 || !music_available()) {
        return false;
    }
    const int last = static_cast<int>(playlist.size()) - 1;
    music_play(musicState.playing_song >= last ? 0 : musicState.playing_song + 1);
    return true;
}

bool music_item_repeat() {
    settings.repeatMode = static_cast<u8>((settings.repeatMode + 1) % 4);
    return true;
}

bool music_item_spectrum() {
    settings.spectrumMode = static_cast<u8>((settings.spectrumMode + 1) % 4);
    return true;
}

bool music_item_delete() {
    const int selected = musicState.selected_song;
    if (!playlist_delete(selected)) {
        return false;
    }
    // Deleting the song being played silences it without letting the repeat mode choose a
    // successor.
    if (musicState.playState == 1 && musicState.playing_song == selected) {
        music_stop(false);
        musicState.playState = -1;
    }
    if (musicState.playing_song == selected) {
        musicState.playing_song = -1;
    } else if (musicState.playing_song > selected) {
        // Songs behind the deleted one move up by one: with 5 playing, deleting 2 makes it 4.
        --musicState.playing_song;
    }
    const auto count = static_cast<int>(playlist.size());
    // The selection keeps its position and so falls on the song that moved up. After deleting the
    // last of five it goes from 4 to 3, and with an empty playlist it becomes -1.
    if (musicState.selected_song == count) {
        musicState.selected_song = static_cast<i16>(count - 1);
    }
    return true;
}

void music_row_click(int position, bool doubleClick) {
    if (position < 0 || position >= static_cast<int>(playlist.size())) {
        return;
    }
    musicState.selected_song = static_cast<i16>(position);
    if (doubleClick && music_available()) {
        musicState.playing_song = static_cast<i16>(position);
        music_play(position);
    }
}

PositionBar music_position_bar(bool dragging, f32 percent) {
    const bool songPlays = musicState.playState == 1 && musicState.playing_song != -1;
    // A stream of unknown length cannot be placed on the bar: it is shown like a module.
    const i64 length = songPlays && musicState.kind == 2 ? music_song_length(musicState.handle) : 0;
    if (dragging && songPlays) {
        if (length <= 0) {
            return {};
        }
        const f32 clamped = std::clamp(percent, 0.0f, 100.0f);
        // Muted while the knob is held, since the position is set anew in each call. The first
        // call after the release restores the volume below.
        music_song_set_volume(musicState.handle, 0);
        music_song_set_position(musicState.handle,
                                std::llround(static_cast<f64>(length) * clamped / 100.0));
        return {5, 1, clamped};
    }
    music_set_volume(settings.musicVolume);
    if (length <= 0) {
        return {};
    }
    const i64 position = music_song_position(musicState.handle);
    return {5, 1, static_cast<f32>(static_cast<f64>(position) * 100.0 / static_cast<f64>(length))};
}

void music_random_seed(u32 seed) {
    // xorshift never leaves a state of 0 and would return 0 for good, so that seed is replaced.
    g_random = seed != 0 ? seed : 1;
}

u32 music_random(u32 bound) {
    // xorshift32: the draws only need to be even and repeatable for tests.
    g_random ^= g_random << 13;
    g_random ^= g_random >> 17;
    g_random ^= g_random << 5;
    // The result lies in 0..bound - 1; the state advances even for a bound of 0.
    return bound == 0 ? 0 : g_random % bound;
}

void music_reset() {
    // Forgets the handles without freeing them, so loaded songs have to be released beforehand.
    musicState = MusicState{};
    g_random = 1;
    g_titleTuneBytes.clear();
}

} // namespace brisko

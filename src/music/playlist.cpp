/*
 * Keeps the song list in memory and mirrors it in a small text file. At start the title tune goes
 * in first, then the file's songs, then unreadable ones are dropped and the rest sorted; the order
 * matters because sorting, saving and deleting leave position 0 out and rely on the title tune
 * being there. Positions serve as song identities, so sorting and removal by path also rewrite the
 * selected and playing marks in musicState. A change to the list raises playlistRevision, by which
 * a choice made earlier can be recognised as stale.
 */
#include "music/playlist.h"

#include "music/player.h"
#include "platform/system.h"

#include <algorithm>
#include <numeric>

namespace brisko {

std::vector<Song> playlist;
u32 playlistRevision = 0;

namespace {

// Changes ASCII letters only, byte by byte, so the result does not depend on the locale and the
// bytes of UTF-8 characters pass through as they are.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Unsigned byte order, a prefix before the longer name.
bool name_less(const std::string& a, const std::string& b) {
    // Where char is signed, bytes from 0x80 up would count as negative and sort before the
    // letters; the casts put them after.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<u8>(x) < static_cast<u8>(y);
    });
}

// A position after the songs at `removed` (ascending) are gone: -1 when its own song went.
i16 position_after_erase(i16 position, const std::vector<int>& removed) {
    // A negative mark means no song and stays as it is.
    if (position < 0) {
        return position;
    }
    int shift = 0;
    for (int r : removed) {
        if (r == position) {
            return -1;
        }
        // Each removed song before the position pulls it down by one: with 2 and 4 removed,
        // position 5 becomes 3, position 1 stays and position 4 returned -1 above.
        shift += r < position ? 1 : 0;
    }
    return static_cast<i16>(position - shift);
}

bool readable_regular_file(const std::string& path) {
    // file_size is -1 for anything but a regular file (links followed): a FIFO named in the
    // list is never opened, so it cannot hang the start.
    if (file_size(path.c_str()) < 0) {
        return false;
    }
    // Having a size does not prove that the file may be read, so it is opened once as a test.
    File* file = file_open_read(path.c_str());
    if (file == nullptr) {
        return false;
    }
    static_cast<void>(file_close(file)); // read only: nothing to lose
    return true;
}

} // namespace

// The directory is cut off first, so a quote that opened the whole path goes with it:
// "/music/a.xm" in quotes leaves a.xm and a closing quote, which the second step cuts. A path
// ending in a slash gives an empty name.
std::string song_file_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!name.empty() && name.front() == '"') {
        name.erase(0, 1);
    }
    if (const std::size_t quote = name.find('"'); quote != std::string::npos) {
        name.resize(quote);
    }
    return name;
}

// Works on the file-name part, so a dot in a directory name does not count: /my.songs/tune has no
// extension, while a.b.xm gives xm.
std::string song_extension(const std::string& path) {
    const std::string name = song_file_name(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool song_is_module(const std::string& path) {
    const std::string extension = lower(song_extension(path));
    return extension == "mod" || extension == "s3m" || extension == "xm" || extension == "it" ||
           extension == "mid";
}

// Expects an empty list: nothing is cleared here, so a second call would append the title tune and
// the file's songs again.
void playlist_init() {
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_load();
    playlist_remove_missing();
    // Nothing is selected or playing yet; with both marks at -1 the sort has none to move.
    musicState.selected_song = -1;
    musicState.playing_song = -1;
    playlist_sort();
}

int playlist_add(const std::string& path, const std::string& title, u8 fromArchive, u8 active) {
    // A path the file could not hold (a line break ends its line) is no song of ours.
    const bool writable = path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    // A refused song leaves list and revision alone, so a caller can tell by the unchanged count.
    // Duplicates are accepted.
    if (static_cast<int>(playlist.size()) < PLAYLIST_MAX_SONGS && !path.empty() && writable) {
        Song song;
        song.path = path;
        song.title = title.empty() ? song_file_name(path) : title;
        song.fromArchive = fromArchive;
        song.isStream = song_is_module(path) ? 0 : 1;
        song.active = active;
        playlist.push_back(std::move(song));
        ++playlistRevision;
    }
    return static_cast<int>(playlist.size());
}

// Turns a line such as "1,/music/a.xm" into active 1 and the path after the comma. The last line
// needs no line end, and lines without a usable entry are skipped without stopping the rest.
std::vector<PlaylistEntry> playlist_parse(const u8* data, std::size_t size) {
    std::vector<PlaylistEntry> entries;
    std::size_t at = 0;
    while (at < size && entries.size() < static_cast<std::size_t>(PLAYLIST_MAX_SONGS)) {
        std::string line;
        bool tooLong = false;
        while (at < size) {
            const u8 c = data[at++];
            if (c == '\n' || c == 0) {
                break;
            }
            if (c == '\r') {
                // Makes CR LF one line end; the test keeps the index from passing the end when CR
                // is the last byte.
                at += at < size ? 1 : 0; // swallows the byte after it
                break;
            }
            if (line.size() < PLAYLIST_MAX_LINE) {
                line.push_back(static_cast<char>(c));
            } else {
                // Reading goes on to the line end, so the tail of an overlong line is not taken
                // for a line of its own.
                tooLong = true;
            }
        }
        const std::size_t first = line.find_first_not_of(' ');
        if (tooLong || first == std::string::npos) {
            continue;
        }
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);
        // "#" opens a comment (the header); one or two characters hold no path.
        if (line.front() == '#' || line.size() < 3) {
            // At least three characters guarantee that the path taken from index 2 is not empty.
            continue;
        }
        PlaylistEntry entry;
        entry.active = line[0] >= '1' && line[0] <= '9' ? 1 : 0;
        entry.path = line.substr(2);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Starts at 1 because playlist_init adds the title tune itself; saving it too would double it at
// the next start. A list holding only the title tune gives just the header.
std::vector<u8> playlist_format(const std::vector<Song>& songs) {
    std::string text = std::string(PLAYLIST_HEADER) + "\r\n";
    for (std::size_t i = 1; i < songs.size(); ++i) {
        text += std::to_string(songs[i].active) + "," + songs[i].path + "\r\n";
    }
    return std::vector<u8>(text.begin(), text.end());
}

void playlist_save() {
    // Through a temporary file and a rename: a crash mid-write keeps the old list.
    const std::vector<u8> bytes = playlist_format(playlist);
    file_write_all(PLAYLIST_FILE, bytes.data(), bytes.size());
}

// Appends to the current list. Entries pass through playlist_add, so its checks apply, and the
// empty title makes it use the file name.
void playlist_load() {
    std::vector<u8> bytes;
    if (file_size(PLAYLIST_FILE) < 0 || !file_read_all(PLAYLIST_FILE, bytes)) {
        // With no list file yet, one is created from the current list; during playlist_init that
        // is the header alone.
        playlist_save();
        return;
    }
    for (const PlaylistEntry& entry : playlist_parse(bytes.data(), bytes.size())) {
        playlist_add(entry.path, "", 0, entry.active);
    }
}

void playlist_remove_missing() {
    std::vector<int> removed;
    for (std::size_t i = 0; i < playlist.size(); ++i) {
        if (playlist[i].fromArchive == 0 && !readable_regular_file(playlist[i].path)) {
            removed.push_back(static_cast<int>(i));
        }
    }
    // Erases from the back so that the remaining indices stay valid: with 2 and 4 to remove,
    // erasing 2 first would move song 4 to 3.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        playlist.erase(playlist.begin() + *it);
    }
    musicState.selected_song = position_after_erase(musicState.selected_song, removed);
    musicState.playing_song = position_after_erase(musicState.playing_song, removed);
    // Raised only when a song went, so a check that finds nothing missing does not make earlier
    // choices stale.
    playlistRevision += removed.empty() ? 0 : 1;
}

void playlist_sort() {
    // The title tune and one song are already in order.
    if (playlist.size() < 3) {
        return;
    }
    // Sorts old positions instead of the songs, which leaves a map from old to new places for the
    // marks.
    std::vector<int> order(playlist.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::string> keys(playlist.size());
    for (std::size_t i = 0; i < playlist.size(); ++i) {
        keys[i] = lower(song_file_name(playlist[i].path));
    }
    // Begins at the second element so that the title tune keeps position 0 whatever its name.
    std::stable_sort(order.begin() + 1, order.end(), [&](int a, int b) {
        return name_less(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
    });
    std::vector<Song> sorted;
    sorted.reserve(playlist.size());
    std::vector<i16> newPosition(playlist.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(playlist[static_cast<std::size_t>(order[i])]));
        // order[i] is the old place of the song now at i. With order 0, 2, 1 the song from 2 lands
        // at 1, so a playing mark of 2 becomes 1.
        newPosition[static_cast<std::size_t>(order[i])] = static_cast<i16>(i);
    }
    playlist = std::move(sorted);
    for (i16* mark : {&musicState.selected_song, &musicState.playing_song}) {
        if (*mark >= 0 && static_cast<std::size_t>(*mark) < newPosition.size()) {
            *mark = newPosition[static_cast<std::size_t>(*mark)];
        }
    }
    ++playlistRevision;
}

// Position 0 is refused to protect the title tune. The marks in musicState are not moved here,
// unlike in playlist_remove_path.
bool playlist_delete(int position) {
    if (position < 1 || position >= static_cast<int>(playlist.size())) {
        return false;
    }
    playlist.erase(playlist.begin() + position);
    ++playlistRevision;
    return true;
}

// The same path may be listed more than once, so all matches are collected before erasing from the
// back. The marks are then shifted using the old positions.
int playlist_remove_path(const std::string& path) {
    std::vector<int> removed;
    for (std::size_t i = 1; i < playlist.size(); ++i) {
        if (playlist[i].fromArchive == 0 && playlist[i].path == path) {
            removed.push_back(static_cast<int>(i));
        }
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        playlist.erase(playlist.begin() + *it);
    }
    musicState.selected_song = position_after_erase(musicState.selected_song, removed);
    musicState.playing_song = position_after_erase(musicState.playing_song, removed);
    playlistRevision += removed.empty() ? 0 : 1;
    return static_cast<int>(playlist.size());
}

// Position 0 is allowed, so the title tune can take part as well, though playlist_format does not
// save its flag. The revision rises because a song chosen earlier may no longer be active.
void playlist_toggle_active(int position) {
    if (position >= 0 && position < static_cast<int>(playlist.size())) {
        Song& song = playlist[static_cast<std::size_t>(position)];
        song.active = song.active != 0 ? 0 : 1;
        ++playlistRevision;
    }
}

// Raises the revision, so choices made from the old list become stale; playlist_reset starts the
// count again at 0 instead.
void playlist_clear() {
    playlist.clear();
    ++playlistRevision;
}

void playlist_reset() {
    playlist.clear();
    playlistRevision = 0;
}

} // namespace brisko

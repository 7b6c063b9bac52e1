#pragma once

// The playlist: the built-in title tune at position 0, then the songs added from disk,
// sorted by file name, and its file "brisko.plc" in the game's base directory.

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

struct Song {
    std::string path;  // absolute on disk, or the member name of the title tune
    std::string title; // shown in the list; the file-name part when none was given
    u8 fromArchive = 0;
    u8 isStream = 0; // 0 for the module formats
    u8 active = 0;   // takes part in "All" and "Shuffle"
};

struct PlaylistEntry {
    u8 active = 0;
    std::string path;
};

constexpr const char* PLAYLIST_FILE = "brisko.plc";
constexpr const char* PLAYLIST_HEADER = "#Brisko - Playlist";
constexpr const char* TITLE_TUNE = "metroplx.s3m";
constexpr const char* TITLE_TUNE_CAPTION = "Title (Metroplex)";
constexpr std::size_t PLAYLIST_MAX_LINE = 4096; // bytes; a longer line is dropped whole
constexpr int PLAYLIST_MAX_SONGS = 32767;       // positions are 16-bit

extern std::vector<Song> playlist;
// Bumped by every change of the list or of a song's active flag, so that a choice made ahead
// of time (the next song decoded ahead) can tell it is stale.
extern u32 playlistRevision;

// The characters after the last '/'; a leading double quote is skipped and the name ends at
// the next one.
std::string song_file_name(const std::string& path);
// After the last dot of the file-name part; empty when there is none.
std::string song_extension(const std::string& path);
// "mod", "s3m", "xm", "it" and "mid", in any letter case.
bool song_is_module(const std::string& path);

void playlist_init();
// Appends a song (sorted in by the next playlist_sort); refused past PLAYLIST_MAX_SONGS.
// Returns the number of songs.
int playlist_add(const std::string& path, const std::string& title, u8 fromArchive, u8 active);
void playlist_save();
void playlist_load();
// Drops every disk song that is not a regular file that can be read.
void playlist_remove_missing();
// Sorts positions 1.. by lower-cased file-name part, keeping songs of equal names in their
// order; the selected and playing positions follow their songs.
void playlist_sort();
// False for a position below 1 or past the end.
bool playlist_delete(int position);
// Deletes every song with exactly this path; the selected and playing positions follow their
// songs and become -1 when theirs is deleted. Returns the number of songs.
int playlist_remove_path(const std::string& path);
void playlist_toggle_active(int position);
void playlist_clear();
void playlist_reset();

// The file format, apart from the disk: lines of "active,path" after the header.
std::vector<PlaylistEntry> playlist_parse(const u8* data, std::size_t size);
std::vector<u8> playlist_format(const std::vector<Song>& songs);

} // namespace brisko

#pragma once

// The file browser of the playlist editor: the roots of this system as its "drives" (the
// home directory, "/", then the mounted device file systems), the listing of the current
// directory (directories first, then the music files), and the marks of the files that are
// in the playlist. The editor screen draws from driveList and browserList.

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

struct DriveEntry {
    std::string name;     // the root's path: "/home/anna", "/", "/media/usb"
    std::string label;    // "Home", "Root", or the mount point's last component
    std::string location; // below the root: "" at the root, else "/music/mods"
};

enum class BrowserKind : u8 { File = 1, Directory = 2 };

struct BrowserEntry {
    BrowserKind kind = BrowserKind::File;
    std::string name; // as the system reports it (not always valid UTF-8)
    u8 marked = 0;    // files: 1 when in the playlist
};

extern std::vector<DriveEntry> driveList;
extern std::vector<BrowserEntry> browserList;
// 0 until the current directory has been read; a change of drive or directory sets it back.
extern u8 browserListed;

// The device file systems of a mount table (the text of /proc/self/mounts) as drives, in
// table order: pseudo file systems, "/" and mounts under /proc, /sys, /dev, /run and /boot
// (removable media under /run/media excepted) left out.
std::vector<DriveEntry> drive_mounts_parse(const std::string& table);
// Rebuilds the drive list and gives the remembered location (settings.browserLocation, the
// whole directory) to the drive it lies on, climbing up to a directory that can be read.
// Returns the number of drives.
int drive_list_build();
// The position of the current drive: settings.driveIndex, the last drive when it lies beyond
// the end, -1 without drives.
int browser_current_drive();
// "Home (/home/anna)".
std::string browser_drive_caption(int index);
// The current drive's root followed by its location; empty without drives.
std::string browser_directory();
// `directory` + "/" + `name`, without doubling the root's slash.
std::string browser_join(const std::string& directory, const std::string& name);

// "wav", "ogg", "mp3", "flac", "mid", "mod", "xm", "it" and "s3m", in any letter case.
bool browser_is_music_file(const std::string& name);
// Rebuilds the list for `directory`: ".", "..", the directories, the music files (regular
// files or links to them), each group by lower-cased name; names holding CR or LF are left
// out. Returns the number of entries, -1 when the directory cannot be listed.
int browser_read(const std::string& directory);
// True when a disk song of the playlist has exactly this path.
bool browser_in_playlist(const std::string& path);
// Reads the current directory when it has not been read; a directory that cannot be listed
// gives way to its nearest parent that can.
void browser_refresh();

void browser_select_drive(int index);
// A click on a file row adds it to the playlist or removes it; returns the number of songs
// afterwards, -1 for no file row.
int browser_click(int row);
// A double click on a directory row enters it ("." the drive's root, ".." the parent);
// false for no directory row.
bool browser_enter(int row);
// Mode 1 adds every unmarked file of the listing, mode 2 removes every marked one; then the
// playlist is sorted. Returns the number of songs.
int playlist_apply_browser(int mode, const std::string& directory);

void browser_reset();

} // namespace brisko

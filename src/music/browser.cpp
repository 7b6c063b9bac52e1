/*
 * Keeps the list of drives, each with its own location below its root, and the listing of the
 * current one. drive_list_build fills the drives and places the remembered directory on one of
 * them; browser_refresh then reads that directory while browserListed is 0. Entering a directory
 * or choosing another drive just changes the state and sets browserListed back to 0, so the disk
 * is read at the next refresh. Clicks on file rows change the playlist and keep the row's mark in
 * step with it. After each such move the full directory is copied to settings.browserLocation,
 * from which the next drive_list_build starts.
 */
#include "music/browser.h"

#include "music/playlist.h"
#include "platform/system.h"
#include "state/settings.h"

#include <algorithm>
#include <sstream>

namespace brisko {

std::vector<DriveEntry> driveList;
std::vector<BrowserEntry> browserList;
u8 browserListed = 0;

namespace {

constexpr const char* MOUNT_TABLE = "/proc/self/mounts";

// Changes ASCII letters alone, so the bytes of multi-byte UTF-8 characters pass through untouched
// and the result does not depend on the locale.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool holds_line_break(const std::string& name) {
    return name.find_first_of("\r\n") != std::string::npos;
}

// Byte order of the lower-cased names, a prefix before the longer name.
bool name_less(const BrowserEntry& a, const BrowserEntry& b) {
    const std::string x = lower(a.name);
    const std::string y = lower(b.name);
    // Compared as u8, bytes from 0x80 upwards sort after ASCII even where char is signed. Names
    // that differ just in case count as equal here.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<u8>(p) < static_cast<u8>(q);
    });
}

// The mount table writes blanks, tabs, line breaks and backslashes as \ooo.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three more characters must follow the backslash, all of them octal digits; otherwise it
        // is copied as it stands. "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a blank.
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                       field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) |
                                            ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            // Together with the loop's own ++i this passes the whole four-character escape.
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// The slash after the root matters: "/media/usb2" is not under "/media/usb". A root of "/" would
// match nothing but itself, which is why location_on and directory_of treat that drive separately.
bool under(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// Needed besides the "/dev/" test on the source: squashfs images, for example, are mounted from
// loop devices whose names do begin with "/dev/".
bool pseudo_file_system(const std::string& type) {
    static const char* const PSEUDO[] = {
        "proc",     "sysfs",       "tmpfs",      "devtmpfs",   "devpts",  "cgroup",  "cgroup2",
        "squashfs", "overlay",     "ramfs",      "securityfs", "debugfs", "tracefs", "pstore",
        "bpf",      "mqueue",      "hugetlbfs",  "configfs",   "fusectl", "autofs",  "nsfs",
        "efivarfs", "binfmt_misc", "rpc_pipefs", "selinuxfs"};
    return std::any_of(std::begin(PSEUDO), std::end(PSEUDO),
                       [&](const char* p) { return type == p; });
}

// The part of `path` below the drive's root, or false when it does not lie on the drive.
bool location_on(const DriveEntry& drive, const std::string& path, std::string& location) {
    if (drive.name == "/") {
        if (path.empty() || path.front() != '/') {
            return false;
        }
        // On the "/" drive the absolute path is itself the location, except that the root must
        // become "" to keep the form the other drives use.
        location = path == "/" ? "" : path;
    } else {
        if (!under(path, drive.name)) {
            return false;
        }
        location = path.substr(drive.name.size());
    }
    // Trailing slashes go, so a location is either empty or starts with a slash and ends without
    // one. Appending "/" + name and cutting at the last slash both rely on that form.
    while (!location.empty() && location.back() == '/') {
        location.pop_back();
    }
    return true;
}

std::string directory_of(const DriveEntry& drive) {
    if (drive.name == "/") {
        return drive.location.empty() ? "/" : drive.location;
    }
    return drive.name + drive.location;
}

// "/music/mods" gives "/music", then "". An empty location stays empty, so ".." at a drive's root
// remains there.
std::string parent_location(const std::string& location) {
    const std::size_t slash = location.rfind('/');
    return slash == std::string::npos ? std::string() : location.substr(0, slash);
}

void settings_sync() {
    settings.browserLocation = browser_directory();
}

// Climbs from a drive's location to the nearest directory that can be listed.
void location_climb(DriveEntry& drive) {
    // The entries are thrown away; just the success of dir_list counts. The climb ends at an empty
    // location without testing whether the root itself can be listed.
    std::vector<DirEntry> entries;
    while (!drive.location.empty() && !dir_list(directory_of(drive).c_str(), entries)) {
        drive.location = parent_location(drive.location);
    }
}

// The pointer leads into driveList and is invalid once that list is rebuilt or cleared.
DriveEntry* current_drive() {
    const int index = browser_current_drive();
    return index < 0 ? nullptr : &driveList[static_cast<std::size_t>(index)];
}

} // namespace

std::vector<DriveEntry> drive_mounts_parse(const std::string& table) {
    std::vector<DriveEntry> drives;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source;
        std::string point;
        std::string type;
        // Splitting at blanks works because the table escapes the blanks inside a mount point;
        // unescaping therefore has to wait until the fields are apart. Lines with fewer than three
        // fields are skipped.
        if (!(fields >> source >> point >> type)) {
            continue;
        }
        point = unescape(point);
        const bool excluded = under(point, "/proc") || under(point, "/sys") ||
                              under(point, "/dev") || under(point, "/boot") ||
                              (under(point, "/run") && !under(point, "/run/media"));
        if (source.rfind("/dev/", 0) != 0 || pseudo_file_system(type) || point == "/" ||
            point.empty() || point.front() != '/' || excluded || holds_line_break(point)) {
            continue;
        }
        // Cut before the duplicate test and the label: with a slash left at the end, the last
        // component would come out empty.
        while (point.size() > 1 && point.back() == '/') {
            point.pop_back();
        }
        // A point mounted twice is one drive.
        if (std::any_of(drives.begin(), drives.end(),
                        [&](const DriveEntry& d) { return d.name == point; })) {
            continue;
        }
        DriveEntry drive;
        drive.name = point;
        drive.label = point.substr(point.rfind('/') + 1);
        drives.push_back(std::move(drive));
    }
    return drives;
}

int drive_list_build() {
    driveList.clear();
    // The home directory goes in first, so it is driveList.front() when the mounts are compared
    // below. Without a usable home directory "/" takes that place.
    if (const std::string home = path_home(); !home.empty() && home != "/") {
        driveList.push_back({home, "Home", ""});
    }
    driveList.push_back({"/", "Root", ""});
    std::vector<u8> table;
    if (file_read_all(MOUNT_TABLE, table)) {
        for (DriveEntry& drive : drive_mounts_parse(std::string(table.begin(), table.end()))) {
            // A home directory that is a mount point of its own is already listed as "Home". "/"
            // needs no test here, as drive_mounts_parse drops it.
            if (drive.name != driveList.front().name) {
                driveList.push_back(std::move(drive));
            }
        }
    }
    // The location goes only to the drive it lies on: the remembered drive when it holds it,
    // else the drive with the longest root that does.
    const std::string& remembered = settings.browserLocation;
    std::string location;
    // "/" has just been added, so the list is not empty and the index is valid even if
    // settings.driveIndex was saved with more drives present.
    int owner = browser_current_drive();
    if (!location_on(driveList[static_cast<std::size_t>(owner)], remembered, location)) {
        owner = -1;
        std::size_t longest = 0;
        // "/home/anna/music" lies on both "/" and "/home/anna"; the longer root wins and leaves
        // the location "/music". This search is skipped when the current drive already holds the
        // path, so someone browsing from "/" stays on "/".
        for (std::size_t i = 0; i < driveList.size(); ++i) {
            std::string candidate;
            if (location_on(driveList[i], remembered, candidate) &&
                (owner < 0 || driveList[i].name.size() > longest)) {
                owner = static_cast<int>(i);
                longest = driveList[i].name.size();
                location = candidate;
            }
        }
        if (owner >= 0) {
            settings.driveIndex = static_cast<u8>(owner);
        }
    }
    // When no drive holds the remembered path, for instance because it is empty, the current drive
    // opens at its root.
    if (owner >= 0) {
        DriveEntry& drive = driveList[static_cast<std::size_t>(owner)];
        drive.location = location;
        location_climb(drive);
    }
    browserListed = 0;
    settings_sync();
    return static_cast<int>(driveList.size());
}

int browser_current_drive() {
    if (driveList.empty()) {
        return -1;
    }
    // The index is limited on reading and the setting itself stays as it was.
    return std::min<int>(settings.driveIndex, static_cast<int>(driveList.size()) - 1);
}

std::string browser_drive_caption(int index) {
    if (index < 0 || index >= static_cast<int>(driveList.size())) {
        return {};
    }
    const DriveEntry& drive = driveList[static_cast<std::size_t>(index)];
    return drive.label + " (" + drive.name + ")";
}

std::string browser_directory() {
    const DriveEntry* drive = current_drive();
    return drive == nullptr ? std::string() : directory_of(*drive);
}

// Playlist paths and the paths looked up for the marks are both built here, so they compare equal
// byte for byte.
std::string browser_join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') {
        return directory + name;
    }
    return directory + "/" + name;
}

bool browser_is_music_file(const std::string& name) {
    // The last dot decides: "a.tar.ogg" counts as ogg, while "track." has an empty extension and
    // is refused.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string extension = lower(name.substr(dot + 1));
    static const char* const MUSIC[] = {"wav", "ogg", "mp3", "flac", "mid",
                                        "mod", "xm",  "it",  "s3m"};
    return std::any_of(std::begin(MUSIC), std::end(MUSIC),
                       [&](const char* m) { return extension == m; });
}

int browser_read(const std::string& directory) {
    // Cleared before the directory is tried, so a failed read leaves an empty list rather than the
    // previous rows.
    browserList.clear();
    std::vector<DirEntry> entries;
    if (directory.empty() || !dir_list(directory.c_str(), entries)) {
        return -1;
    }
    std::vector<BrowserEntry> directories;
    std::vector<BrowserEntry> files;
    for (const DirEntry& entry : entries) {
        if (holds_line_break(entry.name)) {
            continue;
        }
        if (entry.isDirectory) {
            directories.push_back({BrowserKind::Directory, entry.name, 0});
        } else if (entry.isRegular && browser_is_music_file(entry.name)) {
            files.push_back({BrowserKind::File, entry.name, 0});
        }
    }
    // Names equal but for case keep the order in which dir_list gave them.
    std::stable_sort(directories.begin(), directories.end(), name_less);
    std::stable_sort(files.begin(), files.end(), name_less);
    browserList.push_back({BrowserKind::Directory, ".", 0});
    browserList.push_back({BrowserKind::Directory, "..", 0});
    browserList.insert(browserList.end(), directories.begin(), directories.end());
    for (BrowserEntry& file : files) {
        file.marked = browser_in_playlist(browser_join(directory, file.name)) ? 1 : 0;
        browserList.push_back(std::move(file));
    }
    return static_cast<int>(browserList.size());
}

bool browser_in_playlist(const std::string& path) {
    return std::any_of(playlist.begin(), playlist.end(), [&](const Song& song) {
        // The path of an archive song names a member of the archive, not a file on disk, so such
        // songs are passed over.
        return song.fromArchive == 0 && song.path == path;
    });
}

void browser_refresh() {
    if (browserListed != 0) {
        return;
    }
    DriveEntry* drive = current_drive();
    if (drive == nullptr) {
        browserList.clear();
        return;
    }
    // A directory that has gone (or cannot be read) would list nothing, not even "..": the
    // listing climbs to the nearest parent that lists instead.
    while (browser_read(directory_of(*drive)) < 0) {
        if (drive->location.empty()) {
            return; // the root itself: read again in the next frame
        }
        drive->location = parent_location(drive->location);
    }
    browserListed = 1;
    settings_sync();
}

void browser_select_drive(int index) {
    if (index < 0 || index >= static_cast<int>(driveList.size())) {
        return;
    }
    // Each drive keeps its location, so coming back to a drive reopens the directory it was left
    // in.
    settings.driveIndex = static_cast<u8>(index);
    browserList.clear();
    browserListed = 0;
    settings_sync();
}

int browser_click(int row) {
    if (row < 0 || row >= static_cast<int>(browserList.size()) ||
        browserList[static_cast<std::size_t>(row)].kind != BrowserKind::File) {
        return -1;
    }
    BrowserEntry& entry = browserList[static_cast<std::size_t>(row)];
    const std::string path = browser_join(browser_directory(), entry.name);
    if (entry.marked != 0) {
        entry.marked = 0;
        return playlist_remove_path(path);
    }
    const std::size_t before = playlist.size();
    const int count = playlist_add(path, "", 0, 1);
    // The mark follows the actual growth of the playlist, so a file that playlist_add did not
    // append stays unmarked.
    entry.marked = playlist.size() > before ? 1 : 0;
    return count;
}

bool browser_enter(int row) {
    DriveEntry* drive = current_drive();
    if (drive == nullptr || row < 0 || row >= static_cast<int>(browserList.size()) ||
        browserList[static_cast<std::size_t>(row)].kind != BrowserKind::Directory) {
        return false;
    }
    // A reference into browserList: it has to be used up before the list is cleared below.
    const std::string& name = browserList[static_cast<std::size_t>(row)].name;
    if (name == ".") {
        drive->location.clear();
    } else if (name == "..") {
        drive->location = parent_location(drive->location);
    } else {
        drive->location += "/" + name;
    }
    // Rows hold bare names, which are joined to the current directory on a click. Old rows must
    // therefore not outlive the change of location.
    browserList.clear();
    browserListed = 0;
    settings_sync();
    return true;
}

int playlist_apply_browser(int mode, const std::string& directory) {
    for (BrowserEntry& entry : browserList) {
        if (entry.kind != BrowserKind::File) {
            continue;
        }
        const std::string path = browser_join(directory, entry.name);
        // Testing the mark keeps a file already in the playlist from being added a second time.
        // Any mode other than 1 or 2 changes no entry and just sorts.
        if (mode == 1 && entry.marked == 0) {
            const std::size_t before = playlist.size();
            playlist_add(path, "", 0, 1);
            entry.marked = playlist.size() > before ? 1 : 0;
        } else if (mode == 2 && entry.marked != 0) {
            playlist_remove_path(path);
            entry.marked = 0;
        }
    }
    playlist_sort();
    return static_cast<int>(playlist.size());
}

// The saved drive index and location in settings stay, so a later drive_list_build can find its
// way back.
void browser_reset() {
    driveList.clear();
    browserList.clear();
    browserListed = 0;
}

} // namespace brisko

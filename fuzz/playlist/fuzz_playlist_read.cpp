// Fuzzes the playlist file: whatever the bytes, the reader keeps to its limits, and what it
// read survives a write and a second read unchanged.

#include "music/playlist.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    const std::vector<PlaylistEntry> entries = playlist_parse(data, size);
    if (entries.size() > static_cast<std::size_t>(PLAYLIST_MAX_SONGS)) {
        std::abort();
    }
    // Entries are added from index 1, behind one default song. The size comparison below can hold
    // only if playlist_format leaves that first element out.
    std::vector<Song> songs(1);
    for (const PlaylistEntry& entry : entries) {
        // The length test comes first so that back() is never called on an empty path. The
        // explicit length 3 puts the NUL into the search set; without it the string would end
        // before it.
        const bool sound =
            entry.path.size() >= 1 && entry.path.size() <= PLAYLIST_MAX_LINE - 2 &&
            entry.path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos &&
            entry.active <= 1 && entry.path.back() != ' ';
        if (!sound) {
            std::abort();
        }
        Song song;
        song.path = entry.path;
        song.active = entry.active;
        songs.push_back(song);
    }
    const std::vector<u8> written = playlist_format(songs);
    const std::vector<PlaylistEntry> again = playlist_parse(written.data(), written.size());
    // Comparing the sizes first keeps the loop below within both lists.
    if (again.size() != entries.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < again.size(); ++i) {
        if (again[i].path != entries[i].path || again[i].active != entries[i].active) {
            std::abort();
        }
    }
    return 0;
}

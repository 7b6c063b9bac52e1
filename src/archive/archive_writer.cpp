/*
 * Builds the whole archive in memory and then swaps it into place through a temporary file.
 * archive_write first validates and, if asked, packs every member while adding up the header size,
 * then writes the directory with absolute offsets, and last appends the stored bytes in the same
 * member order. Nothing touches the disk until all checks have passed.
 */
#include "archive/archive_writer.h"

#include "archive/archive_format.h"

#include <cstdio>
#include <limits>

namespace brisko {

namespace {

void put_text(std::vector<u8>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// text.
bool fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

} // namespace

std::vector<u8> pack_build(const std::vector<std::vector<u8>>& entries, int level) {
    std::vector<u8> pack;
    for (const auto& entry : entries) {
        // An empty entry cannot be stored (its length would read as damage), as in pack_add_buffer.
        if (!entry.empty()) {
            pack_entry_encode(entry.data(), entry.size(), level, pack);
        }
    }
    return pack;
}

bool archive_write(const std::string& path, const std::string& description, bool packed, int level,
                   const std::vector<ArchiveMemberData>& members, std::string* error) {
    // The count is stored as an i16, so 32767 members is the limit.
    if (members.size() > static_cast<std::size_t>(std::numeric_limits<i16>::max())) {
        return fail(error, "too many members for one archive");
    }
    if (!archive_text_field_ok(description)) {
        return fail(error, "the description holds a line end or NUL");
    }

    std::vector<std::vector<u8>> stored;
    stored.reserve(members.size());
    // Magic, count, description, reserved word, empty text and packed flag, with one NUL per text.
    // This must match the puts below byte for byte, or every offset shifts. With an empty
    // description it is 22; members "a" and "bc" add 14 and 15, so the first member's bytes start
    // at 51.
    u64 headerSize =
        std::char_traits<char>::length(ARCHIVE_MAGIC) + 1 + 2 + description.size() + 1 + 4 + 1 + 1;
    for (const auto& member : members) {
        if (member.name.empty() || !archive_text_field_ok(member.name)) {
            return fail(error, "bad member name \"" + member.name + "\"");
        }
        if (member.bytes.size() > std::numeric_limits<u32>::max()) {
            return fail(error, "member " + member.name + " is too large");
        }
        if (packed) {
            if (member.bytes.empty()) {
                return fail(error, "empty member " + member.name + " cannot be stored packed");
            }
            // Filled only for a packed archive, one pack per member, so that stored[i] belongs to
            // members[i].
            stored.push_back(pack_build({member.bytes}, level));
        }
        headerSize += member.name.size() + 1 + 12;
    }

    std::vector<u8> out;
    put_text(out, ARCHIVE_MAGIC);
    put_i16(out, static_cast<i16>(members.size()));
    put_text(out, description);
    put_u32(out, 0);
    put_text(out, "");
    out.push_back(packed ? 1 : 0);

    u64 offset = headerSize;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const u64 storedSize = packed ? stored[i].size() : members[i].bytes.size();
        // Checks the end of the member, not just its start, and comes before the casts to 32 bits
        // that would cut off a larger value.
        if (offset + storedSize > std::numeric_limits<u32>::max()) {
            return fail(error, "archive larger than 4 GiB");
        }
        put_text(out, members[i].name);
        put_u32(out, static_cast<u32>(members[i].bytes.size()));
        // Zero in a plain archive, where the reader goes by the size field instead.
        put_u32(out, packed ? static_cast<u32>(storedSize) : 0);
        put_u32(out, static_cast<u32>(offset));
        offset += storedSize;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& bytes = packed ? stored[i] : members[i].bytes;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }

    // Written beside the target and renamed, so a failed build never leaves half an archive.
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        return fail(error, "cannot create " + temp);
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Buffered data may reach the disk only at the close, so its result counts as much as that of
    // the write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return fail(error, "cannot write " + path);
    }
    return true;
}

} // namespace brisko

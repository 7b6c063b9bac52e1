// zebtool records: the records table of a records file in readable form.

#include "zebtool/zebtool.h"

#include "archive/pack.h"
#include "records/records.h"

#include <cmath>
#include <cstdio>

namespace brisko::zebtool {

namespace {

// Prints the first entry of a records pack as a tab-separated table, one line per track and
// direction. The entry is copied out and the pack closed before anything is checked, so later
// returns need no cleanup. The number of tracks is not stored separately but follows from the
// table's size, which must pass the checks before any record is decoded.
int run_records(const Args& args) {
    if (args.size() != 1) {
        return fail("records needs FILE");
    }
    if (!pack_open(args[0])) {
        return fail("cannot open " + args[0]);
    }
    const u8* entry = pack_read_next();
    std::vector<u8> table;
    if (entry != nullptr) {
        table.assign(entry, entry + pack_last_length());
    }
    pack_close();
    if (entry == nullptr) {
        return fail("damaged records file " + args[0] + ": no readable entry");
    }
    // Each track has two records, one per direction.
    const std::size_t rowBytes = 2 * RECORD_ENTRY_SIZE;
    const int tracks = static_cast<int>(table.size() / rowBytes);
    // The remainder test catches stray bytes that the division above would silently drop.
    if (table.size() % rowBytes != 0 || !records_table_valid(table, tracks)) {
        return fail("damaged records file " + args[0] + ": not a records table (" +
                    std::to_string(table.size()) + " bytes)");
    }
    std::printf("track\tdirection\tlap time\taverage speed\tcar\tgearbox\tid\n");
    for (int direction = 0; direction < 2; ++direction) {
        for (int track = 0; track < tracks; ++track) {
            // All forward records come first, then all reverse ones. With 10 tracks, track 3 in
            // reverse is record 3 + 10 = 13.
            const std::size_t at = RECORD_ENTRY_SIZE * static_cast<std::size_t>(track) +
                                   RECORD_ENTRY_SIZE * static_cast<std::size_t>(direction) *
                                       static_cast<std::size_t>(tracks);
            const RecordEntry record = record_decode(table.data() + at);
            // Milliseconds are rounded down, so 999.7 prints as 999 and not as a four-digit 1000.
            std::printf("%d\t%s\t%u:%02u.%03d\t%.3f km/h\t%u\t%s\t%d\n", track,
                        direction == 0 ? "forward" : "reverse", record.minutes, record.seconds,
                        static_cast<int>(std::floor(record.milliseconds)),
                        static_cast<double>(record.averageSpeed), record.carIndex,
                        record.automatic != 0 ? "automatic" : "manual", record.recordId);
        }
    }
    return 0;
}

const CommandRegistrar RECORDS({"records", "FILE", run_records});

} // namespace

} // namespace brisko::zebtool

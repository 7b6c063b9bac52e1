// Runs the built zebtool on fixtures made by our own writer and the game's records code.

#include "archive/archive_fixture.h"
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "common/image.h"
#include "content/object_format.h"
#include "records/records.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace brisko {
namespace {

using testing::bytes_of;
using testing::ProgramDirTest;
using testing::sample_bytes;

struct RunResult {
    int status = -1; // exit status; -1 when the tool did not exit normally (a crash)
    std::string out;
    std::string err;
};

// Each test prepares its input in dir_, lets the tool work there through run(), and reads the
// results back from the same place.
class ZebtoolTest : public ProgramDirTest {
protected:
    RunResult run(const std::string& arguments) {
        // Both streams go to files in dir_, and the shell empties those files at each run, so a
        // result never holds text of an earlier one.
        const std::string command =
            "cd '" + dir_.string() + "' && '" ZEBTOOL_PATH "' " + arguments + " >zt.out 2>zt.err";
        const int raw = std::system(command.c_str());
        RunResult result;
        // The raw value is a wait status; the exit code has to be unpacked from it.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        auto out = read("zt.out");
        auto err = read("zt.err");
        result.out.assign(out.begin(), out.end());
        result.err.assign(err.begin(), err.end());
        return result;
    }

    // Exit status 1 and exactly one line of message.
    void expect_one_line_failure(const std::string& arguments) {
        SCOPED_TRACE(arguments);
        const RunResult result = run(arguments);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err.rfind("zebtool: ", 0), 0u) << result.err;
        // Counting newlines also requires the message to end with one: text without a line end
        // gives 0 and fails just as two lines do.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
};

TEST_F(ZebtoolTest, PackAndUnpackRoundTripEveryFile) {
    // Text that repeats, a long block and a single byte, so that the round trip covers a
    // compressible, a large and a very small file.
    const std::vector<std::vector<u8>> files = {
        bytes_of("hello hello hello hello\n"), sample_bytes(20000), {0x99}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        write("in" + std::to_string(i), files[i]);
    }
    // The empty string leaves the option out and so runs the tool's default level.
    for (const std::string level : {"", "--level 0 ", "--level 4 "}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(run("pack " + level + "out.pack in0 in1 in2").status, 0);
        ASSERT_EQ(run("unpack out.pack outdir").status, 0);
        // A pack keeps no names: unpack numbers the files in the order they were packed, so in0
        // comes back as outdir/0.
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(read("outdir/" + std::to_string(i)), files[i]);
        }
        EXPECT_FALSE(exists("outdir/3"));
    }
    // Default level 8 gives what the writer library gives.
    ASSERT_EQ(run("pack out.pack in0 in1 in2").status, 0);
    // The last pass of the loop left a level 4 pack behind, which is why the files are packed
    // again before the bytes are compared.
    EXPECT_EQ(read("out.pack"), pack_build(files, 8));
}

TEST_F(ZebtoolTest, CreateListAndExtractAsTheGameFindsMembers) {
    write("src/Titel.JPG", sample_bytes(3000, 3));
    write("src/track.rtc", bytes_of("track data"));
    write("src/empty.txt", {});
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        // The empty file takes part only in the plain archive, since a packed one refuses it, as
        // checked after the loop.
        const std::string files =
            packed ? "src/Titel.JPG src/track.rtc" : "src/Titel.JPG src/track.rtc src/empty.txt";
        ASSERT_EQ(run(std::string("create ") + (packed ? "--packed " : "") +
                      "--description 'Some words' out.zeb " + files)
                      .status,
                  0);
        // The directory is read by the library and not by the tool, so the listing below is
        // compared with an independent reading of the same file.
        ArchiveDirectory directory;
        ASSERT_EQ(archive_read_directory(path("out.zeb").string(), directory),
                  ArchiveReadResult::Ok);
        EXPECT_EQ(directory.description, "Some words");
        EXPECT_EQ(directory.packed, packed ? 1 : 0);

        const RunResult list = run("list out.zeb");
        ASSERT_EQ(list.status, 0);
        std::ostringstream expected;
        for (const auto& e : directory.entries) {
            expected << e.name << '\t' << e.size << '\t' << e.storedSize << '\t' << e.offset
                     << '\n';
        }
        EXPECT_EQ(list.out, expected.str());
        // The member name drops the src/ folder but keeps its upper and lower case.
        EXPECT_EQ(directory.entries[0].name, "Titel.JPG");

        // Lookup ignores case: Titel.JPG is found as titel.jpg, and track.rtc as TRACK.RTC.
        ASSERT_EQ(run("extract out.zeb titel.jpg got.jpg").status, 0);
        EXPECT_EQ(read("got.jpg"), sample_bytes(3000, 3));
        ASSERT_EQ(run("extract out.zeb TRACK.RTC got.rtc").status, 0);
        EXPECT_EQ(read("got.rtc"), bytes_of("track data"));
        expect_one_line_failure("extract out.zeb missing.bmp got.bmp");
    }
    // An empty file cannot become a pack.
    expect_one_line_failure("create --packed out.zeb src/empty.txt");
    // Names the game could not tell apart.
    write("other/titel.jpg", bytes_of("x"));
    // Without their folders the names are Titel.JPG and titel.jpg, which differ only in case, so
    // the second could never be looked up.
    expect_one_line_failure("create out.zeb src/Titel.JPG other/titel.jpg");
}

TEST_F(ZebtoolTest, RecordsPrintsTheTable) {
    // Must come before the records calls, so that they use brisko.rec in the test's directory, the
    // file that the tool reads below.
    path_set_base(dir_.string());
    records_reset();
    records_load(0, 0);
    bestLap.minutes = 1;
    bestLap.seconds = 5;
    bestLap.milliseconds = 250.0f;
    bestLap.averageSpeed = 140.5f;
    bestLap.carIndex = 3;
    bestLap.automatic = 0;
    bestLap.recordId = 4711;
    // Stores the lap for track 2 in direction 1, which the tool prints as reverse.
    records_save(2, 1);
    const RunResult result = run("records brisko.rec");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    // A heading and eight records: four tracks in two directions. All forward rows come first, so
    // track 2 in reverse is row 1 + 4 + 2 = 7.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "track\tdirection\tlap time\taverage speed\tcar\tgearbox\tid");
    // A record that was never driven still has its row, with the values left by records_reset.
    EXPECT_EQ(rows[1], "0\tforward\t4:00.000\t100.001 km/h\t0\tautomatic\t0");
    EXPECT_EQ(rows[7], "2\treverse\t1:05.250\t140.500 km/h\t3\tmanual\t4711");
}

TEST_F(ZebtoolTest, DamagedInputGivesOneLineAndStatusOne) {
    std::string error;
    ASSERT_TRUE(archive_write(path("good.zeb").string(), "good", true, 8,
                              {{"a.txt", sample_bytes(400)}, {"b.txt", sample_bytes(900, 2)}},
                              &error));
    const auto good = read("good.zeb");
    // The cuts run from an empty file to one that lacks just its last byte; list has to refuse
    // even that one, although it prints no member data.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{13}, std::size_t{20},
                            std::size_t{40}, good.size() - 1}) {
        write("cut.zeb", std::vector<u8>(good.begin(), good.begin() + static_cast<long>(cut)));
        expect_one_line_failure("list cut.zeb");
        expect_one_line_failure("extract cut.zeb b.txt x");
    }
    // The file keeps its full length here and only two bytes near the start change, so list cannot
    // refuse it for being cut short.
    auto many = good;
    many[13] = 0xFF;
    many[14] = 0x7F;
    write("many.zeb", many);
    expect_one_line_failure("list many.zeb");

    // A member whose pack is damaged: the directory is fine, the member is not.
    ArchiveDirectory directory;
    ASSERT_EQ(archive_read_directory(path("good.zeb").string(), directory), ArchiveReadResult::Ok);
    auto badMember = good;
    // entries[1] is b.txt. XOR with 0xFF changes the byte whatever it held, so the damage is
    // certain.
    badMember[directory.entries[1].offset + 8] ^= 0xFF;
    write("badmember.zeb", badMember);
    // Listing reads no member data and still succeeds; only extract, which has to unpack b.txt,
    // notices the damage.
    EXPECT_EQ(run("list badmember.zeb").status, 0);
    expect_one_line_failure("extract badmember.zeb b.txt x");

    write("random.bin", sample_bytes(5000, 7));
    write("empty.bin", {});
    const auto pack = pack_build({sample_bytes(3000)}, 8);
    write("cut.pack", std::vector<u8>(pack.begin(), pack.end() - 7));
    write("short.pack", {1, 0, 0, 0, 1});
    // Besides damaged files the list holds intact ones of the wrong kind, such as good.zeb given
    // as records, and a level above the default of 8.
    for (const char* args :
         {"list random.bin", "list empty.bin", "list missing.zeb", "unpack random.bin out",
          "unpack empty.bin out", "unpack cut.pack out", "unpack short.pack out",
          "records random.bin", "records empty.bin", "records cut.pack", "records good.zeb",
          "pack out.pack empty.bin", "pack out.pack missing.bin",
          "pack --level 9 out.pack random.bin", "extract random.bin a x"}) {
        expect_one_line_failure(args);
    }
    // A records file holding a table with an impossible lap.
    std::vector<u8> table(128, 0);
    // The table sits in a proper pack, so unpacking succeeds and the refusal has to come from
    // checking the lap itself.
    table[1] = 99;
    write("bad.rec", pack_build({table}, 0));
    expect_one_line_failure("records bad.rec");
}

// The textures inside an object file are on the sheet too, stretched as the faces that use
// them stretch them: a square picture on a quad four times as wide as high shows 4 : 1.
TEST_F(ZebtoolTest, SheetShowsObjectTexturesAtTheAspectOfTheirFaces) {
    // The quad runs from 0 to 4 in x and from 0 to -1 in z, which makes the 4 : 1 shape. The 7 in
    // the face refers to the texture numbered 7, a square of 32 by 32 pixels in one flat green.
    ObjectModel model;
    model.vertices = {{1, 0, 0, 0}, {2, 4, 0, 0}, {3, 4, 0, -1}, {4, 0, 0, -1}};
    model.faces = {{1, {1, 2, 3, 4}, 7}};
    model.textures = {{7, "plate", tools::bmp_encode(tools::Image(32, 32, tools::rgb(0, 200, 0)))}};
    ASSERT_TRUE(archive_write(path("objects.zeb").string(), "objects", false, 0,
                              {{"plate.prc", object_model_write(model)}}));
    ASSERT_EQ(run("sheet objects.zeb sheet.bmp").status, 0);
    const std::vector<u8> bytes = read("sheet.bmp");
    tools::Image page;
    ASSERT_TRUE(tools::image_decode(bytes.data(), bytes.size(), page));
    // The box starts inside out, so if no green pixel turns up x1 stays below x0 and the ASSERT
    // stops the test before the division.
    int x0 = page.width, x1 = -1, y0 = page.height, y1 = -1;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.at(x, y) == tools::rgb(0, 200, 0)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    ASSERT_GE(x1, x0);
    // Both ends belong to the box, hence the + 1. With a width of 128 the tolerance allows heights
    // from 31 to 33: 128 / 33 is 3.88, while 128 / 34 is 3.76 and fails.
    EXPECT_NEAR(static_cast<double>(x1 - x0 + 1) / (y1 - y0 + 1), 4.0, 0.2);
}

} // namespace
} // namespace brisko

/*
 * Loads the same pictures and sounds from a plain archive, a packed archive and a loose directory,
 * and expects the same result from each. MediaTest writes the set and opens it before each test;
 * the tests load by kind, ID and member name, then look at sprites, quads, sounds and mediaLists.
 * MediaIdTest needs no archive and drives the ID allocators directly. The media state is global,
 * so media_free_all separates steps that reuse an ID.
 */
#include "archive/archive_writer.h"
#include "archive_fixture.h"
#include "common/image.h"
#include "platform/system.h"

namespace brisko {
namespace {

using testing::bytes_of;
using testing::ProgramDirTest;
using testing::wav_bytes;
using testing::zeb_warning;

// One flat colour, so a single pixel tells which picture was loaded.
std::vector<u8> picture(int width, int height, u32 colour) {
    return tools::bmp_encode(tools::Image(width, height, colour));
}

constexpr u32 RED = tools::rgb(200, 10, 10);
constexpr u32 BLUE = tools::rgb(10, 10, 200);

// The parameter is the storage layout, 0 to 2, so each TEST_P body runs three times.
class MediaTest : public ProgramDirTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        // Wav loads do nothing while this flag is 0, so the assertion stops the test before the
        // sound checks could mislead.
        systemState.soundAvailable = sound_init() ? 1 : 0;
        ASSERT_EQ(systemState.soundAvailable, 1);
        // The texture sizes each meet or break one rule: 256x256 is valid, 100 leaves 4 when
        // divided by 8, and 256x128 divides evenly but is not square.
        const std::vector<ArchiveMemberData> members = {
            {"a.bmp", picture(16, 16, RED)},
            {"b.bmp", picture(16, 16, BLUE)},
            {"tex256.bmp", picture(256, 256, RED)},
            {"tex100.bmp", picture(100, 100, RED)},
            {"tex256x128.bmp", picture(256, 128, RED)},
            {"noise.bmp", bytes_of("not a picture at all")},
            {"engine.wav", wav_bytes()},
            {"noise.wav", bytes_of("not a sound")},
        };
        // 0 plain archive, 1 packed archive, 2 loose directory
        const int layout = GetParam();
        std::filesystem::create_directories(path("Data"));
        // Loose members go into a directory named after the archive without its extension. No
        // media.zeb is written then, yet archive_open below is still given that name.
        if (layout == 2) {
            for (const auto& m : members) {
                write("Data/media/" + m.name, m.bytes);
            }
        } else {
            ASSERT_TRUE(
                archive_write(path("Data/media.zeb").string(), "media", layout == 1, 8, members));
        }
        archive_set_root("Data");
        archive_open("media.zeb");
    }

    void TearDown() override {
        // Undoes SetUp in reverse: loaded media goes while the sound system is still up, then
        // sound, then the base fixture.
        media_free_all();
        sound_shutdown();
        ProgramDirTest::TearDown();
    }

    // Pixels are stored row by row, so (3, 3) in a 16 wide picture is index 51. The mask drops the
    // top byte, leaving the colour to compare. The sprite must exist, because EXPECT_TRUE does not
    // stop the read.
    static u32 pixel(i16 id, int x, int y) {
        int width = 0;
        int height = 0;
        EXPECT_TRUE(sprite_size(id, width, height));
        return sprite_pixels(id)[y * width + x] & 0xFFFFFFu;
    }
};

TEST_P(MediaTest, AnIdKeepsTheFirstPictureLoadedIntoIt) {
    media_load("gfx", 7, "a.bmp");
    // The kinds gfx, jpg and bmp share one set of IDs, so this load finds 7 taken and leaves the
    // red picture and the single list entry alone.
    media_load("jpg", 7, "b.bmp");
    EXPECT_EQ(pixel(7, 3, 3), RED);
    EXPECT_TRUE(media_is_loaded("bmp", 7));
    EXPECT_EQ(mediaLists.graphics, std::vector<i16>{7});
    // Neither the extracted temporary file nor the scratch block may outlive a load.
    EXPECT_FALSE(exists("Data/zeb.temp"));
    EXPECT_EQ(memory_block(MEDIA_SCRATCH_BLOCK), nullptr);
    media_free_all();
    EXPECT_FALSE(sprite_exists(7));
    media_load("gfx", 7, "b.bmp");
    EXPECT_EQ(pixel(7, 3, 3), BLUE);
}

TEST_P(MediaTest, MissingPictureBecomesACheckerboard) {
    for (SpriteMode mode : {SpriteMode::Plain, SpriteMode::Texture}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Without this the second pass would find ID 9 taken and keep the sprite from the Plain
        // pass.
        media_free_all();
        media_load("bmp", 9, "missing.bmp", mode);
        int width = 0;
        int height = 0;
        ASSERT_TRUE(sprite_size(9, width, height));
        EXPECT_EQ(width, 128);
        EXPECT_EQ(height, 128);
        const u32 pink = tools::rgb(255, 0, 240);
        // 16 by 16 squares of 8 pixels fill the 128x128 picture. Testing the first and last pixel
        // of each square catches a shifted edge: square (1, 0) covers x 8 to 15 and must be black.
        for (int j = 0; j < 16; ++j) {
            for (int i = 0; i < 16; ++i) {
                const u32 want = (i + j) % 2 == 0 ? pink : 0u;
                ASSERT_EQ(pixel(9, i * 8, j * 8), want) << i << "," << j;
                ASSERT_EQ(pixel(9, i * 8 + 7, j * 8 + 7), want) << i << "," << j;
            }
        }
        EXPECT_EQ(quad_exists(9), mode == SpriteMode::Texture);
        EXPECT_EQ(mediaLists.textures.size(), mode == SpriteMode::Texture ? 1u : 0u);
    }
}

TEST_P(MediaTest, SquareTextureWithAWidthOfEightsMakesAQuad) {
    media_load("gfx", 510, "tex256.bmp", SpriteMode::Texture);
    EXPECT_TRUE(quad_exists(510));
    EXPECT_EQ(mediaLists.textures, std::vector<i16>{510});
    // Freeing a texture removes both its quad and its sprite, and the result says whether there
    // was anything to free, so the second call gives false.
    EXPECT_TRUE(media_free_graphic(510));
    EXPECT_FALSE(quad_exists(510));
    EXPECT_FALSE(sprite_exists(510));
    EXPECT_FALSE(media_free_graphic(510));
}

TEST_P(MediaTest, LoadFailuresAreFatalWithTheirMessage) {
    struct Case {
        const char* kind;
        i16 id;
        const char* file;
        SpriteMode mode;
        const char* message;
    };
    const Case cases[] = {
        {"gfx", 5, "tex100.bmp", SpriteMode::Texture,
         "Textur kann nicht erstellt werden (Divisionsfehler 8!=0)!"},
        {"gfx", 5, "tex256x128.bmp", SpriteMode::Texture,
         "Textur kann nicht erstellt werden (Verhältnisfehler x!=y)!"},
        {"gfx", 5, "noise.bmp", SpriteMode::Plain, "Fehler beim laden von Sprite <noise.bmp>!"},
        {"wav", 5, "noise.wav", SpriteMode::Plain, "Fehler beim laden von Sound <noise.wav>!"},
        {"wav", 5, "missing.wav", SpriteMode::Plain,
         "Datei <missing.wav> nicht in der Medienliste vorhanden!"},
        {"bmp", -3, "a.bmp", SpriteMode::Plain, "Ungültige Medien-ID (gfx=-3)!"},
        {"wav", -1, "engine.wav", SpriteMode::Plain, "Ungültige Medien-ID (wav=-1)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // EXPECT_EXIT runs the load in a child process. The exit does not end the test, and ID 5
        // is still unused when the next case starts.
        EXPECT_EXIT(media_load(c.kind, c.id, c.file, c.mode),
                    ::testing::ExitedWithCode(EXIT_AFTER_ERROR), zeb_warning(c.message));
    }
}

TEST_P(MediaTest, SoundsLoadOnlyWhenSoundIsAvailable) {
    media_load("wav", 3, "engine.wav");
    EXPECT_TRUE(sound_exists(3));
    EXPECT_TRUE(media_is_loaded("wav", 3));
    // With sound off, a present and a missing member are both skipped: no list entry, and no fatal
    // exit as in the missing.wav case above.
    systemState.soundAvailable = 0;
    media_load("wav", 4, "engine.wav");
    media_load("wav", 5, "missing.wav"); // quietly, no message
    EXPECT_EQ(mediaLists.sounds, std::vector<i16>{3});
}

// Supplies the test name suffix, such as Packed for 1. NAMES is indexed by the parameter, so its
// order must follow the layout numbers.
std::string layout_name(const ::testing::TestParamInfo<int>& param) {
    static const char* const NAMES[] = {"Plain", "Packed", "Loose"};
    return NAMES[param.param];
}

INSTANTIATE_TEST_SUITE_P(Layouts, MediaTest, ::testing::Values(0, 1, 2), layout_name);

class MediaIdTest : public ProgramDirTest {};

TEST_F(MediaIdTest, GraphicsIdsSkipTheFixedRange) {
    EXPECT_EQ(media_new_graphics_id(false, false), 3);
    EXPECT_EQ(media_new_graphics_id(false, false), 3); // not reserved
    // Fills 3 to 499. The next free ID must then be 1000, as 500 to 999 are never handed out.
    for (i16 id = 3; id <= 499; ++id) {
        media_register("gfx", id);
    }
    // The first argument reserves the ID in the graphics list; the second also enters it as a
    // texture. The later call with false therefore leaves one texture.
    EXPECT_EQ(media_new_graphics_id(true, true), 1000);
    EXPECT_EQ(mediaLists.graphics.back(), 1000);
    EXPECT_EQ(mediaLists.textures, std::vector<i16>{1000});
    EXPECT_EQ(media_new_graphics_id(true, false), 1001);
    EXPECT_EQ(mediaLists.textures.size(), 1u);
}

TEST_F(MediaIdTest, SoundIdsStartAtOneAndFreeAllEmptiesEveryList) {
    EXPECT_EQ(media_new_sound_id(true), 1);
    EXPECT_EQ(media_new_sound_id(true), 2);
    // Leaves a gap at 3 between the used IDs 1, 2 and 4, which the allocator must fill before
    // going higher.
    media_register("wav", 4);
    EXPECT_EQ(media_new_sound_id(false), 3);
    media_register("3d", 12);
    EXPECT_EQ(media_new_memory_id(), 2);
    media_free_all();
    EXPECT_TRUE(mediaLists.graphics.empty());
    EXPECT_TRUE(mediaLists.textures.empty());
    EXPECT_TRUE(mediaLists.sounds.empty());
    EXPECT_TRUE(mediaLists.memory.empty());
    EXPECT_EQ(media_new_sound_id(false), 1);
}

TEST_F(MediaIdTest, MemoryIdsFromTwoAndReleaseFreesTheBlock) {
    const i16 first = media_new_memory_id();
    // Memory IDs are reserved as they are handed out, without a flag, so a second call already
    // gives 3.
    const i16 second = media_new_memory_id();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    ASSERT_NE(memory_alloc(first, 64), nullptr);
    // Releasing gives back both the block and the ID, so 2 is the next one handed out.
    media_release_memory_id(first);
    EXPECT_EQ(memory_block(first), nullptr);
    EXPECT_EQ(media_new_memory_id(), 2);
    ASSERT_NE(memory_alloc(second, 16), nullptr);
    media_free_all();
    EXPECT_EQ(memory_block(second), nullptr);
}

TEST_F(MediaIdTest, AllocatorsReportExhaustion) {
    // The counter is an int because an i16 could not pass 32767 to end the loop. Every positive
    // i16 is then in use.
    for (int id = 1; id <= 32767; ++id) {
        mediaLists.sounds.push_back(static_cast<i16>(id));
    }
    EXPECT_EQ(media_new_sound_id(true), MEDIA_NO_ID);
}

} // namespace
} // namespace brisko

// Sprites and sounds by name: SVG sizes, the sprite manifest, and lookups of unknown names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/media/assets.h"
#include "platform/core/log.h"

namespace db {
namespace {

namespace fs = std::filesystem;

// Each test works on real files under a temporary directory, since the code under test reads from
// paths. Assets keeps what it loads in static state, so TearDown clears it along with the files.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process share the path, so each must start after the previous TearDown has
    // removed it.
    dir = fs::temp_directory_path() / ("db_media_assets_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    fs::create_directories(dir / "sounds");
  }
  void TearDown() override {
    Assets::Clear();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a test
  // reads it back.
  void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // Builds a mono 16-bit PCM file at 44100 Hz with `bytes` bytes of silence. At 88200 bytes a
  // second, 44100 bytes last 0.5 seconds.
  void WriteWav(const fs::path& p, int bytes) {
    std::string h = "RIFF";
    auto u32 = [&](std::uint32_t v) {
      // WAV numbers are little-endian, so the low byte goes first: 44100 (0xAC44) is written as 44
      // AC 00 00.
      for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + bytes);
    h += "WAVEfmt ";
    u32(16);
    // The explicit length matters because the literal holds zero bytes, at which a plain C string
    // would end.
    h += std::string("\x01\x00\x01\x00", 4);
    u32(44100);
    u32(88200);
    h += std::string("\x02\x00\x10\x00", 4);
    h += "data";
    u32(bytes);
    h += std::string(static_cast<std::size_t>(bytes), '\0');
    Write(p, h);
  }
  fs::path dir;
};

// Absolute width and height win over the viewBox, with fractions rounded (7.6px gives 8). A
// percentage is no size, so 160 by 200 comes from the viewBox, and stroke-width must not be taken
// for width.
TEST_F(AssetsTest, SvgSizeComesFromWidthAndHeightElseTheViewBox) {
  const struct {
    const char* svg;
    int w, h;
    bool ok;
  } cases[] = {
      {"<svg xmlns='x' width='64' height='32'></svg>", 64, 32, true},
      {"<svg width=\"12px\" height=\"7.6px\" viewBox=\"0 0 1 1\"></svg>", 12, 8, true},
      {"<?xml version='1.0'?>\n<svg\n  viewBox='0 0 160 200'\n  width='100%'></svg>", 160, 200, true},
      {"<svg stroke-width='3' viewBox='0 0 10 20'></svg>", 10, 20, true},
      {"<svg></svg>", 0, 0, false},
      {"not an image", 0, 0, false},
      {"<svg width='5' height='5'>", 0, 0, false},  // cut short
  };
  for (const auto& c : cases) {
    Write(dir / "s.svg", c.svg);
    int w = 0, h = 0;
    std::string error;
    EXPECT_EQ(Assets::ReadSvgSize(dir / "s.svg", w, h, error), c.ok) << c.svg;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.svg;
      EXPECT_EQ(h, c.h) << c.svg;
    } else {
      EXPECT_NE(error.find("s.svg"), std::string::npos) << error;
    }
  }
}

// World size is pixels divided by pixelsPerUnit: pencil's own 4 turns 160 by 200 into 40 by 50,
// while dot falls back to 32 and becomes 2 by 2.
TEST_F(AssetsTest, ManifestSetsWorldSizeAndPivot) {
  Write(dir / "sprites" / "pencil.svg", "<svg width='160' height='200'></svg>");
  Write(dir / "sprites" / "dot.svg", "<svg width='64' height='64'></svg>");
  Write(dir / "sprites" / "sprites.json",
        R"({"default": {"pixelsPerUnit": 32}, "sprites": {"pencil": {"pixelsPerUnit": 4, "pivot": [0.0375, 0.02]}}})");
  WriteWav(dir / "sounds" / "pop.wav", 44100);
  std::string error;
  ASSERT_TRUE(Assets::LoadAll({dir / "sprites", dir / "sounds"}, {"pencil", "dot"}, {"pop"}, error)) << error;
  SpritePtr pencil = Assets::GetSprite("pencil");
  ASSERT_TRUE(pencil);
  EXPECT_EQ(pencil->worldSize(), (Vec2{40, 50}));
  EXPECT_EQ(pencil->pivot, (Vec2{0.0375f, 0.02f}));
  EXPECT_EQ(Assets::GetSprite("dot")->worldSize(), (Vec2{2, 2})) << "the default applies";
  EXPECT_NEAR(Assets::GetSound("pop")->length, 0.5f, 1e-4f);
  // Names come back sorted, not in the order they were requested.
  EXPECT_EQ(Assets::SpriteNames(), (std::vector<std::string>{"dot", "pencil"}));
}

// The first three cases request no names, so the manifest alone must make loading fail. In the
// last two dot.svg exists, which leaves the absent file as the one to report.
TEST_F(AssetsTest, BadManifestOrMissingFilesNameWhatIsWrong) {
  Write(dir / "sprites" / "dot.svg", "<svg width='64' height='64'></svg>");
  const struct {
    const char* manifest;
    std::vector<std::string> sprites, sounds;
    const char* want;
  } cases[] = {
      {"{oops", {}, {}, "sprites.json"},
      {R"({"sprites": {"dot": {"pixelsPerUnit": -1}}})", {}, {}, "sprites.dot.pixelsPerUnit"},
      {R"({"sprites": {"dot": {"pivot": [1]}}})", {}, {}, "sprites.dot.pivot"},
      {"{}", {"dot", "star"}, {}, "star.svg"},
      {"{}", {"dot"}, {"music"}, "music.wav"},
  };
  for (const auto& c : cases) {
    Write(dir / "sprites" / "sprites.json", c.manifest);
    std::string error;
    EXPECT_FALSE(Assets::LoadAll({dir / "sprites", dir / "sounds"}, c.sprites, c.sounds, error)) << c.manifest;
    EXPECT_NE(error.find(c.want), std::string::npos) << error;
  }
}

TEST_F(AssetsTest, UnknownNamesAreAbsentAndLoggedOnce) {
  // Earlier log lines would upset the exact counts below.
  Log::Clear();
  EXPECT_EQ(Assets::GetSprite("nothing"), nullptr);
  EXPECT_EQ(Assets::GetSprite("nothing"), nullptr);
  EXPECT_EQ(Assets::GetSound("silence"), nullptr);
  auto lines = Log::Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "no sprite named nothing"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "no sound named silence"), 1);
}

// Loads the real content from the default paths, without the fixture, so it has to clear Assets
// itself at the end.
TEST(ShippedContent, EveryRequiredSpriteAndSoundLoads) {
  std::string error;
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  for (const std::string& n : Assets::RequiredSprites()) EXPECT_TRUE(Assets::HasSprite(n)) << n;
  for (const std::string& n : Assets::RequiredSounds()) EXPECT_TRUE(Assets::HasSound(n)) << n;
  EXPECT_GT(Assets::GetSound("music_loop")->length, 10.0f);
  Assets::Clear();
}

}  // namespace
}  // namespace db

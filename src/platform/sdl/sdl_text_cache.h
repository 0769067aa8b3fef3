// Texts as textures: UTF-8 strings rendered white by SDL2_ttf with the DejaVu fonts (tinted when drawn),
// cached by string, pixel size, weight, wrap width and alignment, and dropped when unused for a while.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace db::sdl {

class DrawLanes;

// Each text's texture has its copies in every drawing lane (see DrawLanes).
class TextCache {
 public:
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Textures are made on `lanes`' first renderer; `lanes` outlives the cache.
  TextCache(DrawLanes& lanes, std::string regularPath, std::string boldPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Loads both fonts once; false with a line naming the font file when one cannot be read.
  bool Open(std::string& error);

  struct Rendered {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
  };
  enum class Align { Left, Center, Right };

  // The text in white at `pixelSize` pixels, broken into lines no wider than `wrapWidth` pixels (0 = only
  // at newlines). nullptr for an empty string or when rendering fails.
  const Rendered* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align);
  // Whether the font has a glyph for the code point.
  bool HasGlyph(std::uint32_t codePoint, bool bold);
  void EndFrame();

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  DrawLanes& lanes_;
  SDL_Renderer* renderer_;
  std::string regularPath_;
  std::string boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool, int, int>, Rendered, std::less<>> texts_;  // found without a copy of the text
  std::uint64_t frame_ = 0;
};

}  // namespace db::sdl

// Renders the game's SVG icon into the PNG sizes of the desktop icon theme, so the PNGs are build
// products and only the SVG is kept in git. The SVG goes through the same rasteriser as the sprites.
//
// usage: render_icons ICON.svg OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/SIZExSIZE/apps/<icon name>.png for each SIZE (the icon theme's folder layout).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: render_icons ICON.svg OUTPUT_DIR SIZE...\n");
    return 2;
  }
  fs::path svg = argv[1];
  fs::path out = argv[2];
  int code = 0;
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (!end || *end != '\0' || size < 8 || size > 4096) {
      std::fprintf(stderr, "render_icons: size \"%s\" is not a number of pixels from 8 to 4096\n", argv[i]);
      return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(svg.string().c_str(), "rb");
    if (!rw) {
      std::fprintf(stderr, "render_icons: cannot read %s: %s\n", svg.string().c_str(), SDL_GetError());
      return 1;
    }
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, static_cast<int>(size), static_cast<int>(size));
    SDL_RWclose(rw);
    if (!s) {
      std::fprintf(stderr, "render_icons: cannot render %s: %s\n", svg.string().c_str(), IMG_GetError());
      return 1;
    }
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    fs::path dir = out / dim / "apps";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path png = dir / (svg.stem().string() + ".png");
    if (s->w != size || s->h != size) {
      std::fprintf(stderr, "render_icons: %s rendered at %dx%d, not %s (the SVG must be square)\n",
                   svg.string().c_str(), s->w, s->h, dim.c_str());
      code = 1;
    } else if (IMG_SavePNG(s, png.string().c_str()) != 0) {
      std::fprintf(stderr, "render_icons: cannot write %s: %s\n", png.string().c_str(), IMG_GetError());
      code = 1;
    }
    SDL_FreeSurface(s);
    if (code != 0) return code;
  }
  return 0;
}

/*
 * Turns strings into textures and keeps them between frames. Get looks a text up by its string and
 * layout, and on a miss takes a font from Font, renders a surface and uploads it to the first
 * renderer, with Mirror called for the lanes. Each hit stamps the entry with the current frame,
 * and EndFrame, which advances that count, drops entries whose stamp has grown old.
 */
#include "platform/sdl/sdl_text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/sdl/sdl_draw_lanes.h"

namespace db::sdl {

namespace {
constexpr std::uint64_t kUnusedFrames = 120;
constexpr int kMaxPixelSize = 512;
}  // namespace

TextCache::TextCache(DrawLanes& lanes, std::string regularPath, std::string boldPath)
    : lanes_(lanes), renderer_(lanes.renderer(0)), regularPath_(std::move(regularPath)), boldPath_(std::move(boldPath)) {}

TextCache::~TextCache() {
  for (auto& [k, r] : texts_) lanes_.Destroy(r.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

bool TextCache::Open(std::string& error) {
  for (bool bold : {false, true}) {
    if (!Font(32, bold)) {
      error = "cannot read font " + (bold ? boldPath_ : regularPath_) + ": " + TTF_GetError();
      return false;
    }
  }
  return true;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A failed open is stored as null too, so a missing file is tried once per size and weight.
  fonts_[key] = f;
  return f;
}

bool TextCache::HasGlyph(std::uint32_t codePoint, bool bold) {
  // Shares the size 32 font that Open loads, so no further size is opened.
  TTF_Font* f = Font(32, bold);
  return f && TTF_GlyphIsProvided32(f, codePoint);
}

const TextCache::Rendered* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  // Clamped before the lookup, so sizes 600 and 512 share one entry.
  pixelSize = std::min(pixelSize, kMaxPixelSize);
  const int wrap = std::max(0, wrapWidth);
  const int alignment = static_cast<int>(align);
  auto it = texts_.find(std::forward_as_tuple(text, pixelSize, bold, wrap, alignment));
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  Rendered r;
  r.lastUsed = frame_;
  if (TTF_Font* f = Font(pixelSize, bold)) {
    int wrapped = align == Align::Left ? TTF_WRAPPED_ALIGN_LEFT
                  : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                           : TTF_WRAPPED_ALIGN_RIGHT;
    // Alignment is state of the font, which texts of other alignments share, so it is set before
    // every rendering.
    TTF_SetFontWrappedAlign(f, wrapped);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    if (s) {
      r.texture = SDL_CreateTextureFromSurface(renderer_, s);
      r.width = s->w;
      r.height = s->h;
      if (r.texture) {
        SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeLinear);
        lanes_.Mirror(r.texture, s);
      }
      SDL_FreeSurface(s);
    } else {
      Log::Warning(std::string("cannot render text: ") + TTF_GetError());
    }
  }
  auto& slot = texts_[std::make_tuple(text, pixelSize, bold, wrap, alignment)];
  // Failures are stored with a null texture, so a text that cannot be rendered is not retried or
  // logged every frame.
  slot = r;
  // Map nodes stay put, so the pointer holds until EndFrame erases the entry.
  return slot.texture ? &slot : nullptr;
}

void TextCache::EndFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Swept every 30 frames: a text last used at frame 10 survives frame 120 (age 110) and goes at
    // 150 (age 140).
    if (frame_ - it->second.lastUsed > kUnusedFrames) {
      lanes_.Destroy(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace db::sdl

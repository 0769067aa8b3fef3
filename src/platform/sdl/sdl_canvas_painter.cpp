/*
 * Turns the UI elements of a scene into batches of coloured, textured polygons in target pixels
 * and hands them item by item to the world renderer. Collect walks the drawing list and, for
 * images and texts, flattens what their look depends on into words. When these match the previous
 * frame's and the textures still hold, the renderer reuses the item and no geometry is built.
 * Otherwise AddImage or AddText builds it, noting its cache lookups through building_ so that
 * TexturesHold can repeat them next frame. Particles bypass this memory and are built anew each
 * frame.
 */
#include "platform/sdl/sdl_canvas_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/media/effects.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_text_cache.h"
#include "platform/sdl/sdl_texture_cache.h"

namespace db::sdl {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Length of the transformed x axis, so rotation leaves it unchanged and the y flip in toPixels
// cannot make its partner ScaleY negative.
float ScaleX(const Matrix2D& m) { return std::hypot(m.a, m.b); }
float ScaleY(const Matrix2D& m) { return std::hypot(m.c, m.d); }

// Texture coordinates of a rectangle; the defaults cover the whole texture. (u0, v0) belongs to
// the corner (r.x, r.y), which is the lower left one before the flip to pixels.
struct UvRect {
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// The sprite's rect is x, y, width, height in texture pixels, unlike an item's rect, which holds
// two corners. A rect at x 64, 32 wide, in a texture 128 wide gives u from 0.5 to 0.75. Without a
// sprite or texture the full range is returned.
UvRect SpriteUv(const Sprite* s) {
  UvRect r;
  if (!s || !s->texture) return r;
  float tw = static_cast<float>(std::max(1, s->texture->width()));
  float th = static_cast<float>(std::max(1, s->texture->height()));
  r.u0 = s->rect.x / tw;
  r.u1 = (s->rect.x + s->rect.z) / tw;
  r.v0 = s->rect.y / th;
  r.v1 = (s->rect.y + s->rect.w) / th;
  return r;
}

// A point of the local rectangle `r` at fractions (fx, fy), with the matching texture coordinates.
Vtx At(const Matrix2D& toPixels, const Vec4& r, const UvRect& uv, float fx, float fy, Rgba c) {
  Vec2 p = toPixels.Apply(Vec2{r.x + (r.z - r.x) * fx, r.y + (r.w - r.y) * fy});
  Vtx v;
  v.x = p.x;
  v.y = p.y;
  v.c = c;
  v.u = uv.u0 + (uv.u1 - uv.u0) * fx;
  v.v = uv.v0 + (uv.v1 - uv.v0) * fy;
  return v;
}

// Adds the part of `r` between two pairs of fractions. The same fractions cut the texture
// coordinates, so a partial fill reveals part of the image instead of squeezing all of it in. The
// corners go round the outline in order, as a polygon needs.
void AddRect(Batch& out, const Matrix2D& toPixels, const Vec4& r, const UvRect& uv, float fx0, float fy0, float fx1,
             float fy1, Rgba c) {
  Vtx q[4] = {At(toPixels, r, uv, fx0, fy0, c), At(toPixels, r, uv, fx1, fy0, c), At(toPixels, r, uv, fx1, fy1, c),
              At(toPixels, r, uv, fx0, fy1, c)};
  out.AddPolygon(q, 4);
}

// The point where a ray from the centre at `degrees` leaves the square [-1, 1]², as fractions 0..1.
Vec2 RadialEdge(float degrees) {
  float a = degrees * kDegToRad;
  float c = std::cos(a), s = std::sin(a);
  // Stretches the unit direction until its larger component reaches 1. At 45 degrees both are
  // about 0.707, t is about 1.414 and the result is the corner (1, 1). Sine and cosine are never
  // both zero, so the division holds.
  float t = 1.0f / std::max(std::fabs(c), std::fabs(s));
  return {0.5f + 0.5f * c * t, 0.5f + 0.5f * s * t};
}

}  // namespace

CanvasPainter::CanvasPainter(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts, SdlRenderer& world)
    : renderer_(renderer), textures_(textures), texts_(texts), world_(world) {}

// Returns how many items were reused or committed; invisible, fully clipped and empty ones are not
// counted. The flip maps y to height - y, because UI positions count from the bottom and the
// target's rows from the top.
int CanvasPainter::Collect(const Scene& scene, int /*width*/, int height) {
  ++frame_;
  const std::vector<UiDrawItem>& items = list_.Collect(scene);
  Matrix2D flip;
  flip.d = -1.0f;
  flip.ty = static_cast<float>(height);
  int collected = 0;
  for (const UiDrawItem& item : items) {
    if (Invisible(item.color)) continue;
    // Masked elements are drawn through a clip rectangle (SDL's is in pixels from the top-left).
    PixelBox clip;
    if (item.clipped) {
      // Rounds outwards so that partly covered pixels stay inside, and swaps the vertical edges.
      // With height 960, a clip from y 100.5 to 200.2 becomes rows 759 to 860.
      clip = {static_cast<int>(std::floor(item.clip.x)), height - static_cast<int>(std::ceil(item.clip.w)),
              static_cast<int>(std::ceil(item.clip.z)), height - static_cast<int>(std::floor(item.clip.y))};
      if (clip.empty()) continue;
    }
    Matrix2D toPixels = flip * item.toScreen;
    // The element's address identifies it from frame to frame, both in built_ and for the
    // renderer.
    const void* element = item.kind == UiDrawItem::Kind::Particles ? static_cast<const void*>(item.particles)
                          : item.kind == UiDrawItem::Kind::Image   ? static_cast<const void*>(item.image)
                                                                   : static_cast<const void*>(item.text);
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(element));
    Built* built = nullptr;
    if (item.kind != UiDrawItem::Kind::Particles) {
      InputsOf(item, toPixels, inputs_);
      built = &built_[element];
      // Reuse needs the element to have been drawn in the frame just before, with equal inputs and
      // live textures. ReuseUiItem stands last because a true from it settles the item for this
      // frame, so the other tests must have passed by then. The clip is not among the inputs and
      // is passed along separately.
      if (built->frame + 1 == frame_ && built->inputs == inputs_ && TexturesHold(*built) &&
          world_.ReuseUiItem(key, item.clipped, clip)) {
        built->frame = frame_;
        ++collected;
        continue;
      }
      // Stays 0 unless the build below yields something, so an element that came out empty is not
      // taken for one drawn last frame. The old lookups go too, or TexturesHold would test
      // textures no longer used.
      built->frame = 0;
      built->images.clear();
      built->texts.clear();
      built->textures.clear();
    }
    std::vector<Batch>& batches = world_.NextItemBatches();
    if (item.kind == UiDrawItem::Kind::Particles) {
      const ParticleSystem& ps = *item.particles;
      Rgba tint = ps.sharedMaterial() ? ps.sharedMaterial()->color() : Rgba{};
      // Only the alpha of the item's colour counts for particles; the tint itself comes from the
      // shared material.
      tint.a *= item.color.a;
      world_.AddParticles(ps, toPixels, tint, batches);
    } else {
      // Set only during the build, so that AddImage and AddText record their lookups in this
      // entry.
      building_ = built;
      batches.emplace_back();
      if (item.kind == UiDrawItem::Kind::Image) AddImage(item, toPixels, batches.back());
      else AddText(item, toPixels, batches.back());
      building_ = nullptr;
      if (batches.back().empty()) batches.pop_back();
      else textures_.UseScaledCopies(batches);
    }
    if (batches.empty()) continue;
    if (built) {
      built->frame = frame_;
      // Swapping hands the old buffer back to inputs_ for the next item, which clears it before
      // use, so nothing is copied.
      built->inputs.swap(inputs_);
      // Read after UseScaledCopies, which may have put scaled copies in place of the looked-up
      // textures; these are the ones that must survive until the next frame.
      for (const Batch& b : batches) built->textures.push_back(b.texture);
    }
    world_.CommitUiItem(key, item.clipped, clip);
    ++collected;
  }
  // Elements not drawn for a while are forgotten.
  if (frame_ % 60 == 0)
    for (auto it = built_.begin(); it != built_.end();) it = it->second.frame + 60 < frame_ ? built_.erase(it) : std::next(it);
  return collected;
}

// Writes everything AddImage or AddText reads from the item as 32-bit words, so one vector
// comparison detects a change. A new property that affects the drawing must be added here too, or
// the element keeps its old look until something else changes.
void CanvasPainter::InputsOf(const UiDrawItem& item, const Matrix2D& toPixels, std::vector<std::uint32_t>& out) {
  out.clear();
  PutWords(out, static_cast<std::uint32_t>(item.kind));
  PutWords(out, toPixels);
  PutWords(out, item.rect);
  PutWords(out, item.color);
  if (item.kind == UiDrawItem::Kind::Image) {
    const Image& img = *item.image;
    const Sprite* sprite = img.sprite.get();
    PutWords(out, static_cast<std::uint32_t>(img.type));
    PutWords(out, reinterpret_cast<std::uintptr_t>(sprite));
    if (sprite) {
      const Texture* tex = sprite->texture.get();
      PutWords(out, reinterpret_cast<std::uintptr_t>(tex));
      // The id and size stand beside the pointer because a new texture may be allocated at an old
      // one's address.
      PutWords(out, static_cast<std::uint64_t>(tex ? tex->id() : 0u));
      PutWords(out, tex ? tex->width() : 0);
      PutWords(out, tex ? tex->height() : 0);
      PutWords(out, sprite->rect);
    }
    PutWords(out, static_cast<std::uint32_t>(img.fillMethod));
    PutWords(out, img.fillOrigin);
    PutWords(out, static_cast<std::uint32_t>(img.fillClockwise));
    PutWords(out, img.fillAmount);
    PutWords(out, img.sliceBorder);
    PutWords(out, img.sliceScale);
  } else if (item.kind == UiDrawItem::Kind::Text) {
    const Text& txt = *item.text;
    const RectTransform* rt = txt.rectTransform();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    PutWords(out, canvas ? canvas->scaleFactor() : 1.0f);
    PutWords(out, txt.fontSize);
    PutWords(out, static_cast<std::uint32_t>(txt.bold) | static_cast<std::uint32_t>(txt.wrap) << 1);
    PutWords(out, static_cast<std::uint32_t>(txt.alignment));
    PutWords(out, static_cast<std::uint32_t>(txt.text.size()));
    const std::size_t n = out.size();
    // Packs the bytes four to a word, rounding up: 5 bytes take 2 words, the rest filled with
    // zeros. The length written before it tells such padding from real zero bytes.
    out.resize(n + (txt.text.size() + 3) / 4, 0u);
    if (!txt.text.empty()) std::memcpy(out.data() + n, txt.text.data(), txt.text.size());
  }
}

// Repeats the recorded lookups and demands the same textures, since batches kept from the last
// frame still point at them.
bool CanvasPainter::TexturesHold(const Built& b) {
  for (const TextureCache::Lookup& l : b.images) {
    if (!textures_.StillHolds(l)) return false;
  }
  for (const TextLookup& l : b.texts) {
    const TextCache::Rendered* r = texts_.Get(l.text, l.pixelSize, l.bold, l.wrap, l.align);
    if (!r || r->texture != l.result) return false;
  }
  // Anything else its batches draw is a scaled copy, kept alive by being drawn.
  for (SDL_Texture* t : b.textures) {
    // A null texture is a solid fill and has nothing to keep alive.
    if (!t) continue;
    bool known = false;
    for (const TextureCache::Lookup& l : b.images) known = known || l.result == t;
    for (const TextLookup& l : b.texts) known = known || l.result == t;
    if (!known && !textures_.TouchCopy(t)) return false;
  }
  return true;
}

void CanvasPainter::AddImage(const UiDrawItem& item, const Matrix2D& toPixels, Batch& out) {
  const Image& img = *item.image;
  const Sprite* sprite = img.sprite.get();
  Vec4 r = item.rect;
  float w = r.z - r.x, h = r.w - r.y;
  if (w <= 0.0f || h <= 0.0f) return;
  UvRect uv = SpriteUv(sprite);
  float sx = ScaleX(toPixels), sy = ScaleY(toPixels);
  Rgba c = item.color;

  if (sprite && sprite->texture) {
    // The size in pixels the whole texture would have on the target, which the cache is asked for.
    // An element 100 pixels wide showing a quarter of the texture's width asks for 400. The lower
    // bound of 1e-4 avoids dividing by zero for an empty sprite rect.
    float pw, ph;
    if (img.type == Image::Type::Sliced) {
      pw = static_cast<float>(sprite->texture->width()) * img.sliceScale * sx;
      ph = static_cast<float>(sprite->texture->height()) * img.sliceScale * sy;
    } else {
      pw = w * sx / std::max(uv.u1 - uv.u0, 1e-4f);
      ph = h * sy / std::max(uv.v1 - uv.v0, 1e-4f);
    }
    const TextureCache::Lookup l = textures_.LookUp(*sprite->texture, pw, ph);
    const std::optional<SDL_Color>& uniform = l.uniform;
    out.texture = l.result;
    if (building_) building_->images.push_back(l);
    if (!out.texture) return;
    if (uniform) {
      // One colour all over (a plain square): a solid fill, far cheaper than a modulated blit.
      out.texture = nullptr;
      c = MulColor(c, FromSdlColor(*uniform));
      if (Invisible(c)) return;
      // An opaque fill replaces what lies below, so blending can be left out.
      if (c.a >= 1.0f) out.blend = SDL_BLENDMODE_NONE;
    }
  }

  if (img.type == Image::Type::Filled) {
    float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    switch (img.fillMethod) {
      case Image::FillMethod::Horizontal:
        // A quarter filled from the right covers the fractions 0.75 to 1.
        if (img.fillOrigin == Image::kOriginRight) AddRect(out, toPixels, r, uv, 1.0f - f, 0.0f, 1.0f, 1.0f, c);
        else AddRect(out, toPixels, r, uv, 0.0f, 0.0f, f, 1.0f, c);
        return;
      case Image::FillMethod::Vertical:
        if (img.fillOrigin == Image::kOriginTop) AddRect(out, toPixels, r, uv, 0.0f, 1.0f - f, 1.0f, 1.0f, c);
        else AddRect(out, toPixels, r, uv, 0.0f, 0.0f, 1.0f, f, c);
        return;
      case Image::FillMethod::Radial360: {
        // A full circle is the plain rectangle, drawn by the last line of the method.
        if (f >= 1.0f) break;
        static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        float start = kStart[std::clamp(img.fillOrigin, 0, 3)];
        float sweep = f * 360.0f;
        float sign = img.fillClockwise ? -1.0f : 1.0f;
        struct Stop {
          float along;
          Vec2 frac;
        };
        // The outline points of the pie, each with its distance in degrees along the sweep.
        // Corners inside the sweep need a stop of their own, or a triangle would cut straight
        // across them. Angles are measured in the unit square, so corners lie at 45 degrees and
        // its odd multiples whatever the element's proportions.
        std::vector<Stop> stops;
        stops.push_back({0.0f, RadialEdge(start)});
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
          // Adding 720 keeps fmod's argument positive. Half a turn clockwise from the top (90)
          // puts corner 45 at distance 45 and corner 315 at 135, while 135 and 225 fall beyond the
          // sweep of 180: four stops, three triangles.
          float d = std::fmod(sign * (corner - start) + 720.0f, 360.0f);
          if (d > 0.0f && d < sweep) stops.push_back({d, RadialEdge(corner)});
        }
        stops.push_back({sweep, RadialEdge(start + sign * sweep)});
        // The corners were tried in a fixed order, but where the sweep meets them depends on its
        // start and direction.
        std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.along < b.along; });
        Vtx centre = At(toPixels, r, uv, 0.5f, 0.5f, c);
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
          Vtx t[3] = {centre, At(toPixels, r, uv, stops[i].frac.x, stops[i].frac.y, c),
                      At(toPixels, r, uv, stops[i + 1].frac.x, stops[i + 1].frac.y, c)};
          out.AddPolygon(t, 3);
        }
        return;
      }
    }
  }

  if (img.type == Image::Type::Sliced && sprite && sprite->texture) {
    // Nine pieces: corners unstretched, edges stretched one way, the centre both ways.
    float tw = static_cast<float>(std::max(1, sprite->texture->width()));
    float th = static_cast<float>(std::max(1, sprite->texture->height()));
    Vec4 b = img.sliceBorder;
    float l = b.x * img.sliceScale, bo = b.y * img.sliceScale, rr = b.z * img.sliceScale, t = b.w * img.sliceScale;
    // Borders wider than the element together are shrunk in proportion: 30 and 30 in a width of 40
    // become 20 each. Their texture coordinates stay as they are, so the border art is squeezed,
    // not cropped.
    float kx = (l + rr) > w ? w / (l + rr) : 1.0f;
    float ky = (bo + t) > h ? h / (bo + t) : 1.0f;
    float xs[4] = {0.0f, l * kx / w, 1.0f - rr * kx / w, 1.0f};
    float ys[4] = {0.0f, bo * ky / h, 1.0f - t * ky / h, 1.0f};
    float us[4] = {uv.u0, uv.u0 + b.x / tw, uv.u1 - b.z / tw, uv.u1};
    float vs[4] = {uv.v0, uv.v0 + b.y / th, uv.v1 - b.w / th, uv.v1};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Skips pieces without area, such as those of a zero border or a centre the borders have
        // used up.
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        UvRect piece{us[i], vs[j], us[i + 1], vs[j + 1]};
        Vec4 sub{r.x + w * xs[i], r.y + h * ys[j], r.x + w * xs[i + 1], r.y + h * ys[j + 1]};
        AddRect(out, toPixels, sub, piece, 0.0f, 0.0f, 1.0f, 1.0f, c);
      }
    return;
  }
  AddRect(out, toPixels, r, uv, 0.0f, 0.0f, 1.0f, 1.0f, c);
}

void CanvasPainter::AddText(const UiDrawItem& item, const Matrix2D& toPixels, Batch& out) {
  const Text& txt = *item.text;
  if (txt.text.empty()) return;
  const RectTransform* rt = txt.rectTransform();
  const Canvas* canvas = rt ? rt->canvas() : nullptr;
  float canvasScale = canvas ? canvas->scaleFactor() : 1.0f;
  Vec4 r = item.rect;
  float w = r.z - r.x, h = r.w - r.y;
  // Rasterised at the canvas's scale; the element's own scale stretches the quad, so a pulsing label is
  // not re-rendered every frame.
  int px = static_cast<int>(std::lround(txt.fontSize * canvasScale));
  // Alignments count row by row in threes, so value 5 is column 2, row 1: right, middle.
  int col = static_cast<int>(txt.alignment) % 3;
  int row = static_cast<int>(txt.alignment) / 3;
  TextCache::Align align = col == 0 ? TextCache::Align::Left : col == 1 ? TextCache::Align::Center : TextCache::Align::Right;
  // Wrapping width in pixels, at least 1 because 0 means no wrapping.
  int wrap = txt.wrap ? std::max(1, static_cast<int>(std::floor(w * canvasScale))) : 0;
  const TextCache::Rendered* rendered = texts_.Get(txt.text, px, txt.bold, wrap, align);
  if (!rendered) return;
  if (building_) building_->texts.push_back({txt.text, px, txt.bold, wrap, align, rendered->texture});
  // Back from pixels to the element's local units, in which the quad is placed.
  float lw = static_cast<float>(rendered->width) / canvasScale;
  float lh = static_cast<float>(rendered->height) / canvasScale;
  float x0 = col == 0 ? r.x : col == 1 ? (r.x + r.z - lw) * 0.5f : r.z - lw;
  // The top edge of the text. In a rect from 0 to 100 a middle-aligned text 20 high gets 60 and so
  // covers 40 to 60.
  float y1 = row == 0 ? r.w : row == 1 ? (r.y + r.w + lh) * 0.5f : r.y + lh;
  (void)h;
  out.texture = rendered->texture;
  Vec4 quad{x0, y1 - lh, x0 + lw, y1};
  // Snap to whole pixels when unrotated and unscaled, so glyphs stay sharp.
  Matrix2D m = toPixels;
  if (m.b == 0.0f && m.c == 0.0f) {
    // Moves the whole quad by what its top-left corner lacks to a full pixel: a corner at 10.3
    // shifts by -0.3.
    Vec2 p = m.Apply(Vec2{quad.x, quad.w});
    m.tx += std::round(p.x) - p.x;
    m.ty += std::round(p.y) - p.y;
  }
  AddRect(out, m, quad, UvRect{}, 0.0f, 0.0f, 1.0f, 1.0f, item.color);
}

}  // namespace db::sdl

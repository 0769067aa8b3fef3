// Property ids, the 2-D affine transform, textures, sprites and the screen's figures.
#include <atomic>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/render/render.h"

namespace db {

namespace {

// An id is the index of its name in names, and ids holds the reverse mapping, so both must grow
// together.
struct PropertyRegistry {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""};  // id 0 is never handed out
};

// Built on first use, so static initialisers in other source files can already ask for ids.
PropertyRegistry& Registry() {
  static PropertyRegistry r;
  return r;
}

std::atomic<std::uint64_t> g_nextTextureId{1};
std::atomic<std::uint64_t> g_nextRenderVersion{1};

int g_screenWidth = 1080;
int g_screenHeight = 1920;
int g_refreshRate = 60;

}  // namespace

// Relaxed order is enough because callers get distinct, growing numbers and nothing else is
// synchronised through the counter.
std::uint64_t NextRenderVersion() { return g_nextRenderVersion.fetch_add(1, std::memory_order_relaxed); }

int Shader::PropertyToID(std::string_view name) {
  PropertyRegistry& r = Registry();
  auto it = r.ids.find(std::string(name));
  if (it != r.ids.end()) return it->second;
  // The size before the append is the new name's index. As names starts with one entry, the first
  // registered name gets id 1.
  int id = static_cast<int>(r.names.size());
  r.names.emplace_back(name);
  r.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  PropertyRegistry& r = Registry();
  // Unknown ids, including 0 and negatives, give the empty name in slot 0.
  if (id <= 0 || id >= static_cast<int>(r.names.size())) return r.names[0];
  return r.names[static_cast<std::size_t>(id)];
}

Texture::Texture(Kind kind, std::string n, int width, int height)
    : name(std::move(n)), kind_(kind), width_(width), height_(height), id_(g_nextTextureId++) {}

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::string path, int width, int height,
                                       float pixelsPerUnit, Vec2 pivot) {
  // name is copied here because it is moved into the sprite below.
  auto tex = std::make_shared<Texture>(Texture::Kind::Image, name, width, height);
  tex->path = std::move(path);
  return Create(std::move(name), std::move(tex),
                Vec4{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, pixelsPerUnit, pivot);
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::shared_ptr<Texture> texture, Vec4 rect,
                                       float pixelsPerUnit, Vec2 pivot) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = std::move(texture);
  s->rect = rect;
  // Zero or negative values become 100, which keeps the divisions in worldSize valid.
  s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
  s->pivot = pivot;
  return s;
}

Vec2 Sprite::worldSize() const { return {rect.z / pixelsPerUnit, rect.w / pixelsPerUnit}; }

// Gives {minX, minY, maxX, maxY} around the pivot, which is a fraction of the size. A 200x100 rect
// at 100 pixels per unit with pivot (0.5, 0.5) has size (2, 1) and bounds (-1, -0.5, 1, 0.5).
Vec4 Sprite::localBounds() const {
  Vec2 size = worldSize();
  float minX = -pivot.x * size.x;
  float minY = -pivot.y * size.y;
  return {minX, minY, minX + size.x, minY + size.y};
}

int Screen::width() { return g_screenWidth; }
int Screen::height() { return g_screenHeight; }
int Screen::currentRefreshRate() { return g_refreshRate; }
// Each dimension is checked by itself, so (0, 500) changes only the height.
void Screen::SetResolution(int width, int height) {
  if (width > 0) g_screenWidth = width;
  if (height > 0) g_screenHeight = height;
}
void Screen::SetRefreshRate(int hz) {
  if (hz > 0) g_refreshRate = hz;
}

}  // namespace db

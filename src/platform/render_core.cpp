// Property ids, the 2-D affine transform, textures, sprites and the screen's figures.
#include <atomic>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/render.h"

namespace db {

namespace {

// The two members mirror each other: names[ids[n]] is n. Entries are only ever added, so an id
// stays valid for the life of the process.
struct PropertyRegistry {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""};  // id 0 is never handed out
};

PropertyRegistry& Registry() {
  static PropertyRegistry r;
  return r;
}

// Shared by all textures, render textures included, so ids are unique across kinds.
std::atomic<std::uint64_t> g_nextTextureId{1};

int g_screenWidth = 1080;
int g_screenHeight = 1920;
int g_refreshRate = 60;

}  // namespace

int Shader::PropertyToID(std::string_view name) {
  PropertyRegistry& r = Registry();
  auto it = r.ids.find(std::string(name));
  if (it != r.ids.end()) return it->second;
  // The size before the append is the new name's index, so the first name gets id 1.
  int id = static_cast<int>(r.names.size());
  r.names.emplace_back(name);
  r.ids.emplace(std::string(name), id);
  return id;
}

// An unknown id yields the reserved entry 0 instead of failing. The reference points into names,
// so copy the string if PropertyToID may add a name while it is in use.
const std::string& Shader::PropertyName(int id) {
  PropertyRegistry& r = Registry();
  if (id <= 0 || id >= static_cast<int>(r.names.size())) return r.names[0];
  return r.names[static_cast<std::size_t>(id)];
}

// Scales first, then rotates, then translates. With 90 degrees and scale (2, 3), a = 0, b = 2, c =
// -3 and d = 0, so the point (1, 0) lands on (0, 2) plus the translation.
Matrix2D Matrix2D::TRS(Vec2 translation, float degrees, Vec2 scale) {
  double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  float cs = static_cast<float>(std::cos(rad));
  float sn = static_cast<float>(std::sin(rad));
  Matrix2D m;
  m.a = cs * scale.x;
  m.b = sn * scale.x;
  m.c = -sn * scale.y;
  m.d = cs * scale.y;
  m.tx = translation.x;
  m.ty = translation.y;
  return m;
}

// The product applies o first and this matrix second, which is why o's translation is also turned
// and scaled here.
Matrix2D Matrix2D::operator*(const Matrix2D& o) const {
  Matrix2D r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

// Recurses up to the root on each call, with the parent's matrix on the left so that the child's
// own transform applies first. Only the z rotation counts.
Matrix2D Matrix2D::LocalToWorld(const Transform& t) {
  Matrix2D local = TRS(t.localPosition.xy(), t.localEulerAngles.z, {t.localScale.x, t.localScale.y});
  if (GameObject* p = t.parent()) return LocalToWorld(p->transform()) * local;
  return local;
}

Texture::Texture(Kind kind, std::string n, int width, int height)
    : name(std::move(n)), kind_(kind), width_(width), height_(height), id_(g_nextTextureId++) {}

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::string path, int width, int height,
                                       float pixelsPerUnit, Vec2 pivot) {
  // The name is copied here because the sprite below takes the original by move.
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
  // A zero, negative or NaN value falls back to 100, so worldSize does not divide by zero for a
  // sprite made here.
  s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
  s->pivot = pivot;
  return s;
}

Vec2 Sprite::worldSize() const { return {rect.z / pixelsPerUnit, rect.w / pixelsPerUnit}; }

// The pivot is a fraction of the size and sits at the local origin. A 200x100 rect at 100 pixels
// per unit with pivot (0.5, 0) spans x from -1 to 1 and y from 0 to 1.
Vec4 Sprite::localBounds() const {
  Vec2 size = worldSize();
  float minX = -pivot.x * size.x;
  float minY = -pivot.y * size.y;
  return {minX, minY, minX + size.x, minY + size.y};
}

int Screen::width() { return g_screenWidth; }
int Screen::height() { return g_screenHeight; }
int Screen::currentRefreshRate() { return g_refreshRate; }
// Each dimension is judged alone: a non-positive one keeps its old value while the other still
// changes.
void Screen::SetResolution(int width, int height) {
  if (width > 0) g_screenWidth = width;
  if (height > 0) g_screenHeight = height;
}
void Screen::SetRefreshRate(int hz) {
  if (hz > 0) g_refreshRate = hz;
}

}  // namespace db

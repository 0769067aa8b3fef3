// Material properties, renderers and the drawing order.
#include <algorithm>
#include <atomic>

#include "platform/render/render.h"

namespace db {

namespace {
std::atomic<std::uint64_t> g_nextRendererSequence{1};
}

// Takes a new version even when the value is equal to the old one. Replacing in place keeps one
// entry per id, which Find relies on when it stops at the first match.
void PropertySheet::Set(int id, MaterialValue v) {
  version_ = NextRenderVersion();
  for (auto& [key, value] : values_) {
    if (key == id) {
      value = std::move(v);
      return;
    }
  }
  values_.emplace_back(id, std::move(v));
}

const MaterialValue* PropertySheet::Find(int id) const {
  for (const auto& [key, value] : values_)
    if (key == id) return &value;
  return nullptr;
}

// A property stored with another type counts as missing and gives the fallback, with no conversion
// from colour or vector.
float PropertySheet::GetFloat(int id, float fallback) const {
  if (const MaterialValue* v = Find(id))
    if (const float* f = std::get_if<float>(v)) return *f;
  return fallback;
}

// Colours and vectors are interchangeable: a Vec4 (1, 0, 0, 1) reads here as r 1, g 0, b 0, a 1,
// and GetVector does the reverse.
Rgba PropertySheet::GetColor(int id, Rgba fallback) const {
  if (const MaterialValue* v = Find(id)) {
    if (const Rgba* c = std::get_if<Rgba>(v)) return *c;
    if (const Vec4* q = std::get_if<Vec4>(v)) return {q->x, q->y, q->z, q->w};
  }
  return fallback;
}

Vec4 PropertySheet::GetVector(int id, Vec4 fallback) const {
  if (const MaterialValue* v = Find(id)) {
    if (const Vec4* q = std::get_if<Vec4>(v)) return *q;
    if (const Rgba* c = std::get_if<Rgba>(v)) return {c->r, c->g, c->b, c->a};
  }
  return fallback;
}

std::shared_ptr<Texture> PropertySheet::GetTexture(int id) const {
  if (const MaterialValue* v = Find(id))
    if (const auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
  return nullptr;
}

bool PropertySheet::HasProperty(int id) const { return Find(id) != nullptr; }

Material::Material(ShaderKind kind, std::string n) : name(std::move(n)), kind_(kind) {}

std::shared_ptr<Material> Material::Clone() const {
  // The suffix is added on each call, so a clone of a clone carries it twice.
  auto m = std::make_shared<Material>(kind_, name + " (Instance)");
  static_cast<PropertySheet&>(*m) = static_cast<const PropertySheet&>(*this);
  m->passCount = passCount;
  return m;
}

namespace {
int ColorId() {
  // The static keeps the id after the first call, saving the registry lookup on later ones.
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
int MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}
}  // namespace

Rgba Material::color() const { return GetColor(ColorId()); }
void Material::SetMainColor(Rgba c) { SetColor(ColorId(), c); }
std::shared_ptr<Texture> Material::mainTexture() const { return GetTexture(MainTexId()); }
void Material::SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MainTexId(), std::move(t)); }

Renderer::Renderer(RendererKind kind) : creationSequence_(g_nextRendererSequence++), rendererKind_(kind) {}

// The first call swaps the shared material for a private copy, or a default one if there was none,
// so edits through the result do not reach other renderers. Later calls return that same instance.
MaterialPtr Renderer::material() {
  if (!ownsInstance_) {
    sharedMaterial_ = sharedMaterial_ ? sharedMaterial_->Clone() : std::make_shared<Material>(defaultKind());
    ownsInstance_ = true;
  }
  return sharedMaterial_;
}

std::vector<Renderer*> SortedRenderers(const Scene& scene) {
  std::vector<Renderer*> out = scene.FindAll<Renderer>();
  std::erase_if(out, [](const Renderer* r) { return !r->enabled(); });
  std::sort(out.begin(), out.end(), DrawnBefore);
  return out;
}

// Lower sortingOrder draws first, and equal orders fall back to creation order. std::sort is not
// stable, so without this tie-break equal renderers could change places. Orders 0, 0, -1 with
// sequences 7, 3, 9 draw as 9, 3, 7.
bool DrawnBefore(const Renderer* x, const Renderer* y) {
  if (x->sortingOrder != y->sortingOrder) return x->sortingOrder < y->sortingOrder;
  return x->creationSequence() < y->creationSequence();
}

}  // namespace db

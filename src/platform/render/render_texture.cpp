// The pool of temporary render textures.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/render.h"

namespace db {

namespace {

// Idle textures are owned by free, grouped by size. Those handed out are only noted in live by
// address, and an entry leaves there through ReleaseTemporary alone.
struct Pool {
  std::unordered_map<std::uint64_t, std::vector<RenderTexturePtr>> free;
  std::unordered_set<const RenderTexture*> live;
};

Pool& ThePool() {
  static Pool p;
  return p;
}

// Width fills the upper 32 bits and height the lower, so 1x2 gives 4294967298 and 2x1 gives
// 8589934593.
std::uint64_t Key(int w, int h) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(w)) << 32) | static_cast<std::uint32_t>(h);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height)
    : Texture(Kind::Render, "RenderTexture " + std::to_string(width) + "x" + std::to_string(height), width,
              height) {}

RenderTexturePtr RenderTexture::GetTemporary(int width, int height) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("RenderTexture::GetTemporary: size " + std::to_string(width) + "x" +
                                std::to_string(height) + " is not positive");
  Pool& pool = ThePool();
  // Only textures in use count towards the limit; idle ones in the pool do not.
  if (static_cast<int>(pool.live.size()) >= kMaxLiveTemporaries)
    throw std::runtime_error("RenderTexture::GetTemporary: " + std::to_string(kMaxLiveTemporaries) +
                             " temporary render textures are out; one is not being released");
  RenderTexturePtr tex;
  auto& bucket = pool.free[Key(width, height)];
  if (!bucket.empty()) {
    // The most recently returned texture goes out first, with its created_ flag and backendData as
    // they were left.
    tex = std::move(bucket.back());
    bucket.pop_back();
  } else {
    tex = std::make_shared<RenderTexture>(width, height);
  }
  pool.live.insert(tex.get());
  return tex;
}

void RenderTexture::ReleaseTemporary(const RenderTexturePtr& texture) {
  if (!texture) return;
  Pool& pool = ThePool();
  // The erase doubles as a check: a second release, or a texture that did not come from
  // GetTemporary, stops here and cannot enter a bucket twice.
  if (pool.live.erase(texture.get()) == 0) return;
  auto& bucket = pool.free[Key(texture->width(), texture->height())];
  // When the bucket is full the pool keeps no reference, so the texture dies with its last holder.
  if (static_cast<int>(bucket.size()) < kMaxPooledPerSize) bucket.push_back(texture);
}

int RenderTexture::liveTemporaryCount() { return static_cast<int>(ThePool().live.size()); }

int RenderTexture::pooledTemporaryCount() {
  int n = 0;
  for (const auto& [key, bucket] : ThePool().free) n += static_cast<int>(bucket.size());
  return n;
}

void RenderTexture::ReleaseUnusedTemporaries() { ThePool().free.clear(); }

bool RenderTexture::Create() {
  created_ = true;
  return true;
}

void RenderTexture::Release() {
  created_ = false;
  backendData.reset();
}

}  // namespace db

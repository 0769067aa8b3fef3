// A headless stage for pixel tests: the offscreen backend, a scene with an orthographic camera on which
// one world unit is one pixel, and helpers to build meshes and read colours back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/assets.h"
#include "platform/media/input.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_renderer.h"

namespace db::test {

struct Colour {
  int r = 0, g = 0, b = 0;
};

inline ::testing::AssertionResult Near(const sdl::Capture::Pixel& p, Colour want, int tolerance) {
  if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance && std::abs(p.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b << ") is not within "
                                       << tolerance << " of (" << want.r << ", " << want.g << ", " << want.b << ")";
}

// Pixels of `a` whose colour is further than `tolerance` from `b`'s in some channel; `worst`, when
// given, gets the largest difference of any channel.
inline int PixelsApart(const sdl::Capture& a, const sdl::Capture& b, int tolerance, int* worst = nullptr) {
  int n = 0, most = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int m = 0;
    for (std::size_t k = 0; k < 3; ++k) m = std::max(m, std::abs(a.rgba[i + k] - b.rgba[i + k]));
    if (m > tolerance) ++n;
    most = std::max(most, m);
  }
  if (worst) *worst = most;
  return n;
}

class Stage {
 public:
  // `width` × `height` pixels; the camera shows world x in [−width/2, width/2], y in [−height/2, height/2].
  explicit Stage(int width = 200, int height = 200, bool audio = false) {
    sdl::BackendOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.audio = audio;
    std::string error;
    backend = sdl::SdlBackend::Create(o, error);
    if (!backend) ADD_FAILURE() << error;
    GameObject* camObj = scene.CreateObject("Main Camera");
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = static_cast<float>(height) * 0.5f;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    Input::Reset();
  }
  ~Stage() { Input::Reset(); }

  sdl::Capture Render() {
    backend->Render(scene);
    return backend->ReadPixels();
  }

  // A mesh renderer on a new object, drawing `mesh` with `material`.
  MeshRenderer* AddMesh(const std::string& name, MeshPtr mesh, MaterialPtr material, int order = 0,
                        GameObject* parent = nullptr) {
    GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    r->sortingOrder = order;
    return r;
  }

  std::unique_ptr<sdl::SdlBackend> backend;
  Scene scene;
  Camera* camera = nullptr;
};

// An axis-aligned quad from (x0, y0) to (x1, y1) with UVs 0..1 over it.
inline MeshPtr Quad(float x0, float y0, float x1, float y1) {
  auto m = std::make_shared<Mesh>("quad");
  std::vector<Vec3> v{{x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, {x1, y1, 0}};
  std::vector<Vec2> uv{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  std::vector<std::uint32_t> t{0, 1, 2, 2, 1, 3};
  m->SetVertices(v);
  m->SetUVs(uv);
  m->SetTriangles(t);
  return m;
}

// One of the game's own sprites (content/sprites/NAME.svg) at `pixelsPerUnit`, pivot in the middle;
// null, with the reason as a failure, when it cannot be loaded.
inline SpritePtr ContentSprite(const std::string& name, float pixelsPerUnit) {
  std::string error;
  SpritePtr s = Assets::LoadSpriteFile(std::string(DB_SOURCE_DIR) + "/content/sprites/" + name + ".svg", pixelsPerUnit,
                                       {0.5f, 0.5f}, error);
  EXPECT_TRUE(s) << error;
  return s;
}

inline MaterialPtr Solid(ShaderKind kind, Rgba colour) {
  auto m = std::make_shared<Material>(kind, "test");
  m->SetMainColor(colour);
  return m;
}

// A change to a stage's scene, named for the failure message.
struct ChangeCase {
  const char* name;
  std::function<void()> change;
};

// Each change in turn, on a stage whose frames were settled: the frame shows it and matches one drawn
// from nothing, and once settled again (a further frame gives images SDL stretches their copies) a
// frame draws nothing and builds `builtWhenSettled` items.
inline void ExpectEachChangeDrawn(Stage& stage, const std::vector<ChangeCase>& cases, int builtWhenSettled) {
  sdl::SdlRenderer& renderer = stage.backend->renderer();
  sdl::Capture last = stage.Render();
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    sdl::Capture tracked = stage.Render();
    EXPECT_TRUE(renderer.lastFrameDrew());
    EXPECT_GT(PixelsApart(tracked, last, 2), 0) << "the change shows";
    renderer.InvalidateAll();
    sdl::Capture full = stage.Render();
    EXPECT_EQ(PixelsApart(tracked, full, 2), 0) << "the frame matches one drawn from nothing";
    stage.Render();
    last = stage.Render();
    EXPECT_FALSE(renderer.lastFrameDrew()) << "the frame after draws nothing";
    EXPECT_EQ(renderer.lastStats().built, builtWhenSettled) << "and builds only what it must";
  }
}

}  // namespace db::test

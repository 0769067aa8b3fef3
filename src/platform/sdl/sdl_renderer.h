// Draws the picture: every visible world renderer of the scene in sorting order through the main camera
// into a world layer that is kept between frames (so a depth-only clear shows the previous frame's
// colour), then the layer onto the output and the UI canvas on top. It is also the game's RenderDevice
// for painting straight into render textures.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/render.h"
#include "platform/sdl/sdl_geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace db {
class Scene;
class ParticleSystem;
}  // namespace db

namespace db::sdl {

class TextureCache;
class TextCache;
class CanvasPainter;

class SdlRenderer final : public RenderDevice {
 public:
  SdlRenderer(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts);
  ~SdlRenderer() override;

  // RenderDevice: nullptr is the screen, i.e. the world layer.
  void SetRenderTarget(RenderTexture* target) override;
  RenderTexture* activeRenderTarget() const override { return active_; }
  void ClearRenderTarget(bool clearDepth, bool clearColour, Rgba colour) override;
  void DrawMeshNow(const Mesh& mesh, const Material& material, int pass,
                   const Matrix2D& transform = Matrix2D::Identity()) override;

  // One frame of `scene` into SDL's default target, which is `width` × `height` pixels.
  void RenderFrame(const Scene& scene, int width, int height);
  // The next frame draws every pixel again (every frame does today).
  void InvalidateAll() {}

  struct Stats {
    int renderers = 0;
    int triangles = 0;
    int masked = 0;
    int uiItems = 0;
  };
  const Stats& lastStats() const { return stats_; }

  // Draws a world particle system or, with `toPixels` from canvas units, a UI one (shared with the canvas).
  void AddParticles(const ParticleSystem& ps, const Matrix2D& rootToPixels, Rgba tint, std::vector<Batch>& out);

 private:
  struct Mask {
    const GameObject* owner = nullptr;
    int sortingOrder = 0;
    std::vector<Vtx> triangles;  // three per triangle, target pixels
    Vec4 bounds;                 // of the triangles, pixels
  };

  bool EnsureLayer(int width, int height);
  bool EnsureScratch();
  void DrawRenderer(const Renderer& r);
  const Mask* MaskFor(const Renderer& r) const;
  void FlushBatches(std::vector<Batch>& batches);
  void DrawMasked(const Mask& mask, std::vector<Batch>& batches, Rgba clearTint);
  // The batch to add to for `texture`: the last one when it draws the same texture the same way.
  Batch& BatchFor(std::vector<Batch>& out, SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);

  // Mesh geometry with a material's look. `cut` limits to u <= cut (ink); `vertexColours` multiplies them in.
  void AddMesh(const Mesh& mesh, const Matrix2D& toPixels, const Material* material, const PropertySheet* block,
               ShaderKind kind, std::vector<Batch>& out);
  void AddSprite(const SpriteRenderer& sr, const Matrix2D& toPixels, std::vector<Batch>& out);
  SDL_Texture* TextureFor(const std::shared_ptr<Texture>& tex, Vec2 pixelsPerUnit);

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  TextCache& texts_;
  std::unique_ptr<CanvasPainter> canvas_;
  RenderTexture* active_ = nullptr;
  SDL_Texture* layer_ = nullptr;
  SDL_Texture* scratch_ = nullptr;  // where masked renderers are drawn before going through the mask
  int width_ = 0;
  int height_ = 0;
  bool layerFresh_ = true;
  Matrix2D worldToPixels_;
  std::vector<Mask> masks_;
  std::vector<Batch> batches_;
  // Ribbons of the line renderers, rebuilt when the points, widths, colours or loop flag change.
  struct LineMesh {
    bool used = false;
    std::uint64_t creation = 0;
    std::uint64_t version = 0;
    float startWidth = 0.0f, endWidth = 0.0f;
    bool loop = false;
    Rgba startColor, endColor;
    Mesh mesh;
  };
  std::unordered_map<const LineRenderer*, LineMesh> lineMeshes_;
  Stats stats_;
  int idMainTex_, idColor_, idST_, idAlpha_, idDrawUV_, idCenterSize_;
};

}  // namespace db::sdl

// Render data of the picture: meshes, textures and sprites, materials, the renderer components, the
// orthographic camera, pooled render textures and the immediate-draw device used to paint into them.
// Everything here is plain data that game code writes; the SDL backend reads it once per frame and
// draws it (and installs its own RenderDevice). Nothing here touches SDL, so logic tests run headless.
//
// Coordinates: world space is the picture's plane, y up, z = 0. Screen positions are pixels with the
// origin at the bottom-left corner and y up (touch positions are converted to this before game code
// sees them).
//
// Drawing order: every active, enabled Renderer is drawn in ascending (sortingOrder, creationSequence);
// see SortedRenderers(). The UI canvas is drawn after all of them.
//
// Shader kinds and what the backend must draw for each (properties not set on a material read as the
// fallback of the getter: float 0, colour white, vector (0,0,0,0) — "_MainTex_ST" (1,1,0,0) —, texture none):
//   Sprite        a sprite's texture × the renderer's tint × "_Color". Default for SpriteRenderer.
//   UnlitTexture  "_MainTex" (the property block's override first) sampled through UV0 scaled and offset by
//                 "_MainTex_ST" (x, y = tiling, z, w = offset), × "_Color", × vertex colours when present.
//                 No texture means plain "_Color". Also the "whole line" look of decoration outlines.
//   InkLine       a LineRenderer ribbon whose u runs 0..1 along its length: drawn in "_Color" where
//                 u <= "_DrawUVDistance", nothing beyond; the cut is exact inside a quad, not per vertex.
//                 "_MainTex", when set, shapes the ink (its alpha × "_Color").
//   Mask          a colour area's shape while it is being coloured: draws "_MainTex" like UnlitTexture and
//                 clips the renderers on its object's child objects (the hint pattern and the live
//                 scribbles, drawn one and two orders up) to its mesh's triangles. Drawing those children
//                 into an area-mapped target and drawing the area mesh with it works on every renderer.
//   Draw          the bake into a paint texture: mesh positions are picture coordinates; the box given by
//                 "_CenterSize" (centre x, centre y, size x, size y) maps onto the whole target; painted
//                 with "_MainTex" (the brush, its alpha as coverage; none = solid) in "_Color", alpha-blended.
//   Pattern       a hint texture "_MainTex" tiled by "_MainTex_ST" over UV0, × "_Color", with its alpha × "_Alpha".
//   VertexColour  the mesh's vertex colours × "_Color", no texture.
// A SpriteRenderer always shows its sprite; its material, of whatever kind, only adds "_Color".
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/matrix2d.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

// ---------------------------------------------------------------------------------------------------
// Shader property ids

struct Shader {
  // A stable id for a property name; the same name always gives the same id within the process.
  static int PropertyToID(std::string_view name);
  // The name an id was made from ("" for an id never handed out).
  static const std::string& PropertyName(int id);
};

enum class ShaderKind { Sprite, UnlitTexture, InkLine, Mask, Draw, Pattern, VertexColour };

// A number no change of a mesh, a property sheet or a line's points got before. Their version() is taken
// from it at every change, so one version never stands for two contents, even across objects: a copy
// keeps its source's version (the same content) and an object made later at a freed one's address
// cannot be mistaken for it. The backend keys what it keeps between frames by these.
std::uint64_t NextRenderVersion();

// ---------------------------------------------------------------------------------------------------
// Textures and sprites

// An image the backend can sample: an image asset loaded from `path`, or a render texture. The backend
// keeps its own resource in `backendData` (released with the texture).
class Texture {
 public:
  enum class Kind { Image, Render };

  explicit Texture(Kind kind, std::string name = {}, int width = 0, int height = 0);
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  Kind kind() const { return kind_; }
  std::uint64_t id() const { return id_; }  // unique per texture in the process
  int width() const { return width_; }
  int height() const { return height_; }
  void SetSize(int w, int h) { width_ = w; height_ = h; }

  std::string name;
  std::string path;  // image assets: where the backend loads the pixels from
  // Image textures made in the game (an album's thumbnail): the bytes of a PNG file, loaded instead of
  // `path`.
  std::shared_ptr<const std::vector<std::uint8_t>> encoded;
  std::shared_ptr<void> backendData;

 private:
  Kind kind_;
  int width_;
  int height_;
  std::uint64_t id_;
};

// A rectangle of a texture shown in the world: its world size is rect size / pixelsPerUnit and `pivot`
// (0..1 over the rect, (0.5, 0.5) = centre) sits on the renderer's position.
class Sprite {
 public:
  // A sprite showing the whole of a new image texture of `width` × `height` pixels loaded from `path`.
  static std::shared_ptr<Sprite> Create(std::string name, std::string path, int width, int height,
                                        float pixelsPerUnit = 100.0f, Vec2 pivot = {0.5f, 0.5f});
  // A sprite over part of an existing texture; rect = (x, y, width, height) in pixels, y up from the bottom.
  static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<Texture> texture, Vec4 rect,
                                        float pixelsPerUnit = 100.0f, Vec2 pivot = {0.5f, 0.5f});

  std::string name;
  std::shared_ptr<Texture> texture;
  Vec4 rect;  // x, y, width, height in pixels
  float pixelsPerUnit = 100.0f;
  Vec2 pivot{0.5f, 0.5f};

  Vec2 worldSize() const;
  // Local-space corners (min x, min y, max x, max y) of the sprite's quad around its pivot.
  Vec4 localBounds() const;
};

using SpritePtr = std::shared_ptr<Sprite>;

// ---------------------------------------------------------------------------------------------------
// Meshes

// Vertex positions, one UV channel, optional vertex colours and one 32-bit triangle list. Every change
// gives it a new version() (see NextRenderVersion) so the backend knows to re-upload. Setters copy into
// the existing storage, so a mesh rebuilt every frame keeps its capacity.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string n) : name(std::move(n)) {}
  Mesh(const Mesh&) = default;  // a copy is a new mesh with the same data (and version)
  Mesh& operator=(const Mesh&) = default;

  std::string name;

  // Empties vertices, UVs, colours and triangles.
  void Clear();
  void SetVertices(std::span<const Vec3> vertices);
  void SetUVs(std::span<const Vec2> uvs);        // channel 0
  void SetColors(std::span<const Rgba> colours);  // empty = no vertex colours
  // Triangles (three indices each) of the only sub-mesh. Throws std::invalid_argument when the count is
  // not a multiple of three or an index is not below the vertex count; the mesh is then left unchanged.
  void SetTriangles(std::span<const std::uint32_t> indices);
  void RecalculateBounds();

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<Rgba>& colors() const { return colors_; }
  const std::vector<std::uint32_t>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  // (min x, min y, max x, max y) of the vertices as of the last SetTriangles/RecalculateBounds.
  Vec4 bounds() const { return bounds_; }

  // Marks a mesh that is rebuilt often, so the backend keeps it in a streaming buffer.
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }
  std::uint64_t version() const { return version_; }
  // True when every triangle index is below the vertex count (vertices may have shrunk since).
  bool IndicesInRange() const;

 private:
  std::vector<Vec3> vertices_;
  std::vector<Vec2> uv_;
  std::vector<Rgba> colors_;
  std::vector<std::uint32_t> triangles_;
  Vec4 bounds_{0.0f, 0.0f, 0.0f, 0.0f};
  bool dynamic_ = false;
  std::uint64_t version_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

// ---------------------------------------------------------------------------------------------------
// Materials

using MaterialValue = std::variant<float, Rgba, Vec4, std::shared_ptr<Texture>>;

// Properties by id; shared by materials and per-renderer property blocks.
class PropertySheet {
 public:
  void SetFloat(int id, float v) { Set(id, v); }
  void SetColor(int id, Rgba v) { Set(id, v); }
  void SetVector(int id, Vec4 v) { Set(id, v); }
  void SetTexture(int id, std::shared_ptr<Texture> v) { Set(id, std::move(v)); }

  float GetFloat(int id, float fallback = 0.0f) const;
  Rgba GetColor(int id, Rgba fallback = {1.0f, 1.0f, 1.0f, 1.0f}) const;
  Vec4 GetVector(int id, Vec4 fallback = {}) const;
  std::shared_ptr<Texture> GetTexture(int id) const;
  bool HasProperty(int id) const;
  bool empty() const { return values_.empty(); }
  void Clear() {
    values_.clear();
    version_ = NextRenderVersion();
  }
  std::uint64_t version() const { return version_; }
  const std::vector<std::pair<int, MaterialValue>>& values() const { return values_; }

 private:
  void Set(int id, MaterialValue v);
  const MaterialValue* Find(int id) const;
  std::vector<std::pair<int, MaterialValue>> values_;
  std::uint64_t version_ = 0;
};

// A shared look: a shader kind and its properties. Renderers hold materials by shared pointer, so a
// property written on a shared material shows on every renderer that uses it.
class Material : public Object, public PropertySheet {
 public:
  explicit Material(ShaderKind kind, std::string name = {});
  // A new material with the same kind, name (+ " (Instance)") and properties.
  std::shared_ptr<Material> Clone() const;

  ShaderKind kind() const { return kind_; }
  std::string name;
  int passCount = 1;

  // The "_Color" and "_MainTex" properties, the two every kind reads.
  Rgba color() const;
  void SetMainColor(Rgba c);
  std::shared_ptr<Texture> mainTexture() const;
  void SetMainTexture(std::shared_ptr<Texture> t);

 private:
  ShaderKind kind_;
};

using MaterialPtr = std::shared_ptr<Material>;

// Per-renderer overrides read before the material's own values (used for "_MainTex").
class MaterialPropertyBlock : public PropertySheet {};

// ---------------------------------------------------------------------------------------------------
// Renderer components

// What a renderer is, so the backend can pick how to draw it without asking the type at run time.
enum class RendererKind { Other, Mesh, Sprite, Line, Particles };

// Base of everything drawn in the world. sortingOrder first, creation order breaks ties.
class Renderer : public Component {
 public:
  explicit Renderer(RendererKind kind = RendererKind::Other);

  RendererKind rendererKind() const { return rendererKind_; }
  int sortingOrder = 0;
  std::uint64_t creationSequence() const { return creationSequence_; }

  // The material drawn with (may be shared with other renderers); nullptr = the kind's default look.
  const MaterialPtr& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(MaterialPtr m) { sharedMaterial_ = std::move(m); ownsInstance_ = false; }
  // This renderer's own material: on first use a copy of the shared material (or a new default one)
  // becomes both the instance and the shared material; later calls return the same copy until another
  // material is set with SetSharedMaterial.
  MaterialPtr material();

  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  void SetPropertyBlock(const MaterialPropertyBlock& b) { block_ = b; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  // Active in the hierarchy and enabled: the backend draws it.
  bool IsVisible() const { return isActiveAndEnabled(); }

 protected:
  virtual ShaderKind defaultKind() const { return ShaderKind::UnlitTexture; }

 private:
  MaterialPtr sharedMaterial_;
  MaterialPropertyBlock block_;
  std::uint64_t creationSequence_;
  RendererKind rendererKind_;
  bool ownsInstance_ = false;
};

// The mesh slot of an object; the MeshRenderer beside it draws this mesh.
class MeshFilter : public Component {
 public:
  MeshPtr mesh;
};

// Draws its object's MeshFilter mesh with the object's world transform.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() : Renderer(RendererKind::Mesh) {}
  MeshFilter* meshFilter() const { return GetComponent<MeshFilter>(); }
};

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() : Renderer(RendererKind::Sprite) {}
  SpritePtr sprite;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};  // tint
  bool flipX = false;
  bool flipY = false;

 protected:
  ShaderKind defaultKind() const override { return ShaderKind::Sprite; }
};

// A ribbon through `positions`, width going from startWidth to endWidth along its length. Its u runs
// from 0 at the first point to 1 at the last (or back at the first when `loop`), in proportion to
// length (stretch mode); v is 0 on the right-hand side of travel and 1 on the left.
class LineRenderer : public Renderer {
 public:
  LineRenderer() : Renderer(RendererKind::Line) {}
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  bool loop = false;
  bool useWorldSpace = true;  // positions are world coordinates; false = in the object's local space
  Rgba startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba endColor{1.0f, 1.0f, 1.0f, 1.0f};
  // Corner joins are mitred; a miter longer than this many half-widths is cut back to it.
  float miterLimit = 4.0f;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with (0, 0, 0) or shrinks.
  void SetPositionCount(int n);
  void SetPositions(std::span<const Vec3> points);
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const { return positions_.at(static_cast<std::size_t>(index)); }
  const std::vector<Vec3>& positions() const { return positions_; }
  std::uint64_t version() const { return version_; }  // new at every change of positions

  // Fills `mesh` with the ribbon in the positions' own space: two vertices per position (right side,
  // then left), one more pair closing the loop when `loop`, UV0 as described above, vertex colours
  // from startColor to endColor. Fewer than two positions give an empty mesh.
  void BakeMesh(Mesh& mesh) const;

 protected:
  ShaderKind defaultKind() const override { return ShaderKind::InkLine; }

 private:
  std::vector<Vec3> positions_;
  std::uint64_t version_ = 0;
};

// Every visible renderer of the scene in drawing order.
std::vector<Renderer*> SortedRenderers(const Scene& scene);
// The order SortedRenderers puts them in: by sortingOrder, then by creation.
bool DrawnBefore(const Renderer* x, const Renderer* y);

// ---------------------------------------------------------------------------------------------------
// Screen

// The drawing surface's size and the display's refresh rate, written by the backend (defaults: a
// 1080 × 1920 portrait screen at 60 Hz until one is set). The frame rate the game asks for is
// Time::targetFrameRate.
struct Screen {
  static int width();
  static int height();
  static int currentRefreshRate();
  static void SetResolution(int width, int height);
  static void SetRefreshRate(int hz);
};

// ---------------------------------------------------------------------------------------------------
// Camera

enum class CameraClearFlags { SolidColor, DepthOnly };

// An orthographic camera: its object's world position is the view centre, its world z-rotation turns
// the view, orthographicSize is half the visible height in world units.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Rgba backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
  int depth = 0;          // cameras draw in ascending depth
  bool isMain = true;     // found by Camera::Main

  // The first active, enabled camera marked isMain, or nullptr.
  static Camera* Main(const Scene& scene);

  // Width / height of the target (the screen).
  float aspect() const;
  int pixelWidth() const { return Screen::width(); }
  int pixelHeight() const { return Screen::height(); }

  // Screen pixels (z = distance in front of the camera) to world, and back, for the screen's size or
  // a given target size.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen, int targetWidth, int targetHeight) const;
  Vec3 WorldToScreenPoint(Vec3 world, int targetWidth, int targetHeight) const;
  // World to normalised view (0..1 across the visible rectangle), for the backend's projection.
  Vec2 WorldToViewportPoint(Vec2 world, float targetAspect) const;
};

// ---------------------------------------------------------------------------------------------------
// Render textures

// A texture the game draws into. Temporary ones come from a pool keyed by size; the colour areas ask
// for powers of two from 64 to 512 per side (64 × 64 … 512 × 512).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height);

  // A free pooled texture of this size, or a new one. Sizes must be positive; at most
  // kMaxLiveTemporaries may be out at once — beyond that this throws std::runtime_error rather than
  // let a leak grow without bound.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height);
  // Hands a texture back to the pool; nullptr or a texture that is not out is ignored.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  static int liveTemporaryCount();
  static int pooledTemporaryCount();  // released and waiting for reuse
  // Drops every pooled (not live) texture.
  static void ReleaseUnusedTemporaries();
  static constexpr int kMaxLiveTemporaries = 256;
  static constexpr int kMaxPooledPerSize = 8;

  // Backing storage on the graphics device; Create is idempotent and returns true when created.
  bool Create();
  bool IsCreated() const { return created_; }
  void Release();

 private:
  bool created_ = false;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// ---------------------------------------------------------------------------------------------------
// Immediate drawing

// Draws outside the frame's renderer pass, straight into a target. The SDL backend installs its device
// with SetCurrent; until then (and in logic tests) a process-wide RecordingRenderDevice stands in.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // nullptr = the screen.
  virtual void SetRenderTarget(RenderTexture* target) = 0;
  virtual RenderTexture* activeRenderTarget() const = 0;
  // Clears the active target's colour to `colour` (and its depth when asked).
  virtual void ClearRenderTarget(bool clearDepth, bool clearColour, Rgba colour) = 0;
  // Draws `mesh` into the active target with pass `pass` of `material` and the given transform. The
  // view is the material's own mapping for Draw (via "_CenterSize"); for other kinds the active
  // camera's view when drawing to the screen, the target's pixels = world units otherwise.
  virtual void DrawMeshNow(const Mesh& mesh, const Material& material, int pass,
                           const Matrix2D& transform = Matrix2D::Identity()) = 0;

  static RenderDevice& Current();
  // nullptr restores the built-in recorder.
  static void SetCurrent(RenderDevice* device);
};

// A copy of `material` as it is now (its kind, name, properties and pass count).
std::shared_ptr<const Material> MaterialSnapshot(const Material& material);

// Paint that game logic asks for while it updates (clearing a paint texture, baking strokes into it),
// run by the renderer at the start of its next frame, so logic never draws in the middle of an update.
// Commands keep copies of the mesh and material as they were when asked for, and run in order. Until a
// renderer takes the queue over (SetDeferred), as in logic tests, each command runs at once on the
// current device; a deferred queue that grows past kMaxQueued (frames not drawn) runs itself then.
class RenderCommandQueue {
 public:
  static constexpr std::size_t kMaxQueued = 512;

  // The queue logic paints through.
  static RenderCommandQueue& Main();

  void Clear(const std::shared_ptr<RenderTexture>& target, Rgba colour);
  void DrawMesh(const std::shared_ptr<RenderTexture>& target, const Mesh& mesh, const Material& material,
                const Matrix2D& transform = Matrix2D::Identity());
  // Runs every queued command on `device`, in order; the device's active target is put back after each.
  void Run(RenderDevice& device);
  void SetDeferred(bool deferred);
  bool deferred() const { return deferred_; }
  std::size_t size() const { return commands_.size(); }

 private:
  struct Command {
    std::shared_ptr<RenderTexture> target;
    bool clear = false;
    Rgba colour;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;
    Matrix2D transform;
  };
  void Push(Command c);
  static void Execute(const Command& c, RenderDevice& device);
  std::vector<Command> commands_;
  bool deferred_ = false;
};

// Keeps the active target and a log of every call, and the colour each target was last cleared to.
// Drawn meshes and materials are copied as they were at the call. With a positive `maxCalls` only the
// latest calls are kept (the built-in stand-in keeps 1024).
class RecordingRenderDevice : public RenderDevice {
 public:
  enum class CallKind { SetTarget, Clear, DrawMesh };
  struct Call {
    CallKind kind = CallKind::SetTarget;
    RenderTexture* target = nullptr;  // the active target when the call was made (the new one for SetTarget)
    bool clearDepth = false;
    bool clearColour = false;
    Rgba colour;
    std::shared_ptr<const Mesh> mesh;          // DrawMesh
    std::shared_ptr<const Material> material;  // DrawMesh: a snapshot
    int pass = 0;
    Matrix2D transform;
  };

  explicit RecordingRenderDevice(std::size_t maxCalls = 0) : maxCalls_(maxCalls) {}

  void SetRenderTarget(RenderTexture* target) override;
  RenderTexture* activeRenderTarget() const override { return target_; }
  void ClearRenderTarget(bool clearDepth, bool clearColour, Rgba colour) override;
  void DrawMeshNow(const Mesh& mesh, const Material& material, int pass,
                   const Matrix2D& transform = Matrix2D::Identity()) override;

  const std::deque<Call>& calls() const { return calls_; }
  std::size_t CountOf(CallKind kind) const;
  // The colour `target` was last cleared to (nullptr = screen); false when it was never cleared.
  bool LastClearColour(const RenderTexture* target, Rgba& out) const;
  // Draws made into `target` since it was last cleared.
  int DrawsSinceClear(const RenderTexture* target) const;
  void Reset();

 private:
  void Push(Call c);
  std::size_t maxCalls_;
  RenderTexture* target_ = nullptr;
  std::deque<Call> calls_;
  std::unordered_map<const RenderTexture*, Rgba> clears_;
  std::unordered_map<const RenderTexture*, int> drawsSinceClear_;
};

}  // namespace db

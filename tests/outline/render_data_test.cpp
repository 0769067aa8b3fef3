// The render data the outline (and the colour areas) hand to the backend.
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/frame_loop.h"

namespace db {
namespace {

TEST(RenderData, PropertyIdsAreStablePerName) {
  const int color = Shader::PropertyToID("_Color");
  EXPECT_EQ(Shader::PropertyToID("_Color"), color);
  EXPECT_NE(Shader::PropertyToID("_DrawUVDistance"), color);
  EXPECT_EQ(Shader::PropertyName(color), "_Color");
  // A negative id has to read back as an empty name, not as an error.
  EXPECT_EQ(Shader::PropertyName(-3), "");
}

// The first material() call after SetSharedMaterial() clones the shared material and also puts the
// clone in the renderer's shared slot, so sharedMaterial() returns the clone from then on. Writes
// through it do not reach the original.
TEST(RenderData, RendererMaterialIsAnOwnCopyUntilAnotherIsShared) {
  FrameLoop loop;
  auto* line = loop.scene().CreateObject("line")->AddComponent<LineRenderer>();
  auto shared = std::make_shared<Material>(ShaderKind::InkLine, "Ink");
  shared->SetFloat(Shader::PropertyToID("_DrawUVDistance"), 0.25f);
  line->SetSharedMaterial(shared);

  MaterialPtr own = line->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(line->material(), own);  // the same copy every time
  EXPECT_EQ(line->sharedMaterial(), own);
  // The clone starts with the original's values. Both 0.25 and 0.75 are exact in binary, so plain
  // float equality is enough here.
  EXPECT_EQ(own->GetFloat(Shader::PropertyToID("_DrawUVDistance")), 0.25f);
  own->SetFloat(Shader::PropertyToID("_DrawUVDistance"), 0.75f);
  EXPECT_EQ(shared->GetFloat(Shader::PropertyToID("_DrawUVDistance")), 0.25f);

  auto other = std::make_shared<Material>(ShaderKind::UnlitTexture);
  line->SetSharedMaterial(other);
  EXPECT_EQ(line->sharedMaterial(), other);
  EXPECT_NE(line->material(), other);  // asking again makes a copy of the new one

  auto* sprite = loop.scene().CreateObject("s")->AddComponent<SpriteRenderer>();
  EXPECT_EQ(sprite->material()->kind(), ShaderKind::Sprite);  // no shared material: the kind's default
}

// The block is read out, changed and handed back, and the texture is then found under the same id
// in the renderer's own block.
TEST(RenderData, PropertyBlockOverridesAreKeptPerRenderer) {
  FrameLoop loop;
  auto* r = loop.scene().CreateObject("area")->AddComponent<MeshRenderer>();
  auto tex = RenderTexture::GetTemporary(64, 64);
  MaterialPropertyBlock block;
  r->GetPropertyBlock(block);
  EXPECT_TRUE(block.empty());
  block.SetTexture(Shader::PropertyToID("_MainTex"), tex);
  r->SetPropertyBlock(block);
  EXPECT_EQ(r->propertyBlock().GetTexture(Shader::PropertyToID("_MainTex")), tex);
  // Each GetTemporary() is paired with a release because live temporaries are counted across the
  // whole process and capped.
  RenderTexture::ReleaseTemporary(tex);
}

TEST(RenderData, PropertiesReadBackWithTheirTypeOrTheFallback) {
  Material m(ShaderKind::Pattern);
  const int st = Shader::PropertyToID("_MainTex_ST");
  // Nothing has been set under this id yet, so the caller's fallback comes back; after SetVector()
  // the stored value does.
  EXPECT_EQ(m.GetVector(st, {1, 1, 0, 0}), (Vec4{1, 1, 0, 0}));
  m.SetVector(st, {2, 3, 0, 0});
  EXPECT_EQ(m.GetVector(st), (Vec4{2, 3, 0, 0}));
  EXPECT_EQ(m.color(), Rgba(1, 1, 1, 1));
  m.SetMainColor({0, 0.5f, 1, 0.25f});
  EXPECT_EQ(m.color(), Rgba(0, 0.5f, 1, 0.25f));
  // Without an explicit fallback an unset float reads as zero.
  EXPECT_EQ(m.GetFloat(Shader::PropertyToID("_Alpha")), 0.0f);
  // The version is taken just before the write, so the comparison shows that this one SetFloat()
  // raised it.
  auto before = m.version();
  m.SetFloat(Shader::PropertyToID("_Alpha"), 0.5f);
  EXPECT_GT(m.version(), before);
  auto clone = m.Clone();
  EXPECT_EQ(clone->GetFloat(Shader::PropertyToID("_Alpha")), 0.5f);
  EXPECT_EQ(clone->kind(), ShaderKind::Pattern);
}

TEST(RenderData, RenderersSortBySortingOrderThenCreationAndSkipHiddenOnes) {
  FrameLoop loop;
  Scene& scene = loop.scene();
  auto* a = scene.CreateObject("a")->AddComponent<SpriteRenderer>();
  auto* b = scene.CreateObject("b")->AddComponent<MeshRenderer>();
  auto* c = scene.CreateObject("c")->AddComponent<LineRenderer>();
  auto* d = scene.CreateObject("d")->AddComponent<SpriteRenderer>();
  auto* e = scene.CreateObject("e")->AddComponent<SpriteRenderer>();
  a->sortingOrder = 5;
  b->sortingOrder = -100;
  c->sortingOrder = 5;
  d->sortingOrder = 0;
  e->sortingOrder = -200;
  e->gameObject()->SetActive(false);
  d->SetEnabled(false);
  // b comes first at -100, then a and c, which tie at 5 and keep their creation order. The
  // disabled d and the inactive e are left out; e, at -200, would otherwise lead the list.
  std::vector<Renderer*> want{b, a, c};
  EXPECT_EQ(SortedRenderers(scene), want);
}

// Indices are checked against the vertices already set, so SetVertices() has to come first. With
// three vertices the highest valid index is 2, and a list whose length is not a multiple of three
// is refused as well.
TEST(RenderData, MeshRejectsTrianglesOutsideItsVerticesAndCountsChanges) {
  Mesh mesh;
  std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.SetVertices(v);
  EXPECT_THROW(mesh.SetTriangles(std::vector<std::uint32_t>{0, 1, 3}), std::invalid_argument);
  EXPECT_THROW(mesh.SetTriangles(std::vector<std::uint32_t>{0, 1}), std::invalid_argument);
  // A refused list leaves the mesh as it was, here without triangles.
  EXPECT_TRUE(mesh.triangles().empty());
  auto before = mesh.version();
  mesh.SetTriangles(std::vector<std::uint32_t>{0, 1, 2});
  EXPECT_GT(mesh.version(), before);
  // Bounds are packed as min x, min y, max x, max y, so this triangle gives (0, 0) to (1, 1).
  EXPECT_EQ(mesh.bounds(), (Vec4{0, 0, 1, 1}));
  // Shrinking the vertices is accepted although the stored triangle still names 0, 1 and 2, so
  // IndicesInRange() has to be asked before drawing.
  mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}});
  EXPECT_FALSE(mesh.IndicesInRange());  // the backend skips such a mesh rather than read past it
  mesh.Clear();
  EXPECT_EQ(mesh.vertexCount(), 0);
  EXPECT_TRUE(mesh.IndicesInRange());
}

TEST(RenderData, LineBakeStretchesUAlongTheLengthAtTheGivenWidth) {
  FrameLoop loop;
  auto* line = loop.scene().CreateObject("line")->AddComponent<LineRenderer>();
  line->startWidth = line->endWidth = 2.0f;
  line->SetPositions(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {10, 30, 0}});
  Mesh mesh;
  line->BakeMesh(mesh);
  // Each point yields two vertices, so three points give six. The segments are 10 and 30 long,
  // which puts the middle point at u = 10 / 40 = 0.25. Two segments of two triangles make the 12
  // indices checked below.
  ASSERT_EQ(mesh.vertexCount(), 6);
  EXPECT_FLOAT_EQ(mesh.uv()[2].x, 0.25f);
  EXPECT_EQ(mesh.uv()[4], Vec2(1, 0));
  EXPECT_EQ(mesh.uv()[5], Vec2(1, 1));
  EXPECT_EQ(mesh.vertices()[0], Vec3(0, -1, 0));  // right of travel
  EXPECT_EQ(mesh.vertices()[1], Vec3(0, 1, 0));
  // The right-hand edges, half a width out, run along y = -1 and then x = 11, and they meet at
  // (11, -1).
  EXPECT_NEAR(mesh.vertices()[2].x, 11.0f, 1e-5f);  // mitred corner
  EXPECT_NEAR(mesh.vertices()[2].y, -1.0f, 1e-5f);
  EXPECT_EQ(mesh.triangles().size(), 12u);

  line->loop = true;
  line->BakeMesh(mesh);
  // Closing the loop repeats the first point as a fourth pair of vertices. That pair shares the
  // position of the first one but carries u = 1, so the texture runs to its end instead of jumping
  // back to 0.
  ASSERT_EQ(mesh.vertexCount(), 8);
  EXPECT_EQ(mesh.uv()[6], Vec2(1, 0));
  EXPECT_EQ(mesh.vertices()[6], mesh.vertices()[0]);

  // A hairpin turn is cut to the miter limit, not stretched to infinity.
  line->loop = false;
  // The path turns back almost on itself, with about 0.001 radians between the two legs. At half
  // width 1 an uncut mitre would reach about 1 / sin(0.0005) = 2000 units, far past the bound
  // checked here.
  line->SetPositions(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {0, 0.01f, 0}});
  line->BakeMesh(mesh);
  for (const Vec3& p : mesh.vertices()) EXPECT_LE(Vec2::Distance(p.xy(), {10, 0}), 10.0f + 4.0f + 1e-3f);
}

TEST(RenderData, CameraConvertsBetweenScreenPixelsAndTheTurnedView) {
  FrameLoop loop;
  GameObject* obj = loop.scene().CreateObject("cam");
  auto* cam = obj->AddComponent<Camera>();
  cam->orthographicSize = 100.0f;
  obj->transform().localPosition = {50, 20, -10};
  // 1080 × 1920: 200 world units high, 112.5 wide.
  Vec3 centre = cam->ScreenToWorldPoint({540, 960, 10}, 1080, 1920);
  EXPECT_NEAR(centre.x, 50.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 20.0f, 1e-4f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
  // orthographicSize is half the view's height: the top is 20 + 100 = 120, and the right edge is
  // 50 + 112.5 / 2 = 106.25.
  Vec3 corner = cam->ScreenToWorldPoint({1080, 1920, 0}, 1080, 1920);
  EXPECT_NEAR(corner.x, 50.0f + 56.25f, 1e-3f);
  EXPECT_NEAR(corner.y, 120.0f, 1e-3f);

  obj->transform().localEulerAngles = {0, 0, 90};
  Vec3 right = cam->ScreenToWorldPoint({1080, 960, 0}, 1080, 1920);  // the view's right edge turned up
  EXPECT_NEAR(right.x, 50.0f, 1e-3f);
  EXPECT_NEAR(right.y, 20.0f + 56.25f, 1e-3f);
  // The round trip runs with the camera still turned, so both directions must apply the rotation.
  // The tolerance is in pixels.
  Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint({123, 456, 0}, 1080, 1920), 1080, 1920);
  EXPECT_NEAR(back.x, 123.0f, 1e-2f);
  EXPECT_NEAR(back.y, 456.0f, 1e-2f);

  Screen::SetResolution(1536, 2048);
  EXPECT_FLOAT_EQ(cam->aspect(), 0.75f);
  EXPECT_EQ(Camera::Main(loop.scene()), cam);
  cam->isMain = false;
  EXPECT_EQ(Camera::Main(loop.scene()), nullptr);
  // The resolution is shared by the whole process, so the test leaves it at 1080 × 1920 instead of
  // the size it tried.
  Screen::SetResolution(1080, 1920);
}

TEST(RenderData, TemporaryRenderTexturesAreReusedBySizeAndCapped) {
  // The pool outlives each test, so it is emptied first to make the pooled count exact.
  // Temporaries that are still live are taken as a baseline rather than assumed to be none.
  RenderTexture::ReleaseUnusedTemporaries();
  const int live = RenderTexture::liveTemporaryCount();
  auto a = RenderTexture::GetTemporary(512, 128);
  EXPECT_EQ(a->width(), 512);
  EXPECT_EQ(a->height(), 128);
  EXPECT_FALSE(a->IsCreated());
  EXPECT_TRUE(a->Create());
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(a);  // twice is harmless
  // If the second release pooled the texture again, two later callers could be given the same one.
  EXPECT_EQ(RenderTexture::pooledTemporaryCount(), 1);
  auto other = RenderTexture::GetTemporary(128, 512);
  // Equal area is not enough for reuse: 128 × 512 must not get the pooled 512 × 128.
  EXPECT_NE(other, a);
  auto again = RenderTexture::GetTemporary(512, 128);
  EXPECT_EQ(again, a);
  RenderTexture::ReleaseTemporary(other);
  RenderTexture::ReleaseTemporary(again);
  EXPECT_EQ(RenderTexture::liveTemporaryCount(), live);
  EXPECT_THROW(RenderTexture::GetTemporary(0, 64), std::invalid_argument);

  std::vector<RenderTexturePtr> held;
  // Counting from the baseline fills exactly the slots that remain, so the next request is the one
  // over the cap.
  for (int i = live; i < RenderTexture::kMaxLiveTemporaries; ++i) held.push_back(RenderTexture::GetTemporary(64, 64));
  EXPECT_THROW(RenderTexture::GetTemporary(64, 64), std::runtime_error);
  for (auto& t : held) RenderTexture::ReleaseTemporary(t);
  RenderTexture::ReleaseUnusedTemporaries();
}

TEST(RenderData, RecordingDeviceTracksTargetsClearsAndDraws) {
  RecordingRenderDevice device;
  // The device is a local handed over by address, so it has to be unset again before this test
  // returns.
  RenderDevice::SetCurrent(&device);
  auto paint = RenderTexture::GetTemporary(64, 64);
  RenderDevice& dev = RenderDevice::Current();
  RenderTexture* before = dev.activeRenderTarget();
  dev.SetRenderTarget(paint.get());
  dev.ClearRenderTarget(false, true, {1, 1, 1, 1});
  Mesh mesh;
  mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh.SetTriangles(std::vector<std::uint32_t>{0, 1, 2});
  Material draw(ShaderKind::Draw);
  draw.SetMainColor({1, 0, 0, 1});
  dev.DrawMeshNow(mesh, draw, 0);
  draw.SetMainColor({0, 1, 0, 1});  // later changes do not alter what was recorded
  dev.SetRenderTarget(before);

  Rgba cleared;
  ASSERT_TRUE(device.LastClearColour(paint.get(), cleared));
  EXPECT_EQ(cleared, Rgba(1, 1, 1, 1));
  EXPECT_FALSE(device.LastClearColour(nullptr, cleared));
  EXPECT_EQ(device.DrawsSinceClear(paint.get()), 1);
  EXPECT_EQ(device.CountOf(RecordingRenderDevice::CallKind::DrawMesh), 1u);
  // Calls are recorded in order: 0 sets the target, 1 clears it and 2 is the draw.
  const auto& drawCall = device.calls()[2];
  EXPECT_EQ(drawCall.target, paint.get());
  EXPECT_EQ(drawCall.material->color(), Rgba(1, 0, 0, 1));
  EXPECT_EQ(drawCall.mesh->vertexCount(), 3);
  EXPECT_EQ(device.activeRenderTarget(), nullptr);

  RenderDevice::SetCurrent(nullptr);
  // With no device set, Current() still returns a reference to some other device.
  EXPECT_NE(&RenderDevice::Current(), &device);
  RenderTexture::ReleaseTemporary(paint);
}

TEST(RenderData, SpriteSizeComesFromPixelsPerUnitAndPivot) {
  auto s = Sprite::Create("dot", "dot.svg", 64, 32, 16.0f, {0.25f, 0.5f});
  // 64 / 16 = 4 wide and 32 / 16 = 2 high. The pivot sits at the local origin, so the left edge is
  // -0.25 × 4 = -1, the right edge 3, and the bottom and top are -1 and 1.
  EXPECT_EQ(s->worldSize(), Vec2(4, 2));
  EXPECT_EQ(s->localBounds(), (Vec4{-1, -1, 3, 1}));
  EXPECT_EQ(s->texture->path, "dot.svg");
  EXPECT_EQ(s->texture->kind(), Texture::Kind::Image);
}

TEST(RenderData, LocalToWorldComposesParents) {
  FrameLoop loop;
  GameObject* parent = loop.scene().CreateObject("p");
  GameObject* child = loop.scene().CreateObject("c", parent);
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localEulerAngles = {0, 0, 90};
  parent->transform().localScale = {2, 2, 1};
  child->transform().localPosition = {1, 0, 0};
  // The parent's scale is applied before its turn, and its turn before its move; another order
  // would end at a different point.
  Matrix2D m = Matrix2D::LocalToWorld(child->transform());
  Vec2 p = m.Apply(Vec2{1, 0});  // child's (1,0) → parent (2,0) → turned (0,4) → moved (10,4)
  EXPECT_NEAR(p.x, 10.0f, 1e-4f);
  EXPECT_NEAR(p.y, 4.0f, 1e-4f);
}

}  // namespace
}  // namespace db

// A typical play scene built from the real sprites: a traced outline with its guide dots, marks and
// pencil, a coloured area with baked scribbles and a live masked scribble, an area with the hint pattern,
// and the HUD's top bar, colour buttons and done button. Used by the showcase test and the benchmarks.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "colour/draw_segment.h"
#include "platform/media/assets.h"
#include "platform/media/effects.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db::test {

// Capsule marks as the colour painting builds them, written by the game's own DrawSegment: per segment a
// strip of three quads, `t` the growth.
inline void BuildSegments(Mesh& mesh, const std::vector<std::pair<Vec2, Vec2>>& segs, float t) {
  // The arrays are sized for all segments up front and each segment fills its own slice, so
  // WriteMesh gets raw pointers and does not append. Segment k begins at vertex k * kVertexCount.
  // An empty list gives an empty mesh.
  std::vector<Vec3> v(segs.size() * DrawSegment::kVertexCount);
  std::vector<Vec2> uv(v.size());
  std::vector<std::uint32_t> idx(segs.size() * DrawSegment::kIndexCount);
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const auto& [p1, p2] = segs[k];
    Vec2 dir = UnitDirection(p1, p2);
    // The fourth value is the direction turned a quarter turn anticlockwise: {1, 0} gives {0, 1}.
    // The vertex offset goes to WriteMesh as well, because triangle indices count from the start
    // of the whole mesh, not from the segment's slice.
    DrawSegment seg{p1, p2, dir, {-dir.y, dir.x}, t};
    std::size_t first = k * DrawSegment::kVertexCount;
    seg.WriteMesh(v.data() + first, uv.data() + first, idx.data() + k * DrawSegment::kIndexCount,
                  static_cast<std::uint32_t>(first));
  }
  // Callers may pass a mesh that already holds geometry. Clearing it first keeps old triangles
  // from being paired with a vertex array of another length.
  mesh.Clear();
  mesh.SetVertices(v);
  mesh.SetUVs(uv);
  mesh.SetTriangles(idx);
}

// A closed shape as a fan around its centre, with UVs mapping its bounding box onto the unit square.
inline MeshPtr FanMesh(const std::vector<Vec2>& ring, Vec2 centre, Vec4& bounds) {
  // `bounds` is an output: minimum in x and y, maximum in z and w, taken from the ring alone. The
  // ring needs some width and some height, since the UVs are divided by both.
  bounds = EmptyBounds();
  for (Vec2 p : ring) GrowBounds(bounds, p);
  auto m = std::make_shared<Mesh>("area");
  // Vertex 0 is the centre and ring point i is vertex i + 1. The fan fills the shape properly only
  // if every ring point can be reached from the centre in a straight line inside the shape.
  std::vector<Vec3> v{{centre, 0.0f}};
  for (Vec2 p : ring) v.emplace_back(p, 0.0f);
  std::vector<Vec2> uv;
  for (const Vec3& p : v) uv.push_back({(p.x - bounds.x) / (bounds.z - bounds.x), (p.y - bounds.y) / (bounds.w - bounds.y)});
  std::vector<std::uint32_t> idx;
  auto n = static_cast<std::uint32_t>(ring.size());
  // The modulo closes the shape: with 96 points the last triangle is 0, 96, 1. An empty ring never
  // enters the loop, so nothing is divided by zero.
  for (std::uint32_t i = 0; i < n; ++i) idx.insert(idx.end(), {0u, 1 + i, 1 + (i + 1) % n});
  m->SetVertices(v);
  m->SetUVs(uv);
  m->SetTriangles(idx);
  return m;
}

// A circle whose radius swells and shrinks `lobes` times per turn. With r 42 and wobble 0.18 it
// runs between 34.44 and 49.56. The first point is not repeated at the end, so users close the
// ring themselves: FanMesh by its modulo, addStroke by adding the front point again.
inline std::vector<Vec2> Blob(Vec2 c, float r, float wobble, int lobes, int n = 96) {
  std::vector<Vec2> pts;
  for (int i = 0; i < n; ++i) {
    // Clockwise, as the areas of a picture are.
    float a = -6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    float rr = r * (1.0f + wobble * std::cos(a * static_cast<float>(lobes)));
    pts.push_back({c.x + std::cos(a) * rr, c.y + std::sin(a) * rr});
  }
  return pts;
}

// The raw pointers refer to objects made in the scene given to Build and are good only while those
// exist. All members are null or empty until Build has run.
struct PlayScene {
  GameObject* camera = nullptr;
  std::vector<RenderTexturePtr> paints;
  // The same mesh the live scribble's MeshFilter holds, so writing new segments into it changes
  // what is drawn.
  std::shared_ptr<Mesh> liveScribbles;
  ParticleSystem* confetti = nullptr;

  // The areas' property blocks show these textures, so keep the PlayScene until the scene has been
  // drawn for the last time.
  ~PlayScene() {
    for (auto& p : paints) RenderTexture::ReleaseTemporary(p);
  }

  // Builds everything into `scene`; sprites come from Assets (loaded by the caller).
  void Build(Scene& scene) {
    const int idMainTex = Shader::PropertyToID("_MainTex");
    const int idCenter = Shader::PropertyToID("_CenterSize");
    camera = scene.CreateObject("Main Camera");
    auto* cam = camera->AddComponent<Camera>();
    cam->orthographicSize = 120.0f;
    cam->backgroundColor = {0.99f, 0.97f, 0.93f, 1.0f};
    camera->transform().localPosition = {0, -20, -10};

    GameObject* level = scene.CreateObject("Level");
    // May be null if the image is not loaded; the uses below test it and pass a null texture on.
    auto brush = Assets::GetSprite("brush_round");

    // Areas: a flower centre painted orange with a live scribble, a petal with the hint pattern.
    struct AreaSpec {
      Vec2 centre;
      float radius, wobble;
      int lobes;
      Rgba paint;
      // `pattern` adds a child with the hint pattern. `live` makes the area a mask with a moving
      // scribble under it, and bakes 14 strokes instead of 6.
      bool pattern;
      bool live;
    };
    const AreaSpec areas[] = {
        {{0, 20}, 42, 0.18f, 6, {1.0f, 0.62f, 0.25f, 1}, false, true},
        {{-38, -62}, 22, 0.05f, 3, {0.45f, 0.8f, 0.5f, 1}, true, false},
        {{38, -62}, 22, 0.05f, 3, {0.45f, 0.8f, 0.5f, 1}, false, false},
    };
    // Each area takes three sorting orders: itself, its pattern, its live scribble. Three areas
    // start at 0, 3 and 6, below the guide dots at 19 and the ink at 20. A seventh area would
    // start at 18 and run into them.
    int order = 0;
    for (const AreaSpec& a : areas) {
      Vec4 b;
      MeshPtr mesh = FanMesh(Blob(a.centre, a.radius, a.wobble, a.lobes), a.centre, b);
      // The middle of the bounds is not always the blob's centre. A petal with three lobes reaches
      // 23.1 to the right but 20.9 to the left, so its middle lies 1.1 to the right.
      Vec2 size{b.z - b.x, b.w - b.y}, centre{(b.x + b.z) / 2, (b.y + b.w) / 2};
      auto paint = RenderTexture::GetTemporary(256, 256);
      paints.push_back(paint);
      RenderDevice& dev = RenderDevice::Current();
      // The paint is drawn during Build, so the target in use is remembered and put back
      // afterwards; otherwise later drawing would land in the paint texture.
      RenderTexture* prev = dev.activeRenderTarget();
      dev.SetRenderTarget(paint.get());
      dev.ClearRenderTarget(false, true, {1, 1, 1, 1});
      // Baked scribbles: a zig-zag across part of the area.
      std::vector<std::pair<Vec2, Vec2>> segs;
      // Strokes alternate right and left over 1.3 radii and sink 0.09 radii each. Fourteen of them
      // go from 0.5 radii above the centre to 0.76 below; six stop just under the middle.
      Vec2 p = a.centre + Vec2{-a.radius * 0.8f, a.radius * 0.5f};
      for (int i = 0; i < (a.live ? 14 : 6); ++i) {
        Vec2 q = p + Vec2{(i % 2 ? -1.0f : 1.0f) * a.radius * 1.3f, -a.radius * 0.09f};
        // Each stroke is cut into four segments that share their end points, so 14 strokes make 56
        // segments.
        for (int k = 0; k < 4; ++k) segs.push_back({Vec2::Lerp(p, q, k / 4.0f), Vec2::Lerp(p, q, (k + 1) / 4.0f)});
        p = q;
      }
      Mesh baked;
      BuildSegments(baked, segs, 1.0f);
      auto draw = std::make_shared<Material>(ShaderKind::Draw, "draw");
      draw->SetMainColor(a.paint);
      draw->SetMainTexture(brush ? brush->texture : nullptr);
      // This is the same box that FanMesh maps onto the unit square. The two must agree, or the
      // paint would not sit where the area's UVs look for it.
      draw->SetVector(idCenter, {centre.x, centre.y, size.x, size.y});
      dev.DrawMeshNow(baked, *draw, 0);
      dev.SetRenderTarget(prev);

      GameObject* areaObj = scene.CreateObject("Area", level);
      areaObj->AddComponent<MeshFilter>()->mesh = mesh;
      auto* mr = areaObj->AddComponent<MeshRenderer>();
      auto look = std::make_shared<Material>(a.live ? ShaderKind::Mask : ShaderKind::UnlitTexture, "area");
      mr->SetSharedMaterial(look);
      MaterialPropertyBlock block;
      block.SetTexture(idMainTex, paint);
      mr->SetPropertyBlock(block);
      mr->sortingOrder = order;
      if (a.pattern) {
        GameObject* pat = scene.CreateObject("Pattern", areaObj);
        pat->AddComponent<MeshFilter>()->mesh = mesh;
        auto* pr = pat->AddComponent<MeshRenderer>();
        auto pm = std::make_shared<Material>(ShaderKind::Pattern, "pattern");
        auto tile = Assets::GetSprite("pattern_tile");
        pm->SetMainTexture(tile ? tile->texture : nullptr);
        // The repeats grow with the area's size, so a tile stays 5 units wide on any area: a petal
        // 44 wide gets 8.8 repeats.
        pm->SetVector(Shader::PropertyToID("_MainTex_ST"), {size.x * 0.2f, size.y * 0.2f, 0, 0});
        pm->SetFloat(Shader::PropertyToID("_Alpha"), 0.8f);
        pr->SetSharedMaterial(pm);
        pr->sortingOrder = order + 1;
      }
      if (a.live) {
        GameObject* live = scene.CreateObject("LiveScribbles", areaObj);
        liveScribbles = std::make_shared<Mesh>("live");
        liveScribbles->MarkDynamic();
        std::vector<std::pair<Vec2, Vec2>> ls;
        // These strokes run past the flower on purpose of the mask: the first ends at {40, -4.5},
        // about 47 from the centre, where the outline is only about 34.5 away. Being a child of
        // the mask's object is what gets the scribble clipped.
        Vec2 s0 = a.centre + Vec2{-20, -22};
        for (int i = 0; i < 12; ++i) {
          Vec2 s1 = s0 + Vec2{(i % 2 ? -1.0f : 1.0f) * 60.0f, -2.5f};
          ls.push_back({s0, s1});
          s0 = s1;
        }
        BuildSegments(*liveScribbles, ls, 0.6f);
        live->AddComponent<MeshFilter>()->mesh = liveScribbles;
        auto* lr = live->AddComponent<MeshRenderer>();
        auto lm = std::make_shared<Material>(ShaderKind::UnlitTexture, "live");
        lm->SetMainColor(a.paint);
        lm->SetMainTexture(brush ? brush->texture : nullptr);
        lr->SetSharedMaterial(lm);
        lr->sortingOrder = order + 2;
      }
      order += 3;
    }

    // The outline: the flower's border fully inked, the stem half inked with guide dots ahead.
    auto inkDot = Assets::GetSprite("ink_dot");
    // `reveal` is the inked share of the line's length. A closed stroke needs at least one point,
    // as the front one is read.
    auto addStroke = [&](const std::vector<Vec2>& pts, bool closed, float reveal) {
      GameObject* s = scene.CreateObject("Stroke", level);
      auto* lr = s->AddComponent<LineRenderer>();
      std::vector<Vec3> p3;
      for (Vec2 p : pts) p3.emplace_back(p, 0.0f);
      if (closed) p3.emplace_back(pts.front(), 0.0f);
      lr->SetPositions(p3);
      lr->startWidth = lr->endWidth = 2.6f;
      auto ink = std::make_shared<Material>(ShaderKind::InkLine, "ink");
      ink->SetMainColor({0.22f, 0.2f, 0.28f, 1});
      ink->SetFloat(Shader::PropertyToID("_DrawUVDistance"), reveal);
      lr->SetSharedMaterial(ink);
      lr->sortingOrder = 20;
      return lr;
    };
    // These shapes repeat the numbers in `areas`, so the ink follows the edge of the fill. Change
    // both together.
    addStroke(Blob({0, 20}, 42, 0.18f, 6), true, 1.0f);
    addStroke(Blob({-38, -62}, 22, 0.05f, 3), true, 1.0f);
    addStroke(Blob({38, -62}, 22, 0.05f, 3), true, 1.0f);
    std::vector<Vec2> stem;
    for (int i = 0; i <= 40; ++i) {
      float t = static_cast<float>(i) / 40.0f;
      stem.push_back({6.0f * std::sin(t * 3.1f), -15.0f - 63.0f * t});
    }
    float reveal = 0.45f;
    addStroke(stem, false, reveal);
    // Guide dots along the rest of the stem.
    {
      float total = 0;
      for (std::size_t i = 1; i < stem.size(); ++i) total += Vec2::Distance(stem[i - 1], stem[i]);
      auto dots = std::make_shared<Mesh>("dots");
      std::vector<Vec3> v;
      std::vector<Vec2> uv;
      std::vector<std::uint32_t> idx;
      // `next` is the distance of the next dot along the stem and `run` the length before the
      // current piece. `next` is always beyond `run` when a piece begins, so a piece of no length
      // is skipped and never divided by.
      float step = 6.0f, next = step, run = 0;
      for (std::size_t i = 1; i < stem.size(); ++i) {
        float len = Vec2::Distance(stem[i - 1], stem[i]);
        while (next <= run + len) {
          Vec2 c = Vec2::Lerp(stem[i - 1], stem[i], (next - run) / len);
          // Dots on the inked part are passed over but still counted, so the rest keep their
          // places when `reveal` changes. The stem is about 64.4 long and inked to about 29, so
          // dots appear at 36, 42, 48, 54 and 60.
          if (next > total * reveal + 3.0f) {
            auto b = static_cast<std::uint32_t>(v.size());
            float r = 1.6f;
            for (Vec2 o : {Vec2{-r, -r}, Vec2{-r, r}, Vec2{r, -r}, Vec2{r, r}}) v.emplace_back(c + o, 0.0f);
            for (Vec2 t : {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 0}, Vec2{1, 1}}) uv.push_back(t);
            for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) idx.push_back(b + k);
          }
          next += step;
        }
        run += len;
      }
      dots->SetVertices(v);
      dots->SetUVs(uv);
      dots->SetTriangles(idx);
      GameObject* d = scene.CreateObject("Guide", level);
      d->AddComponent<MeshFilter>()->mesh = dots;
      auto* dr = d->AddComponent<MeshRenderer>();
      auto dm = std::make_shared<Material>(ShaderKind::UnlitTexture, "dots");
      auto gd = Assets::GetSprite("guide_dot");
      dm->SetMainTexture(gd ? gd->texture : nullptr);
      dr->SetSharedMaterial(dm);
      dr->sortingOrder = 19;
      // The ink head: end dot, end mark and the pencil.
      float headAt = total * reveal, run2 = 0;
      // The stem's end stands in if rounding keeps the summed length just short of `headAt`, as
      // could happen with a reveal of 1.
      Vec2 head = stem.back();
      for (std::size_t i = 1; i < stem.size(); ++i) {
        float len = Vec2::Distance(stem[i - 1], stem[i]);
        if (run2 + len >= headAt) {
          head = Vec2::Lerp(stem[i - 1], stem[i], (headAt - run2) / len);
          break;
        }
        run2 += len;
      }
      // `name` is both the object's name and the sprite looked up. The orders used below start at
      // 21, above the ink line, with the pencil and its tip on top.
      auto sprite = [&](const char* name, Vec2 at, int ord, Rgba tint = {1, 1, 1, 1}) {
        GameObject* o = scene.CreateObject(name, level);
        o->transform().localPosition = {at, 0.0f};
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sprite = Assets::GetSprite(name);
        sr->color = tint;
        sr->sortingOrder = ord;
        return sr;
      };
      sprite("ink_dot", head, 21, {0.22f, 0.2f, 0.28f, 1})->transform().localScale = {1.3f, 1.3f, 1};
      sprite("mark_end_inner", stem.back(), 22);
      sprite("mark_end", stem.back(), 23);
      sprite("pencil_skin_galaxy", head, 30);
      sprite("pencil_tip", head, 31, {0.22f, 0.2f, 0.28f, 1});
      (void)inkDot;
    }

    // HUD.
    GameObject* canvasObj = scene.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* top = CreateUIObject(scene, "TopBar", canvasObj);
    auto* trt = top->GetComponent<RectTransform>();
    trt->anchorMin = {0, 1};
    trt->anchorMax = {1, 1};
    trt->pivot = {0.5f, 1};
    // The anchors span the canvas's width, so the -60 is taken off that width, leaving 30 free on
    // each side. The height is a plain 190, as both anchors share one y.
    trt->sizeDelta = {-60, 190};
    trt->SetAnchoredPosition({0, -40});
    auto* bg = top->AddComponent<Image>();
    bg->sprite = Assets::GetSprite("panel_rounded");
    bg->type = Image::Type::Sliced;
    bg->sliceBorder = {40, 40, 40, 40};
    bg->color = {0.55f, 0.45f, 0.95f, 1};
    auto label = [&](GameObject* parent, const std::string& text, Vec2 at, float size, bool bold, Rgba col) {
      GameObject* o = CreateUIObject(scene, "Text", parent);
      auto* rt = o->GetComponent<RectTransform>();
      rt->sizeDelta = {700, size * 1.4f};
      rt->SetAnchoredPosition(at);
      auto* t = o->AddComponent<Text>();
      t->text = text;
      t->fontSize = size;
      t->bold = bold;
      t->color = col;
      return t;
    };
    label(top, "LEVEL 12", {0, 28}, 64, true, {1, 1, 1, 1});
    // The bytes are a curly apostrophe in UTF-8. A hex escape takes in every hex digit after it,
    // and ends here only because "r" is not one.
    label(top, "You\xE2\x80\x99re doing great!", {0, -44}, 44, false, {1, 1, 1, 0.92f});
    const Rgba colours[3] = {{1.0f, 0.62f, 0.25f, 1}, {0.98f, 0.42f, 0.55f, 1}, {0.36f, 0.62f, 0.98f, 1}};
    for (int i = 0; i < 3; ++i) {
      GameObject* b = CreateUIObject(scene, "ColorButton", canvasObj);
      auto* rt = b->GetComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = {0.5f, 0};
      rt->sizeDelta = {190, 190};
      // Centres at -240, 0 and 240 leave gaps of 50 between discs 190 wide.
      rt->SetAnchoredPosition({(i - 1) * 240.0f, 190});
      auto* img = b->AddComponent<Image>();
      img->sprite = Assets::GetSprite("color_button_disc");
      img->color = colours[i];
      b->AddComponent<Button>();
    }
    GameObject* done = CreateUIObject(scene, "DoneButton", canvasObj);
    auto* drt = done->GetComponent<RectTransform>();
    drt->anchorMin = drt->anchorMax = {1, 0};
    drt->sizeDelta = {170, 170};
    drt->SetAnchoredPosition({-130, 330});
    done->AddComponent<Image>()->sprite = Assets::GetSprite("button_done");
    done->AddComponent<Button>();
    GameObject* stars = CreateUIObject(scene, "Stars", canvasObj);
    auto* srt = stars->GetComponent<RectTransform>();
    srt->anchorMin = srt->anchorMax = {0, 0};
    srt->sizeDelta = {110, 110};
    srt->SetAnchoredPosition({110, 330});
    stars->AddComponent<Image>()->sprite = Assets::GetSprite("star_gold");

    GameObject* fx = CreateUIObject(scene, "Confetti", canvasObj);
    auto* frt = fx->GetComponent<RectTransform>();
    frt->anchorMin = frt->anchorMax = {0.5f, 1};
    frt->SetAnchoredPosition({0, 40});
    confetti = fx->AddComponent<ParticleSystem>();
    confetti->ConfigureConfetti(1000, 60, 500, 38);
    // Sprites that are not loaded are left out, so the list never holds a null one.
    for (const char* n : {"confetti_rect", "confetti_circle", "confetti_triangle", "confetti_ribbon"})
      if (auto s = Assets::GetSprite(n)) confetti->sprites.push_back(s);
    confetti->colors = {{1, 0.8f, 0.2f, 1}, {0.98f, 0.42f, 0.55f, 1}, {0.36f, 0.62f, 0.98f, 1}, {0.45f, 0.85f, 0.55f, 1}};
    // A fixed seed, so the confetti does not depend on a random start.
    confetti->seed = 7;
  }
};

}  // namespace db::test

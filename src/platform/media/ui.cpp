/*
 * Lays out, draws and hit-tests canvas UI. Layout runs from a root canvas down, giving each
 * element a local rectangle and a matrix to canvas units, while group alpha, interactability and
 * mask clips are passed down beside it; the canvas's scale factor then leads to screen pixels.
 * Pointer events go to the most recently enabled EventSystem, which raycasts topmost first and
 * calls handlers on the object that took the press. UiDrawList applies the same layout rules to a
 * flattened tree it keeps between calls, so a change to WalkUi's rules has to be made there too.
 * The focused input field and the list of event systems are shared by the whole process.
 */
#include "platform/media/ui.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/media/effects.h"

namespace db {

namespace {

// Returns false with `out` untouched when the determinant is near 0, as for an element scaled to
// 0; callers treat that as not hit. The translation goes through the inverted linear part and is
// negated: scale 2 with tx 10 becomes scale 0.5 with tx −5. `out` must not be `m` itself, which is
// still read after `out` is first written.
bool Invert(const Matrix2D& m, Matrix2D& out) {
  float det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-12f) return false;
  out.a = m.d / det;
  out.b = -m.b / det;
  out.c = -m.c / det;
  out.d = m.a / det;
  out.tx = -(out.a * m.tx + out.c * m.ty);
  out.ty = -(out.b * m.tx + out.d * m.ty);
  return true;
}

Matrix2D Scale(float s) {
  Matrix2D m;
  m.a = s;
  m.d = s;
  return m;
}

// The canvas that lays out `obj`: the outermost Canvas among it and its ancestors.
const GameObject* RootCanvasObject(const GameObject* obj) {
  // The walk goes on past the first canvas found, so a nested canvas is laid out as an ordinary
  // element of the outermost one. Stays null when there is no canvas at all.
  const GameObject* root = nullptr;
  for (const GameObject* o = obj; o; o = o->transform().parent())
    if (o->GetComponent<Canvas>()) root = o;
  return root;
}

// The local origin is the element's pivot, so the rectangle's corners are offsets from it.
struct Layout {
  Matrix2D toCanvas;  // local units to canvas units
  Vec4 rect;          // local rectangle
};

Vec2 RectSize(const Vec4& r) { return {r.z - r.x, r.w - r.y}; }

// The element's layout given its parent's, `rt` being its RectTransform (none: it fills the parent).
Layout ChildLayout(const GameObject& obj, const RectTransform* rt, const Layout& parent) {
  Vec2 amin{0.0f, 0.0f}, amax{1.0f, 1.0f}, pivot{0.5f, 0.5f}, delta{0.0f, 0.0f};
  if (rt) {
    amin = rt->anchorMin;
    amax = rt->anchorMax;
    pivot = rt->pivot;
    delta = rt->sizeDelta;
  }
  Vec2 psize = RectSize(parent.rect);
  // Anchors are fractions of the parent and the delta comes on top: a parent 800 wide with anchors
  // 0.25 and 0.75 and a delta of −20 gives 800 × 0.5 − 20 = 380.
  Vec2 size{psize.x * (amax.x - amin.x) + delta.x, psize.y * (amax.y - amin.y) + delta.y};
  Vec2 refMin{parent.rect.x + psize.x * amin.x, parent.rect.y + psize.y * amin.y};
  Vec2 refMax{parent.rect.x + psize.x * amax.x, parent.rect.y + psize.y * amax.y};
  // The point between the two anchor corners at the pivot's fraction; localPosition is measured
  // from here. With a parent from −400 to 400, anchors 0.25 and 0.75 give −200 and 200, and a
  // pivot of 0 picks −200.
  Vec2 ref{refMin.x + (refMax.x - refMin.x) * pivot.x, refMin.y + (refMax.y - refMin.y) * pivot.y};
  const Transform& t = obj.transform();
  Vec2 origin = ref + t.localPosition.xy();
  Layout out;
  out.toCanvas = parent.toCanvas * Matrix2D::TRS(origin, t.localEulerAngles.z, {t.localScale.x, t.localScale.y});
  // Placed round the pivot so that rotation and scale turn about it: a width of 100 with pivot
  // 0.25 runs from −25 to 75.
  out.rect = {-pivot.x * size.x, -pivot.y * size.y, (1.0f - pivot.x) * size.x, (1.0f - pivot.y) * size.y};
  return out;
}

Layout ChildLayout(const GameObject& obj, const Layout& parent) {
  return ChildLayout(obj, obj.GetComponent<RectTransform>(), parent);
}

// Canvas units start at the bottom-left corner while the root's rectangle is centred on its
// origin, hence the shift by half the size. The root object's own position, rotation, scale and
// anchors play no part.
Layout CanvasLayout(const Canvas& canvas) {
  Vec2 s = canvas.size();
  Layout l;
  l.toCanvas = Matrix2D::TRS({s.x * 0.5f, s.y * 0.5f}, 0.0f, {1.0f, 1.0f});
  l.rect = {-s.x * 0.5f, -s.y * 0.5f, s.x * 0.5f, s.y * 0.5f};
  return l;
}

bool LayoutOf(const GameObject& obj, Layout& out, const Canvas** rootCanvas = nullptr) {
  const GameObject* root = RootCanvasObject(&obj);
  if (!root) return false;
  const Canvas* c = root->GetComponent<Canvas>();
  if (rootCanvas) *rootCanvas = c;
  // Collected upwards, then laid out downwards, because each layout needs its parent's. Nothing is
  // kept between calls, and inactive objects are laid out too.
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &obj; o != root; o = o->transform().parent()) chain.push_back(o);
  Layout l = CanvasLayout(*c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = ChildLayout(**it, l);
  out = l;
  return true;
}

// The state that canvas groups pass down.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;  // set by the walk, not by GroupStateOf
  Vec4 clip;             // screen pixels, y up
};

bool HasMask(const GameObject& obj) {
  const auto* m = obj.GetComponent<RectMask2D>();
  return m && m->enabled();
}

// The screen-aligned box of a local rectangle.
Vec4 ScreenBox(const Matrix2D& toScreen, const Vec4& r) {
  // All four corners are needed, since rotation can put the extremes at any of them.
  Vec4 box = EmptyBounds();
  for (Vec2 p : {Vec2{r.x, r.y}, Vec2{r.z, r.y}, Vec2{r.z, r.w}, Vec2{r.x, r.w}}) GrowBounds(box, toScreen.Apply(p));
  return box;
}

// Boxes that don't meet give a minimum above the maximum, which Contains rejects for every point:
// 0 to 10 with 20 to 30 gives 20 to 10.
Vec4 Intersect(const Vec4& a, const Vec4& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// A mask on an element: what it and everything under it draw or hit stays inside its screen box.
void ClipTo(GroupState& state, const Matrix2D& toScreen, const Vec4& rect) {
  Vec4 box = ScreenBox(toScreen, rect);
  // A nested mask can only narrow the clip it inherits.
  state.clip = state.clipped ? Intersect(state.clip, box) : box;
  state.clipped = true;
}

GroupState Apply(GroupState s, const CanvasGroup& g) {
  if (!g.enabled()) return s;
  // Has to come before the group's own values are applied: under a parent at 0.5, a group at 0.8
  // that ignores parents ends at 0.8, not 0.4.
  if (g.ignoreParentGroups) s = GroupState{};
  s.alpha *= g.alpha;
  s.interactable = s.interactable && g.interactable;
  s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
  return s;
}

GroupState Apply(GroupState s, const GameObject& obj) {
  for (const auto& c : obj.components())
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) s = Apply(s, *g);
  return s;
}

// Whether `c` is the root of its UI: a canvas with none above it.
bool IsRootCanvas(const Canvas& c) { return RootCanvasObject(c.gameObject()) == c.gameObject(); }

// Whether a canvas is drawn and hit: its camera, when it has one, is on.
bool CameraOn(const Canvas& c) {
  const Camera* cam = c.worldCamera.get();
  return !cam || (cam->enabled() && cam->gameObject()->activeInHierarchy());
}

// Applied from the topmost ancestor down, because a group that ignores its parents must wipe what
// lies above it and keep what lies below. The walk does not stop at the canvas.
GroupState GroupStateOf(const GameObject& obj) {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &obj; o; o = o->transform().parent()) chain.push_back(o);
  GroupState s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = Apply(s, **it);
  return s;
}

// Root canvases in drawing order.
std::vector<const Canvas*> RootCanvases(const Scene& scene) {
  std::vector<const Canvas*> roots;
  for (Canvas* c : scene.FindAll<Canvas>())
    if (IsRootCanvas(*c) && CameraOn(*c)) roots.push_back(c);
  // Stable, so canvases with equal sortingOrder keep the order FindAll gave them.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

// Walks every active element of every root canvas in drawing order.
template <class Fn>
void WalkUi(const Scene& scene, Fn&& fn) {
  struct Walker {
    Fn& fn;
    void Visit(const GameObject& obj, const Layout& layout, const GroupState& parentState, float scale) {
      // Ends the whole branch: children of an inactive or dying object are not visited either.
      if (!obj.activeSelf() || obj.IsDestroying()) return;
      GroupState state = Apply(parentState, obj);
      if (HasMask(obj)) ClipTo(state, Scale(scale) * layout.toCanvas, layout.rect);
      // The parent is reported before its children and earlier siblings before later ones, so what
      // is reported later lies on top.
      fn(obj, layout, state, scale);
      for (const GameObject* child : obj.transform().children())
        Visit(*child, ChildLayout(*child, layout), state, scale);
    }
  };
  Walker w{fn};
  for (const Canvas* c : RootCanvases(scene)) {
    const GameObject* root = c->gameObject();
    // Groups above a root canvas still apply (a canvas may sit under a plain object with a group).
    GroupState above;
    if (root->transform().parent()) above = GroupStateOf(*root->transform().parent());
    w.Visit(*root, CanvasLayout(*c), above, c->scaleFactor());
  }
}

Rgba Mul(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Points on the edge count as inside.
bool Contains(const Vec4& r, Vec2 p) { return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w; }

template <class Handler>
bool HasHandler(const GameObject& obj) {
  for (const auto& c : obj.components())
    if (c && c->enabled() && dynamic_cast<Handler*>(c.get())) return true;
  return false;
}

// The object that takes a press or click: from the topmost hit up through its parents.
GameObject* HandlerObject(const std::vector<GameObject*>& hits) {
  if (hits.empty()) return nullptr;
  // Only the topmost hit is followed. A press on a button's label climbs to the button, but a
  // plain panel with no handler above it swallows the press instead of passing it to what it
  // covers.
  for (GameObject* o = hits.front(); o; o = o->transform().parent())
    if (HasHandler<IPointerDownHandler>(*o) || HasHandler<IPointerClickHandler>(*o)) return o;
  return nullptr;
}

template <class Handler, class Fn>
void ForEachHandler(GameObject* obj, Fn&& fn) {
  if (!obj) return;
  // Handlers may destroy or disable components, or add new ones, so the loop runs over references
  // taken beforehand and tests each again just before its call.
  std::vector<Ref<Component>> comps;
  for (const auto& c : obj->components())
    if (c) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || !c->enabled()) continue;
    if (auto* h = dynamic_cast<Handler*>(c)) fn(*h);
  }
}

Ref<InputField>& FocusedField() {
  static Ref<InputField> f;
  return f;
}

// Ordered by when each was enabled; the last live entry is the current one.
std::vector<Ref<EventSystem>>& EventSystems() {
  static std::vector<Ref<EventSystem>> list;
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// RectTransform

Vec2 RectTransform::anchoredPosition() const { return transform().localPosition.xy(); }

void RectTransform::SetAnchoredPosition(Vec2 p) {
  transform().localPosition.x = p.x;
  transform().localPosition.y = p.y;
}

// With full anchors, no delta and no offset the rectangle equals the parent's. Rotation and scale
// are left as they are.
void RectTransform::StretchToParent() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  sizeDelta = {0.0f, 0.0f};
  pivot = {0.5f, 0.5f};
  SetAnchoredPosition({0.0f, 0.0f});
}

Vec2 RectTransform::size() const {
  Vec4 r = rect();
  return RectSize(r);
}

// Laid out afresh from the root canvas on every call, so it follows changes at once but costs a
// walk over the ancestors each time.
Vec4 RectTransform::rect() const {
  Layout l;
  if (LayoutOf(*gameObject(), l)) return l.rect;
  // Not under a canvas: the size is the size delta alone.
  return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, (1.0f - pivot.x) * sizeDelta.x,
          (1.0f - pivot.y) * sizeDelta.y};
}

Matrix2D RectTransform::LocalToCanvas() const {
  Layout l;
  if (LayoutOf(*gameObject(), l)) return l.toCanvas;
  return Matrix2D::Identity();
}

Matrix2D RectTransform::LocalToScreen() const {
  Layout l;
  const Canvas* c = nullptr;
  if (!LayoutOf(*gameObject(), l, &c)) return Matrix2D::Identity();
  // The scale stands on the left because it applies last: local units to canvas units, then to
  // pixels.
  return Scale(c->scaleFactor()) * l.toCanvas;
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
  Matrix2D m = LocalToScreen();
  Vec4 r = rect();
  // Bottom-left, top-left, top-right, bottom-right, as named before any rotation.
  return {m.Apply(Vec2{r.x, r.y}), m.Apply(Vec2{r.x, r.w}), m.Apply(Vec2{r.z, r.w}), m.Apply(Vec2{r.z, r.y})};
}

Vec2 RectTransform::ScreenCenter() const {
  Vec4 r = rect();
  return LocalToScreen().Apply(Vec2{(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f});
}

// Takes the point back into local space, so a rotated element is hit by its true shape and not by
// its screen box.
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Matrix2D inv;
  if (!Invert(LocalToScreen(), inv)) return false;
  return Contains(rect(), inv.Apply(screen));
}

Canvas* RectTransform::canvas() const {
  const GameObject* root = RootCanvasObject(gameObject());
  return root ? root->GetComponent<Canvas>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Canvas

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

float Canvas::ScaleFactorFor(Vec2 reference, float match, int screenWidth, int screenHeight) {
  // Keeps zero and negative values out of the divisions and logarithms below; a factor of 1 makes
  // one canvas unit one pixel.
  if (reference.x <= 0.0f || reference.y <= 0.0f || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
  float m = std::clamp(match, 0.0f, 1.0f);
  float lw = std::log2(static_cast<float>(screenWidth) / reference.x);
  float lh = std::log2(static_cast<float>(screenHeight) / reference.y);
  // Blending logarithms lets opposite ratios cancel: a reference of 800 × 600 on a 1600 × 300
  // screen gives ratios 2 and 0.5, logarithms 1 and −1, and at match 0.5 a factor of 1. Match 0
  // follows the width, 1 the height.
  return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
  return ScaleFactorFor(referenceResolution, matchWidthOrHeight, Screen::width(), Screen::height());
}

// The screen measured in canvas units: 1600 pixels at a factor of 2 are 800 units.
Vec2 Canvas::size() const {
  float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

// ---------------------------------------------------------------------------------------------------
// Graphic, Image

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  // In a sprite's rectangle z and w are the width and height, whereas in layout rectangles they
  // are the far corner.
  rt->sizeDelta = {sprite->rect.z, sprite->rect.w};
  // With the anchors together the size is the delta alone; stretched anchors would add a share of
  // the parent's.
  rt->anchorMax = rt->anchorMin;
}

Vec4 Image::DrawRect() const {
  RectTransform* rt = rectTransform();
  Vec4 r = rt ? rt->rect() : Vec4{};
  return DrawRectIn(r);
}

// Fits the sprite's shape inside `r`, centred: a square sprite in a box 200 × 100 is drawn 100 ×
// 100, from x 50 to 150. Taking the rectangle as an argument lets UiDrawList pass the one it has
// already worked out.
Vec4 Image::DrawRectIn(const Vec4& r) const {
  if (!preserveAspect || !sprite || sprite->rect.z <= 0.0f || sprite->rect.w <= 0.0f) return r;
  float w = r.z - r.x, h = r.w - r.y;
  float spriteAspect = sprite->rect.z / sprite->rect.w;
  if (h <= 0.0f || w <= 0.0f) return r;
  float cx = (r.x + r.z) * 0.5f, cy = (r.y + r.w) * 0.5f;
  if (w / h > spriteAspect) {
    w = h * spriteAspect;
  } else {
    h = w / spriteAspect;
  }
  return {cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
}

// ---------------------------------------------------------------------------------------------------
// Button

Graphic* Button::graphic() const {
  // Falls back to a graphic on the button's own object when no target is set or it is gone.
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return interactable && UiInteractable(*gameObject()); }

Rgba Button::StateTint() const { return StateTint(interactable && UiInteractable(*gameObject())); }

// UiDrawList passes the group result it already has, which saves the walk over the ancestors.
// Disabled wins over pressed, so a button switched off while held shows disabledColor.
Rgba Button::StateTint(bool groupsInteractable) const {
  if (!interactable || !groupsInteractable) return disabledColor;
  if (pressed_) return pressedColor;
  return normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}

// Not tied to IsInteractable, so a button switched off during a press does not stay pressed.
void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) {
  // Asked again here because the button or a group above it may have been switched off since the
  // press.
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

// ---------------------------------------------------------------------------------------------------
// InputField

InputField* InputField::focused() { return FocusedField().get(); }

void InputField::ActivateInputField() {
  if (!interactable || !isActiveAndEnabled()) return;
  InputField* other = focused();
  if (other == this) return;
  // Closing the other field first lets its onEndEdit run before this field takes the focus.
  if (other) other->DeactivateInputField();
  focused_ = true;
  FocusedField() = Ref<InputField>(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event fires, so a listener that deactivates the field again returns at the
  // check above and onEndEdit is not repeated.
  focused_ = false;
  if (FocusedField().get() == this) FocusedField().reset();
  // Listeners get a copy, so one that assigns `text` does not change the argument it is being
  // given.
  std::string copy = text;
  onEndEdit.Invoke(copy);
}

void InputField::SetTextWithoutNotify(std::string t) { text = std::move(t); }

void InputField::AppendText(std::string_view utf8) {
  if (!focused_) return;
  std::string add;
  for (char ch : utf8) {
    if (contentType == ContentType::IntegerNumber) {
      bool digit = ch >= '0' && ch <= '9';
      // A minus is taken only as the very first character of the field: "-5" typed into an empty
      // field stays whole, "5-" leaves 5.
      bool sign = ch == '-' && text.empty() && add.empty();
      if (!digit && !sign) continue;
    }
    if (ch == '\n' || ch == '\r') continue;
    add.push_back(ch);
  }
  if (add.empty()) return;
  std::string next = text + add;
  // A limit of 0 or less means no limit.
  if (characterLimit > 0) {
    // Keep whole code points up to the limit.
    std::string cut;
    std::size_t count = 0;
    for (std::size_t i = 0; i < next.size();) {
      // The lead byte gives the length in bytes, and the limit counts characters: "aéb" is 4 bytes
      // but fits a limit of 3. A sequence cut short at the end is copied as far as it goes,
      // because append stops at the end of the string.
      std::size_t len = 1;
      unsigned char ch = static_cast<unsigned char>(next[i]);
      if (ch >= 0xF0) len = 4;
      else if (ch >= 0xE0) len = 3;
      else if (ch >= 0xC0) len = 2;
      if (count == static_cast<std::size_t>(characterLimit)) break;
      cut.append(next, i, len);
      ++count;
      i += len;
    }
    next = cut;
  }
  // A field that is already full drops the new characters without reporting a change.
  if (next == text) return;
  text = next;
  std::string copy = text;
  onValueChanged.Invoke(copy);
}

void InputField::Backspace() {
  if (!focused_ || text.empty()) return;
  // Steps back over continuation bytes to the lead byte, so one press removes a whole code point:
  // for "é", stored as C3 A9, both bytes go.
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
  std::string copy = text;
  onValueChanged.Invoke(copy);
}

void InputField::OnPointerClick(const PointerEventData&) {
  // ActivateInputField does not look at groups, so the check is made here; a call from code can
  // focus a field inside a group that is not interactable.
  if (interactable && UiInteractable(*gameObject())) ActivateInputField();
}

void InputField::LateUpdate() {
  if (Text* t = textComponent.get()) {
    std::string shown = text;
    // The caret is shown for the first half of each second and added to the label only, never to
    // the field's value. The label is rewritten here, so text set on it elsewhere does not last.
    if (focused_ && std::fmod(time().unscaledTime, 1.0) < 0.5) shown += "|";
    t->text = shown;
  }
  if (Text* p = placeholder.get()) p->SetEnabled(text.empty() && !focused_);
}

void InputField::OnDisable() {
  if (focused_) DeactivateInputField();
}

// ---------------------------------------------------------------------------------------------------
// EventSystem

EventSystem* EventSystem::current() {
  // Trims dead entries from the end only; those further down go when a system is next enabled or
  // disabled.
  auto& list = EventSystems();
  while (!list.empty() && !list.back()) list.pop_back();
  return list.empty() ? nullptr : list.back().get();
}

void EventSystem::OnEnable() {
  auto& list = EventSystems();
  // Removing its own entry first means enabling again moves it to the end, with no duplicate.
  list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; }),
             list.end());
  list.emplace_back(this);
}

void EventSystem::OnDisable() {
  auto& list = EventSystems();
  // If this was the current system, the one enabled before it takes over again.
  list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; }),
             list.end());
  presses_.clear();
}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screen) const {
  std::vector<GameObject*> hits;
  WalkUi(scene(), [&](const GameObject& obj, const Layout& layout, const GroupState& state, float scale) {
    // Returning skips this element alone. The walk still visits its children, which are judged by
    // their own state.
    if (!state.blocksRaycasts) return;
    if (state.clipped && !Contains(state.clip, screen)) return;
    bool target = false;
    for (const auto& c : obj.components()) {
      auto* g = dynamic_cast<const Graphic*>(c.get());
      if (g && g->enabled() && g->raycastTarget) target = true;
    }
    if (!target) return;
    Matrix2D inv;
    if (!Invert(Scale(scale) * layout.toCanvas, inv)) return;
    // The test uses the layout rectangle, so the margins around an image that keeps its aspect can
    // be hit too.
    if (Contains(layout.rect, inv.Apply(screen))) hits.push_back(const_cast<GameObject*>(&obj));
  });
  // The walk went in drawing order; reversing puts the topmost element first, which HandlerObject
  // relies on.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

bool EventSystem::IsScreenPointOverUI(Vec2 screen) const { return !RaycastAll(screen).empty(); }

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
  Touch t;
  // A touch that ended this frame is still listed, so it can be asked about until the next input
  // step.
  if (!Input::FindTouch(fingerId, t)) return false;
  return IsScreenPointOverUI(t.position);
}

// A press is remembered per finger from Down until Up or Cancel. The release goes to the object
// that took the press, wherever the finger is by then, and a click follows only if the release
// still resolves to that object.
void EventSystem::HandlePointer(const PointerEvent& e) {
  auto found = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == e.fingerId; });
  switch (e.type) {
    case PointerEvent::Type::Down: {
      if (found != presses_.end()) presses_.erase(found);
      GameObject* target = HandlerObject(RaycastAll(e.position));
      InputField* field = InputField::focused();
      // A press anywhere but on the focused field ends its edit, before the new target's handlers
      // run.
      if (field && field->gameObject() != target) field->DeactivateInputField();
      PointerEventData data{e.fingerId, e.position, e.position, target};
      ForEachHandler<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
      // Kept even when nothing took the press; the release then finds an empty target and stops.
      presses_.push_back({e.fingerId, e.position, Ref<GameObject>(target)});
      break;
    }
    // Drags are not followed here; ScrollRect reads movement from the touch list.
    case PointerEvent::Type::Move:
      break;
    case PointerEvent::Type::Up:
    case PointerEvent::Type::Cancel: {
      if (found == presses_.end()) return;
      // Copied and removed before the handlers run, because they may call back and change
      // `presses_`, which would leave `found` dangling.
      Press press = *found;
      presses_.erase(found);
      GameObject* target = press.target.get();
      if (!target) return;
      PointerEventData data{e.fingerId, e.position, press.pressPosition, target};
      ForEachHandler<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      // A cancelled press still gets its pointer-up, so a button is let go, but it never clicks.
      if (e.type == PointerEvent::Type::Cancel) return;
      // The up handlers may have destroyed or hidden the target, so the reference is asked again
      // before the raw pointer is used.
      if (!press.target || !target->activeInHierarchy()) return;
      // Compares handler objects, not the elements hit: pressing a button's label and releasing on
      // its icon is still a click.
      if (HandlerObject(RaycastAll(e.position)) != target) return;
      ForEachHandler<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
      break;
    }
  }
}

// With the press gone, the finger's later Up finds nothing and no click follows. The target gets
// its pointer-up now, at the place of the press, so it does not stay pressed.
void EventSystem::CancelPress(int fingerId) {
  auto found = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == fingerId; });
  if (found == presses_.end()) return;
  Press press = *found;
  presses_.erase(found);
  GameObject* target = press.target.get();
  if (!target) return;
  PointerEventData data{fingerId, press.pressPosition, press.pressPosition, target};
  ForEachHandler<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
}

void EventSystem::HandleText(std::string_view utf8) {
  if (InputField* f = InputField::focused()) f->AppendText(utf8);
}

void EventSystem::HandleKey(Key key) {
  InputField* f = InputField::focused();
  if (!f) return;
  // Keys other than Backspace end the edit.
  if (key == Key::Backspace) f->Backspace();
  else f->DeactivateInputField();
}

void EventSystem::Dispatch(const PointerEvent& e) {
  if (EventSystem* es = current()) es->HandlePointer(e);
}
void EventSystem::DispatchText(std::string_view utf8) {
  if (EventSystem* es = current()) es->HandleText(utf8);
}
void EventSystem::DispatchKey(Key key) {
  if (EventSystem* es = current()) es->HandleKey(key);
}

// ---------------------------------------------------------------------------------------------------
// ScrollRect

float ScrollRect::CanvasScale() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  const Canvas* c = rt ? rt->canvas() : nullptr;
  // The floor keeps Update's division by the scale away from zero.
  return c ? std::max(c->scaleFactor(), 1e-4f) : 1.0f;
}

float ScrollRect::maxOffset() const {
  const RectTransform* view = GetComponent<RectTransform>();
  const RectTransform* list = content.get();
  if (!view || !list) return 0.0f;
  // Content 900 high in a view of 600 can scroll by 300; content shorter than the view gives 0 and
  // stays put.
  return std::max(0.0f, list->size().y - view->size().y);
}

void ScrollRect::SetOffset(float offset) {
  offset_ = std::clamp(offset, 0.0f, maxOffset());
  // A glide still running would carry the list away from the offset just set.
  velocity_ = 0.0f;
  Apply();
}

void ScrollRect::Apply() {
  if (RectTransform* list = content.get()) {
    // The offset is the content's y position, so a larger one moves it up; x is kept.
    Vec2 p = list->anchoredPosition();
    list->SetAnchoredPosition({p.x, offset_});
  }
}

bool ScrollRect::Reaches(Vec2 screen) const {
  const RectTransform* view = GetComponent<RectTransform>();
  if (!view || !view->ContainsScreenPoint(screen) || !UiClipContains(*gameObject(), screen)) return false;
  EventSystem* es = EventSystem::current();
  if (!es) return false;
  std::vector<GameObject*> hits = es->RaycastAll(screen);
  // With no raycast target at that point the list cannot be grabbed or wheeled.
  if (hits.empty()) return false;
  // The topmost element hit must be this list or inside it: a panel drawn over the list keeps it.
  for (const GameObject* o = hits.front(); o; o = o->transform().parent())
    if (o == gameObject()) return true;
  return false;
}

// Fingers may move or lift while this is disabled, so a drag under way is forgotten, not resumed
// later.
void ScrollRect::OnDisable() {
  finger_ = -1;
  dragging_ = false;
  velocity_ = 0.0f;
}

void ScrollRect::Update() {
  const float dt = scene().time().unscaledDeltaTime;
  const float scale = CanvasScale();
  const float limit = maxOffset();

  // A finger that lands on the list becomes its candidate; moving far enough makes it a drag.
  if (finger_ < 0) {
    for (int i = 0; i < Input::touchCount(); ++i) {
      Touch t = Input::GetTouch(i);
      // Began lasts for one frame, so a finger that landed elsewhere and slides onto the list is
      // not taken.
      if (t.phase != TouchPhase::Began || !Reaches(t.position)) continue;
      finger_ = t.fingerId;
      pressAt_ = lastAt_ = t.position;
      dragging_ = false;
      velocity_ = 0.0f;
      break;
    }
  }
  if (finger_ >= 0) {
    Touch t;
    const bool listed = Input::FindTouch(finger_, t);
    if (listed) {
      // Adds the x and y distances, in screen pixels: 6 across and 5 up count as 11. Until the
      // threshold is passed the touch remains a tap for the element under it.
      if (!dragging_ && std::fabs(t.position.y - pressAt_.y) + std::fabs(t.position.x - pressAt_.x) > dragThreshold) {
        dragging_ = true;
        // Takes the press away from a button under the finger, so letting go after a scroll does
        // not click it.
        if (EventSystem* es = EventSystem::current()) es->CancelPress(finger_);
      }
      if (dragging_) {
        // Screen pixels to canvas units: 30 pixels at a scale of 2 move the content by 15.
        const float moved = (t.position.y - lastAt_.y) / scale;
        offset_ = std::clamp(offset_ + moved, 0.0f, limit);
        // Averaged with the previous value so that one jerky frame counts half: 200 followed by
        // 400 gives 300. A finger held still halves it every frame, so pausing before the release
        // weakens the glide.
        if (dt > 0.0f) velocity_ = velocity_ * 0.5f + (moved / dt) * 0.5f;
      }
      // Updated before the drag starts as well, so its first step covers this frame's movement and
      // not the whole threshold distance.
      lastAt_ = t.position;
    }
    // A finger gone from the list, as after Input::Reset, counts as lifted. After a drag the
    // velocity is kept and drives the glide from the next frame.
    if (!listed || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      if (!dragging_) velocity_ = 0.0f;
      finger_ = -1;
      dragging_ = false;
    }
  } else if (velocity_ != 0.0f && dt > 0.0f) {
    offset_ += velocity_ * dt;
    // The power of `dt` makes the slowing independent of the frame rate: a rate of 0.25 leaves
    // half the speed after 0.5 s, in one step or in two.
    velocity_ *= std::pow(decelerationRate, dt);
    // The glide ends on reaching either end, or once it is slower than 1 canvas unit per second.
    if (offset_ <= 0.0f || offset_ >= limit || std::fabs(velocity_) < 1.0f) velocity_ = 0.0f;
    offset_ = std::clamp(offset_, 0.0f, limit);
  }

  if (Input::wheelDelta() != 0.0f && Reaches(Input::wheelPosition())) {
    // A positive turn lowers the offset, towards the top: from 100, 2 notches with a step of 40
    // lead to 20.
    offset_ = std::clamp(offset_ - Input::wheelDelta() * wheelStep, 0.0f, limit);
    velocity_ = 0.0f;
  }
  Apply();
}

// ---------------------------------------------------------------------------------------------------
// Drawing and queries

std::vector<UiDrawItem> CollectUiDrawList(const Scene& scene) {
  // A list for one use, so each call pays for a full rebuild; a UiDrawList that is kept reuses its
  // tree.
  UiDrawList list;
  return list.Collect(scene);
}

// Appends the tree depth first, so a parent's index is below those of its children. Collect
// depends on that to work out every element in one forward pass.
void UiDrawList::AddTree(const GameObject& obj, int parent) {
  if (!obj.activeSelf() || obj.IsDestroying()) return;
  const int index = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  // Valid only until the recursion below, which may reallocate `nodes_`; children are therefore
  // given the parent's index, not its address.
  Node& n = nodes_.back();
  n.object = &obj;
  n.parent = parent;
  n.rect = obj.GetComponent<RectTransform>();
  n.mask = obj.GetComponent<RectMask2D>();
  // Recorded whether enabled or not, since Collect tests that on each call.
  for (const auto& c : obj.components()) {
    if (!c) continue;
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) n.groups.push_back(g);
    if (dynamic_cast<const Image*>(c.get())) n.drawn.push_back({UiDrawItem::Kind::Image, c.get()});
    else if (dynamic_cast<const Text*>(c.get())) n.drawn.push_back({UiDrawItem::Kind::Text, c.get()});
    else if (dynamic_cast<const ParticleSystem*>(c.get())) n.drawn.push_back({UiDrawItem::Kind::Particles, c.get()});
  }
  for (const GameObject* child : obj.transform().children()) AddTree(*child, index);
}

void UiDrawList::Rebuild(const Scene& scene) {
  nodes_.clear();
  roots_.clear();
  for (Canvas* c : scene.FindAll<Canvas>()) {
    // Canvases whose camera is off are included too; Collect decides on each call which ones are
    // shown.
    if (!IsRootCanvas(*c)) continue;
    Root r;
    r.canvas = c;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = c->gameObject()->transform().parent(); o; o = o->transform().parent()) chain.push_back(o);
    // Topmost first, so that a group ignoring its parents drops only what lies above it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      for (const auto& comp : (*it)->components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(comp.get())) r.above.push_back(g);
    // The root's nodes are the contiguous range from `first` up to but not including `end`.
    r.first = nodes_.size();
    AddTree(*c->gameObject(), -1);
    r.end = nodes_.size();
    roots_.push_back(std::move(r));
  }
  buttons_.clear();
  for (Button* b : scene.FindAll<Button>()) {
    // A node of −1 marks a button that is not in the tree, such as one outside any canvas.
    Pressable p{b, -1, 0};
    for (std::size_t ri = 0; ri < roots_.size() && p.node < 0; ++ri)
      for (std::size_t i = roots_[ri].first; i < roots_[ri].end; ++i)
        if (nodes_[i].object == b->gameObject()) {
          p.node = static_cast<int>(i);
          p.root = ri;
          break;
        }
    buttons_.push_back(p);
  }
}

const std::vector<UiDrawItem>& UiDrawList::Collect(const Scene& scene) {
  // The nodes hold raw pointers, so this relies on structureVersion changing whenever objects,
  // components or active flags do.
  if (scene_ != &scene || version_ != scene.structureVersion()) {
    scene_ = &scene;
    version_ = scene.structureVersion();
    Rebuild(scene);
  }
  order_.clear();
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    roots_[i].shown = CameraOn(*roots_[i].canvas);
    if (roots_[i].shown) order_.push_back(i);
  }
  // The same order as RootCanvases, so what is drawn on top is also what is hit first.
  std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
    return roots_[a].canvas->sortingOrder < roots_[b].canvas->sortingOrder;
  });
  // Every shown element's layout and group state, from its parent's.
  for (std::size_t ri : order_) {
    const Root& root = roots_[ri];
    const float scale = root.canvas->scaleFactor();
    GroupState above;
    for (const CanvasGroup* g : root.above) above = Apply(above, *g);
    for (std::size_t i = root.first; i < root.end; ++i) {
      Node& n = nodes_[i];
      GroupState state = above;
      Layout layout;
      if (n.parent < 0) {
        layout = CanvasLayout(*root.canvas);
      } else {
        const Node& p = nodes_[static_cast<std::size_t>(n.parent)];
        // Replaces the values from `above`, which the parent's already include. blocksRaycasts is
        // not carried down, as drawing has no use for it.
        state.alpha = p.alpha;
        state.interactable = p.interactable;
        state.clipped = p.clipped;
        state.clip = p.clip;
        layout = ChildLayout(*n.object, n.rect, Layout{p.toCanvas, p.local});
      }
      for (const CanvasGroup* g : n.groups) state = Apply(state, *g);
      n.toScreen = Scale(scale) * layout.toCanvas;
      // After the groups, as in WalkUi: a group that ignores its parents starts from a fresh
      // state, which would wipe a clip set earlier.
      if (n.mask && n.mask->enabled()) ClipTo(state, n.toScreen, layout.rect);
      n.toCanvas = layout.toCanvas;
      n.local = layout.rect;
      n.alpha = state.alpha;
      n.interactable = state.interactable;
      n.clipped = state.clipped;
      n.clip = state.clip;
    }
  }
  // Button tints, from the groups above each button as just worked out where it is shown.
  tints_.clear();
  for (const Pressable& b : buttons_) {
    if (!b.button->enabled()) continue;
    Graphic* g = b.button->graphic();
    if (!g) continue;
    // Nodes of a canvas that is not shown were not worked out in this call, so such a button asks
    // its groups itself.
    const bool known = b.node >= 0 && roots_[b.root].shown;
    tints_.emplace_back(g, known ? b.button->StateTint(nodes_[static_cast<std::size_t>(b.node)].interactable)
                                 : b.button->StateTint());
  }
  items_.clear();
  // A second pass, because a button may tint a graphic that is drawn before it, so all the tints
  // must be known first.
  for (std::size_t ri : order_) {
    const Root& root = roots_[ri];
    const float scale = root.canvas->scaleFactor();
    for (std::size_t i = root.first; i < root.end; ++i) {
      const Node& n = nodes_[i];
      for (const Drawn& d : n.drawn) {
        if (!d.component->enabled()) continue;
        UiDrawItem item;
        item.kind = d.kind;
        item.toScreen = n.toScreen;
        item.rect = n.local;
        item.groupAlpha = n.alpha;
        item.clipped = n.clipped;
        item.clip = n.clip;
        if (d.kind == UiDrawItem::Kind::Particles) {
          // AddTree set the kind from a dynamic_cast, which is what makes the static casts here
          // and below match the real type.
          item.particles = static_cast<const ParticleSystem*>(d.component);
          item.color = {1.0f, 1.0f, 1.0f, n.alpha};
          // Particles live in canvas units: draw them with the canvas's scale only.
          item.toScreen = Scale(scale);
        } else {
          const auto* g = static_cast<const Graphic*>(d.component);
          Rgba col = g->color;
          // A graphic tinted by more than one button takes the last one's tint.
          for (auto it = tints_.rbegin(); it != tints_.rend(); ++it)
            if (it->first == g) {
              col = Mul(col, it->second);
              break;
            }
          // The colour already contains the group's alpha: 0.8 with a tint of 0.5 in a group at
          // 0.5 ends at 0.2.
          col.a *= n.alpha;
          item.color = col;
          if (d.kind == UiDrawItem::Kind::Image) {
            item.image = static_cast<const Image*>(g);
            // An image without a RectTransform gets an empty rectangle, as in Image::DrawRect.
            item.rect = item.image->DrawRectIn(n.rect ? n.local : Vec4{});
          } else {
            item.text = static_cast<const Text*>(g);
          }
        }
        items_.push_back(item);
      }
    }
  }
  // The vector is reused by the next Collect, so a caller that keeps the items longer must copy
  // them.
  return items_;
}

std::vector<const GameObject*> UiObjectsInDrawOrder(const Scene& scene) {
  std::vector<const GameObject*> out;
  // Elements with nothing to draw are listed as well.
  WalkUi(scene, [&](const GameObject& obj, const Layout&, const GroupState&, float) { out.push_back(&obj); });
  return out;
}

bool IsUnderCanvas(const GameObject& obj) { return RootCanvasObject(&obj) != nullptr; }

bool UiBlocksRaycasts(const GameObject& obj) { return GroupStateOf(obj).blocksRaycasts; }
bool UiInteractable(const GameObject& obj) { return GroupStateOf(obj).interactable; }
float UiGroupAlpha(const GameObject& obj) { return GroupStateOf(obj).alpha; }

// Climbs from the object itself and asks each enabled mask on the way, so it needs no walk over
// the scene. With no mask the answer is true.
bool UiClipContains(const GameObject& obj, Vec2 screen) {
  for (const GameObject* o = &obj; o; o = o->transform().parent()) {
    if (!HasMask(*o)) continue;
    const RectTransform* rt = o->GetComponent<RectTransform>();
    if (!rt) continue;
    // Uses the mask's screen-aligned box, as ClipTo does, so a rotated mask clips by its bounds
    // and both ways agree.
    Vec4 box = EmptyBounds();
    for (Vec2 p : rt->ScreenCorners()) GrowBounds(box, p);
    if (!Contains(box, screen)) return false;
  }
  return true;
}

GameObject* CreateUIObject(Scene& scene, std::string name, GameObject* parent) {
  GameObject* o = scene.CreateObject(std::move(name), parent);
  // Without one the element would simply fill its parent, and its anchors and size could not be
  // set.
  if (!o->GetComponent<RectTransform>()) o->AddComponent<RectTransform>();
  return o;
}

}  // namespace db

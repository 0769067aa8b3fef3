// The UI canvas: anchored rectangles, canvas groups, images, texts, buttons and a text field, laid out
// on a reference canvas of 1080 × 1920 units that is scaled to the screen, plus the event system that
// sends pointer presses and clicks to the topmost element under a finger. All of it is scene components,
// so tweens, activation and destroying work on UI exactly as on the picture.
//
// Units: an element's rectangle, anchored position and size are canvas units; screen positions are
// pixels with the origin at the bottom-left and y up (as touches). Draw order is hierarchy order: a later
// sibling is drawn over an earlier one, children over their parent; root canvases by sortingOrder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/media/input.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class Canvas;
class ParticleSystem;

// A list of callbacks, called in the order they were added.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  // A listener may add or remove listeners; the ones present when the call began are called.
  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& fn : copy)
      if (fn) fn(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

// ---------------------------------------------------------------------------------------------------
// Layout

// The rectangle of a UI element, placed relative to its parent's rectangle. The anchors are fractions of
// the parent's rectangle; the element's size is the anchors' span of the parent plus sizeDelta; its
// pivot (fractions of its own rectangle) sits at the anchors' reference point plus the anchored position.
// The anchored position is stored as the object's local position (x, y), and the object's local scale
// and z-rotation apply around the pivot, so the ordinary position, scale and rotation tweens and
// shakes act on UI elements unchanged. An object under a canvas without a RectTransform fills its parent.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Anchors at both corners of the parent, no size delta, centred: the element fills its parent.
  void StretchToParent();
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }

  // The rectangle's size in canvas units before local scale.
  Vec2 size() const;
  // The rectangle around the pivot in the element's own units: (min x, min y, max x, max y).
  Vec4 rect() const;

  // Element-local units to canvas units (origin at the canvas's bottom-left) and to screen pixels.
  Matrix2D LocalToCanvas() const;
  Matrix2D LocalToScreen() const;
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> ScreenCorners() const;
  // The rectangle's centre in screen pixels (where the automation taps a button).
  Vec2 ScreenCenter() const;
  bool ContainsScreenPoint(Vec2 screen) const;

  // The root canvas this element is drawn on, or nullptr when it is not under one.
  Canvas* canvas() const;
};

// A root of UI: its rectangle covers the screen. The reference resolution is scaled to the screen by
// blending the width and height ratios logarithmically (match 0 = by width, 1 = by height).
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;
  // The camera that renders this UI, if any: while it is switched off (its object inactive or the
  // component disabled) the canvas is neither drawn nor hit by pointers. Unset = always drawn.
  Ref<Camera> worldCamera;

  void Awake() override;  // adds a RectTransform when the object has none

  // Screen pixels per canvas unit, and the canvas's size in canvas units, for the current screen.
  float scaleFactor() const;
  Vec2 size() const;
  static float ScaleFactorFor(Vec2 reference, float match, int screenWidth, int screenHeight);
};

// Groups the elements below it: alpha multiplies into every child's colour; with interactable false the
// buttons and fields below ignore clicks; with blocksRaycasts false the elements below are not hit by
// pointers at all (clicks go through to what lies beneath). ignoreParentGroups stops the groups above.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Something drawn on the canvas. Its colour is tinted by the canvas groups above it.
class Graphic : public Component {
 public:
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;  // hit by pointers (and so blocks what lies beneath)

  void Awake() override;  // adds a RectTransform when the object has none
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 = from the left, 1 = from the right. Vertical: 0 = from the bottom, 1 = from the top.
  // Radial360: where the sweep starts: 0 = bottom, 1 = right, 2 = top, 3 = left.
  enum FillOrigin { kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1 };

  SpritePtr sprite;  // none = a plain rectangle in `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;  // 0..1, Filled only
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Sliced: the sprite's border in its own pixels (left, bottom, right, top), drawn unstretched at
  // `sliceScale` canvas units per sprite pixel; the centre and edges stretch.
  Vec4 sliceBorder{0.0f, 0.0f, 0.0f, 0.0f};
  float sliceScale = 1.0f;

  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();
  // The rectangle actually drawn, inside rect(): smaller than it when preserveAspect fits the sprite.
  Vec4 DrawRect() const;
  // The same inside `rect`, the element's rectangle already laid out.
  Vec4 DrawRectIn(const Vec4& rect) const;
};

class Text : public Graphic {
 public:
  enum class Alignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
  };

  std::string text;  // UTF-8
  float fontSize = 48.0f;  // the font size in canvas units (scaled with the canvas, like everything on it)
  bool bold = false;
  Alignment alignment = Alignment::MiddleCenter;
  bool wrap = true;  // break lines to the rectangle's width
};

// Clips the elements below it, and itself, to its rectangle (the screen-aligned box around it): they are
// drawn, and hit by pointers, only inside it. Masks inside masks clip to what both let through.
class RectMask2D : public Component {};

// ---------------------------------------------------------------------------------------------------
// Pointer events

struct PointerEventData {
  int fingerId = 0;
  Vec2 position;       // screen pixels
  Vec2 pressPosition;  // where the finger went down
  GameObject* pointerPress = nullptr;  // the object that took the press
};

// Components that want pointer notifications implement these. A press goes to the nearest object, from
// the topmost element under the finger up through its parents, that has a down or click handler; the
// click goes to that same object when the finger is lifted over it again.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// ---------------------------------------------------------------------------------------------------
// Controls

// A clickable element. The tint of its target graphic shows the state (pressed, disabled) without
// touching the graphic's own colour, which belongs to the game and its tweens.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // none = the Graphic on the same object
  UiEvent<> onClick;
  Rgba normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
  Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Its own flag and every canvas group above it.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  // The tint the backend multiplies into the target graphic.
  Rgba StateTint() const;
  // The same, for a caller that knows whether the canvas groups above it let it be clicked.
  Rgba StateTint(bool groupsInteractable) const;
  Graphic* graphic() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

// A one-line text entry. A click focuses it; typed text goes in; Enter (or a click elsewhere) ends the
// edit and calls onEndEdit with the text.
class InputField : public Component, public IPointerClickHandler {
 public:
  enum class ContentType { Standard, IntegerNumber };

  std::string text;
  Ref<Text> textComponent;  // shows the text
  Ref<Text> placeholder;    // shown while the text is empty and the field is not focused
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0 = none; counted in code points
  bool interactable = true;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();  // ends the edit (onEndEdit) when focused
  void SetTextWithoutNotify(std::string t);

  // Keyboard input while focused (from the event system).
  void AppendText(std::string_view utf8);
  void Backspace();

  void OnPointerClick(const PointerEventData& e) override;
  void LateUpdate() override;  // mirrors the text into the text components
  void OnDisable() override;

  // The focused field of the process, if any (the backend turns the platform's text input on for it).
  static InputField* focused();

 private:
  bool focused_ = false;
};

// A vertical list that scrolls: `content`, a child of this element anchored at its top, moves up and
// down inside this element's rectangle (which should carry a RectMask2D). A finger that lands on the
// list and moves further than dragThreshold drags it, taking the press from any button under the
// finger so that it does not click; released, the list coasts on and slows down. The mouse wheel over
// the list scrolls it by steps. The offset is in canvas units: 0 shows the top of the content.
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  float decelerationRate = 0.135f;  // share of the velocity kept after one second of coasting
  float dragThreshold = 16.0f;      // screen pixels
  float wheelStep = 160.0f;         // canvas units per wheel notch

  float offset() const { return offset_; }
  // How far the content can scroll: its height beyond this element's, 0 when it fits.
  float maxOffset() const;
  // Moves the content to `offset` (clamped) and stops any coasting.
  void SetOffset(float offset);
  float velocity() const { return velocity_; }
  bool isDragging() const { return dragging_; }

  void Update() override;
  void OnDisable() override;

 private:
  void Apply();
  // Whether a pointer at `screen` reaches this list (over it, and nothing drawn above takes it).
  bool Reaches(Vec2 screen) const;
  float CanvasScale() const;

  float offset_ = 0.0f;
  float velocity_ = 0.0f;  // canvas units per second, positive = content moving up
  int finger_ = -1;        // the finger that landed on the list, -1 for none
  Vec2 pressAt_;
  Vec2 lastAt_;
  bool dragging_ = false;
};

// ---------------------------------------------------------------------------------------------------
// Event system

// Routes pointer events to the UI and answers whether a finger is over it. The most recently enabled one
// is current; without one, the UI receives no input and no pointer counts as over UI.
class EventSystem : public Component {
 public:
  enum class Key { Backspace, Enter, Escape };

  static EventSystem* current();

  void OnEnable() override;
  void OnDisable() override;

  // Whether the finger `fingerId` (listed this frame) is over an element that takes pointers.
  bool IsPointerOverGameObject(int fingerId) const;
  bool IsScreenPointOverUI(Vec2 screen) const;
  // Elements that take pointers at `screen`, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screen) const;

  void HandlePointer(const PointerEvent& e);
  // Takes finger `fingerId`'s press away from the element that has it: that element is told the finger
  // lifted, and no click follows (a scroll view that starts dragging does this).
  void CancelPress(int fingerId);
  void HandleText(std::string_view utf8);
  void HandleKey(Key key);

  // Hands an input event to the current event system, if there is one.
  static void Dispatch(const PointerEvent& e);
  static void DispatchText(std::string_view utf8);
  static void DispatchKey(Key key);

 private:
  struct Press {
    int fingerId = 0;
    Vec2 pressPosition;
    Ref<GameObject> target;
  };
  std::vector<Press> presses_;
};

// ---------------------------------------------------------------------------------------------------
// Drawing and queries shared by the backend, the event system and the automation

// One thing to draw on the canvas, in drawing order.
struct UiDrawItem {
  enum class Kind { Image, Text, Particles };
  Kind kind = Kind::Image;
  const Image* image = nullptr;
  const Text* text = nullptr;
  const ParticleSystem* particles = nullptr;
  Matrix2D toScreen;  // element-local canvas units to screen pixels
  Vec4 rect;          // the element's local rectangle (min x, min y, max x, max y)
  Rgba color;         // the graphic's colour × button tint × canvas-group alpha
  float groupAlpha = 1.0f;
  bool clipped = false;  // drawn only inside `clip`
  Vec4 clip;             // screen pixels (min x, min y, max x, max y), y up
};

// Everything the UI draws this frame, for a screen of the current Screen size.
std::vector<UiDrawItem> CollectUiDrawList(const Scene& scene);

// The same list, collected frame after frame by one caller (the backend's canvas). Which objects are
// visited, in what order, with which graphics, canvas groups and masks, is worked out again only when
// the scene's structure changed (Scene::structureVersion); a frame then reads just what may move:
// layouts, colours, group alphas, button tints, canvas order and cameras.
class UiDrawList {
 public:
  const std::vector<UiDrawItem>& Collect(const Scene& scene);

 private:
  struct Drawn {
    UiDrawItem::Kind kind;
    const Component* component;  // an Image, a Text or a ParticleSystem
  };
  struct Node {
    const GameObject* object = nullptr;
    int parent = -1;  // index of the parent's node; -1 for a root canvas
    const RectTransform* rect = nullptr;
    const RectMask2D* mask = nullptr;
    std::vector<const CanvasGroup*> groups;
    std::vector<Drawn> drawn;
    // This frame's, worked out from the parent's.
    Matrix2D toCanvas;
    Matrix2D toScreen;
    Vec4 local;
    float alpha = 1.0f;
    bool interactable = true;
    bool clipped = false;
    Vec4 clip;
  };
  struct Root {
    const Canvas* canvas = nullptr;
    std::size_t first = 0, end = 0;          // its nodes
    std::vector<const CanvasGroup*> above;  // of the objects above the canvas, outermost first
    bool shown = false;                     // this frame (its camera, if any, is on)
  };
  struct Pressable {
    const Button* button;
    int node;          // where it is laid out; -1: under no canvas
    std::size_t root;  // the canvas of that node
  };
  void Rebuild(const Scene& scene);
  void AddTree(const GameObject& obj, int parent);

  const Scene* scene_ = nullptr;
  std::uint64_t version_ = 0;
  std::vector<Node> nodes_;
  std::vector<Root> roots_;
  std::vector<Pressable> buttons_;
  std::vector<std::size_t> order_;  // scratch: roots in drawing order
  std::vector<std::pair<const Graphic*, Rgba>> tints_;  // scratch
  std::vector<UiDrawItem> items_;
};
// Every active object under a root canvas, in drawing order (a later one is drawn over an earlier one).
std::vector<const GameObject*> UiObjectsInDrawOrder(const Scene& scene);

// Whether pointers reach elements below `obj` (no canvas group above blocks them) and whether controls
// there accept clicks (every group above is interactable).
bool UiBlocksRaycasts(const GameObject& obj);
bool UiInteractable(const GameObject& obj);
// The product of the canvas-group alphas that apply to `obj`.
float UiGroupAlpha(const GameObject& obj);
// Whether the masks above `obj` (RectMask2D) let the screen point through; true without masks.
bool UiClipContains(const GameObject& obj, Vec2 screen);

// Whether `obj` is laid out by a canvas (the world pass skips such renderers; the UI draws them).
bool IsUnderCanvas(const GameObject& obj);

// A new UI object with a RectTransform, under `parent` when given.
GameObject* CreateUIObject(Scene& scene, std::string name, GameObject* parent = nullptr);

}  // namespace db

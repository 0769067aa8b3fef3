/*
 * Each function adds one object or one component with preset fields and returns it, so a builder
 * creates an element first, then puts an image, text or button on it, and can still adjust the
 * result.
 */
#include "screens/ui_factory.h"

#include <utility>

namespace db {

GameObject* Element(Scene& scene, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  // Both anchors coincide, so sizeDelta is the element's own size.
  rt->SetAnchors(anchor, anchor);
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(position);
  return obj;
}

GameObject* Filler(Scene& scene, const char* name, GameObject* parent) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  obj->GetComponent<RectTransform>()->StretchToParent();
  return obj;
}

GameObject* Part(Scene& scene, const char* name, GameObject* parent, Vec4 span) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  rt->SetAnchors({span.x, span.y}, {span.z, span.w});
  // Nothing is added to the anchored area: a span of 0, 0.5, 1, 1 covers exactly the upper half of
  // the parent.
  rt->sizeDelta = {0.0f, 0.0f};
  return obj;
}

Image* AddImage(GameObject* obj, const SpritePtr& sprite, Rgba colour, bool hit) {
  auto* img = obj->AddComponent<Image>();
  img->sprite = sprite;
  img->color = colour;
  img->raycastTarget = hit;
  img->preserveAspect = true;
  return img;
}

Text* AddText(GameObject* obj, std::string text, float fontSize, bool bold, Rgba colour, Text::Alignment alignment) {
  auto* t = obj->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->bold = bold;
  t->color = colour;
  t->alignment = alignment;
  // A label lying over a button must not take the pointer from it.
  t->raycastTarget = false;
  return t;
}

Button* AddButton(GameObject* obj, std::function<void()> onClick) {
  auto* b = obj->AddComponent<Button>();
  b->onClick.AddListener(std::move(onClick));
  return b;
}

}  // namespace db

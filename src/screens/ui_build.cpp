/*
 * Creates the basic pieces of a screen: Element and Filler make a placed rectangle, and the Add
 * functions attach one component to it, set it up and return it for further changes.
 */
#include "screens/ui_build.h"

#include <utility>

namespace db {

GameObject* UiBuild::Element(Scene& scene, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  // With both anchors on one point, sizeDelta is the size itself.
  rt->SetAnchors(anchor, anchor);
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(position);
  return obj;
}

GameObject* UiBuild::Filler(Scene& scene, const char* name, GameObject* parent, Vec4 inset) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  rt->StretchToParent();
  // The inset runs left, bottom, right, top. For {10, 20, 30, 40} the rectangle shrinks by 40 and
  // 60, and its centre moves by (-10, -10) to even out the unequal sides.
  rt->sizeDelta = {-(inset.x + inset.z), -(inset.y + inset.w)};
  rt->SetAnchoredPosition({(inset.x - inset.z) * 0.5f, (inset.y - inset.w) * 0.5f});
  return obj;
}

Image* UiBuild::AddImage(GameObject* obj, const SpritePtr& sprite, Rgba colour, bool hit) {
  auto* img = obj->AddComponent<Image>();
  img->sprite = sprite;
  img->color = colour;
  img->raycastTarget = hit;
  img->preserveAspect = true;
  return img;
}

Text* UiBuild::AddText(GameObject* obj, std::string text, float fontSize, bool bold, Rgba colour,
                       Text::Alignment alignment) {
  auto* t = obj->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->bold = bold;
  t->color = colour;
  t->alignment = alignment;
  // Text takes no touches, so a label does not block the button it lies on.
  t->raycastTarget = false;
  return t;
}

Button* UiBuild::AddButton(GameObject* obj, std::function<void()> onClick) {
  auto* b = obj->AddComponent<Button>();
  b->onClick.AddListener(std::move(onClick));
  return b;
}

}  // namespace db

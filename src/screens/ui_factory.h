// The few calls every screen builder lays its widgets out with: an element anchored at one point of its
// parent, one that fills its parent, and an image, a text or a button on an element. Screens are laid
// out on the 1080 × 1920 reference canvas.
#pragma once

#include <functional>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"

namespace db {

// A colour from 0xRRGGBB.
constexpr Rgba Hex(unsigned rgb, float a = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// A UI element anchored at one point of its parent.
GameObject* Element(Scene& scene, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size);
// A UI element covering its parent.
GameObject* Filler(Scene& scene, const char* name, GameObject* parent);
// A UI element spanning a part of its parent, given as fractions (min x, min y, max x, max y), so that
// it keeps its proportions when the parent is laid out again.
GameObject* Part(Scene& scene, const char* name, GameObject* parent, Vec4 span);
// An image keeping its sprite's aspect; `hit` makes it take pointers.
Image* AddImage(GameObject* obj, const SpritePtr& sprite, Rgba colour = {1, 1, 1, 1}, bool hit = false);
Text* AddText(GameObject* obj, std::string text, float fontSize, bool bold, Rgba colour,
              Text::Alignment alignment = Text::Alignment::MiddleCenter);
Button* AddButton(GameObject* obj, std::function<void()> onClick);

}  // namespace db

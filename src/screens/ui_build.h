// Small steps the screen builders lay their widget trees out with: an element anchored at a point of its
// parent, one that fills its parent (with margins), images, texts and buttons with the settings the
// game's screens share.
#pragma once

#include <functional>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "platform/render/render.h"

namespace db {

class UiBuild {
 public:
  UiBuild() = delete;

  static constexpr Vec2 kTop{0.5f, 1.0f}, kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f}, kBottom{0.5f, 0.0f},
      kCentre{0.5f, 0.5f};

  static constexpr Rgba Hex(unsigned rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, a};
  }

  // A UI element of `size` anchored (and pivoted) at one point of its parent.
  static GameObject* Element(Scene& scene, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size);
  // A UI element covering its parent, inset by `inset` (left, bottom, right, top) canvas units.
  static GameObject* Filler(Scene& scene, const char* name, GameObject* parent, Vec4 inset = {});
  // An image that keeps its sprite's aspect; `hit` = it takes pointers.
  static Image* AddImage(GameObject* obj, const SpritePtr& sprite, Rgba colour = {1, 1, 1, 1}, bool hit = false);
  static Text* AddText(GameObject* obj, std::string text, float fontSize, bool bold, Rgba colour,
                       Text::Alignment alignment = Text::Alignment::MiddleCenter);
  static Button* AddButton(GameObject* obj, std::function<void()> onClick);
};

}  // namespace db

// Optional camera framing of one area of a gallery picture, on its colour spline's object. Without the
// component the area is framed at kDefaultPosition with kDefaultOrthographicSize.
#pragma once

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

struct GalleryAreaExtensionData {
  int targetOrthographicSize = 0;  // camera half-height in world units while the area is coloured
  Vec2 positionCameraFit;          // camera position while the area is coloured
};

class GalleryAreaExtension : public Component, public GalleryAreaExtensionData {
 public:
  static constexpr int kDefaultOrthographicSize = 92;
  static constexpr Vec2 kDefaultPosition{0.0f, 0.0f};

  // The framing of an area's spline object, with the defaults when it has no extension.
  static int OrthographicSizeOf(const GameObject& object) {
    const auto* e = object.GetComponent<GalleryAreaExtension>();
    return e ? e->targetOrthographicSize : kDefaultOrthographicSize;
  }
  static Vec2 PositionOf(const GameObject& object) {
    const auto* e = object.GetComponent<GalleryAreaExtension>();
    return e ? e->positionCameraFit : kDefaultPosition;
  }
};

}  // namespace db

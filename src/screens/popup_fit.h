// Keeps a panel over the play screen inside the part of the screen it may use: centred in the canvas
// above the strip the banner advertisement takes along the bottom, and scaled down (never up) when the
// screen is too short or too narrow for it. It sets the panel's anchors and scale only, so the panels'
// own slides of their anchored position are untouched. Screens change size (a window resized, turned to
// fullscreen), so it looks again every frame.
#pragma once

#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class PopupFit : public Component {
 public:
  static constexpr float kMargin = 24.0f;  // canvas units kept clear around the panel

  Vec2 panelSize;              // the panel's laid-out size, canvas units
  float bottomReserve = 0.0f;  // the banner's strip

  void Awake() override { Fit(); }
  void LateUpdate() override { Fit(); }
  void Fit();
};

}  // namespace db

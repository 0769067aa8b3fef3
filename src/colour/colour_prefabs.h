// The colour area template that the play-scene builder registers: the area object with its mesh slot
// and renderer, a hint-pattern child and a live-scribble child, each with a mesh slot and renderer, and
// the materials they draw with.
#pragma once

#include <memory>

#include "platform/render/render.h"
#include "platform/core/scene.h"

namespace db {

inline constexpr const char* kColorAreaPrefab = "ColorArea";

struct ColourAssets {
  MaterialPtr colorMaterial;             // UnlitTexture showing the paint texture ("_MainTex")
  MaterialPtr colorStencilMaskMaterial;  // Mask: the same look, and it limits the live scribbles to the shape
  // Draw: bakes marks into the paint texture with the brush image ("_MainTex") in "_Color". The game
  // controller tints it with the chosen colour, so the scene passes its own shared material here.
  MaterialPtr drawMaterial;
  MaterialPtr patternMaterial;       // Pattern: the hint tile ("_MainTex"), tiled and faded by the area
  MaterialPtr liveScribbleMaterial;  // UnlitTexture: the brush in the chosen colour (also the controller's)
};

// The template's materials over a round brush image and a hint tile (the content's "brush_round" and
// "pattern_tile" sprites' textures). The two tinted materials are taken as given when passed (the game
// controller's shared ones; a missing brush is filled in), otherwise made white.
ColourAssets MakeColourAssets(std::shared_ptr<Texture> brush, std::shared_ptr<Texture> patternTile,
                              MaterialPtr liveScribbleMaterial = nullptr, MaterialPtr drawMaterial = nullptr);

// Registers the area template with `scene`. The pattern child starts hidden.
void RegisterColourPrefabs(Scene& scene, const ColourAssets& assets);

}  // namespace db

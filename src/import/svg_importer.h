// Turns an SVG picture into a level: what is visible of each filled shape becomes a colour area, the
// visible borders become the outlines a player traces, and near-black shapes and strokes are the
// picture's ink.
//
//  - Visibility follows the painter's order: each shape's colour area is what is left of it after
//    subtracting every shape drawn above it (a stroke above counts with its width less the game's ink
//    line, which stands in for it), split into its parts. Holes are kept by a hair-thin cut from the
//    hole to the outer border, so areas never overlap; an ink hole (a pupil) stays paper.
//  - Outlines: every border is the visible part of the boundary of the shape above it, so a border two
//    areas share is traced once. Pieces are chained where they meet, joined through junctions and the
//    shortest dropped (they stay as decoration lines) until at most `maxOutlines` are left, simplified
//    (Ramer–Douglas–Peucker) and fitted with spline points: corners where the line turns sharply, smooth
//    Catmull-Rom points elsewhere. Each outline starts nearest to where the previous one ended.
//  - Areas: the parts of one fill colour form one area (its first part the polygon, the others children);
//    past `maxAreas`, the smallest area is merged into the one of the nearest colour. Areas are coloured
//    largest first: the big background shapes set the scene, the small details follow. The right colour
//    is the SVG fill; the two wrong ones are chosen by perceptual distance (ColourLab). Coverage points
//    lie on a grid over the area's visible part, inset from its border.
//  - The picture is scaled to 170 world units across its larger side and centred on the origin.
//
// Refused, with one line: no filled shape that is not ink, nothing left to colour or trace, or an input
// past the hard limits of SvgDocument or kMaxShapes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/level_loader.h"
#include "import/svg_document.h"

namespace db {

struct SvgImportOptions {
  std::string name;  // the picture's name
  std::string icon;  // its icon's sprite name; empty: none
  int maxAreas = 16;
  int maxOutlines = 12;
  bool gallery = false;  // the right colour is always colorA (the colour the gallery paints with)
};

struct SvgImportResult {
  Picture picture;
  std::vector<std::string> notes;  // what was skipped, merged or dropped
  int shapesRead = 0;
  int inkShapes = 0;
};

class SvgImporter {
 public:
  SvgImporter() = delete;

  static constexpr int kMaxShapes = 3000;
  static constexpr double kWorldSize = 170.0;  // world units across the picture's larger side

  static std::optional<SvgImportResult> Import(const SvgDocument& doc, const SvgImportOptions& options,
                                               std::string& refusal);
};

}  // namespace db

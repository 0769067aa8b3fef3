// Reads an SVG file into what the importer needs of it: every painted shape in drawing order, flattened
// to polylines in the document's user space, with its fill and stroke. Handles path data (every command,
// absolute and relative, arcs included), rect (rx/ry), circle, ellipse, polygon, polyline, line, nested
// g, svg and use, transforms on any element, presentation attributes and `style`, fill-rule, opacity,
// display and visibility, the viewBox and width/height, and gradient fills (taken as their middle stop).
// Text, images, filters, masks and clip paths are skipped with a note.
//
// Reading is bounded: file size, element count, nesting depth, use depth and the total number of
// flattened points have hard limits; past any of them the document is refused with a reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct SvgPoint {
  double x = 0, y = 0;
};

// A colour with channels in 0..1.
struct SvgColour {
  double r = 0, g = 0, b = 0;
  bool operator==(const SvgColour&) const = default;
};

struct SvgShape {
  std::vector<std::vector<SvgPoint>> rings;  // flattened subpaths in document user space
  std::vector<bool> ringClosed;              // the subpath ended with z (or is a closed shape)
  bool evenOdd = false;                      // fill-rule
  std::optional<SvgColour> fill;             // absent: not filled
  double fillOpacity = 1.0;                  // fill-opacity × opacity of the element and its groups
  std::optional<SvgColour> stroke;           // absent: not stroked
  double strokeWidth = 0.0;                  // in user space of the document (scaled by the transform)
  double strokeOpacity = 1.0;
  std::string element;                       // tag name, for notes
};

class SvgDocument {
 public:
  // Hard limits on what one file may contain.
  static constexpr std::size_t kMaxFileBytes = 8u << 20;
  static constexpr int kMaxElements = 20000;
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxUseDepth = 8;
  static constexpr std::size_t kMaxPoints = 400000;

  // The document's viewport in user space (from viewBox, else width/height); empty when it has neither.
  struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return !(width > 0 && height > 0); }
  };

  std::vector<SvgShape> shapes;  // in painting order, back to front
  Box viewport;
  std::vector<std::string> notes;  // what was skipped and why, one line each
  int elementCount = 0;            // elements visited

  // Parses SVG text. On a refusal returns nullopt with `error` set to one line.
  static std::optional<SvgDocument> Parse(std::string_view text, std::string& error);
  static std::optional<SvgDocument> ReadFile(const std::string& path, std::string& error);
};

// Parses a colour value as SVG writes it: #rgb, #rrggbb, rgb(r, g, b) with numbers or percentages, or a
// colour keyword. nullopt for "none", url(...) and anything unknown.
std::optional<SvgColour> ParseSvgColour(std::string_view text);

}  // namespace db

// The names the colour-blind aid writes on the colour buttons: a table of named colours, and for any
// colour the name of the nearest one in CIELAB.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/types.h"

namespace db {

class ColourNames {
 public:
  // Capitalised words, at most 11 characters and 10 to a word ("Sky Blue", "Periwinkle").
  static std::string_view NameOf(Rgba c);
  // Every name of the table, in table order.
  static std::vector<std::string_view> All();
};

}  // namespace db

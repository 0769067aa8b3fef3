#include "platform/core/json.h"

#include <algorithm>
#include <system_error>

namespace db::json_detail {

double FloatForJson(float value) {
  char buf[64];
  auto written = std::to_chars(buf, buf + sizeof buf, value);
  double out = static_cast<double>(value);
  if (written.ec == std::errc()) std::from_chars(buf, written.ptr, out);
  return out;
}

bool FloatFromJson(double value, float& out) {
  if (!std::isfinite(value)) return false;
  // Going through the double's shortest text avoids rounding twice (decimal -> double -> float), which
  // could land one step away from the float that was written.
  char buf[64];
  auto written = std::to_chars(buf, buf + sizeof buf, value);
  if (written.ec != std::errc()) return false;
  float parsed = 0.0f;
  auto read = std::from_chars(buf, written.ptr, parsed);
  if (read.ec != std::errc()) return false;  // out of the float range
  out = parsed;
  return true;
}

std::optional<JsonValue> ParseObject(std::string_view text) {
  // The parser stops at a NUL as if the text ended there; valid JSON never holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  try {
    JsonValue value = JsonValue::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return std::nullopt;  // also the "discarded" value of a failed parse
    return value;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string Dump(const JsonValue& value) {
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace db::json_detail

namespace db {

std::size_t JsonNestingDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace db

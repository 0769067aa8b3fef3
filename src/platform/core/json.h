// The JSON record serializer: plain records to compact JSON text with their field names as keys, in
// declaration order, and back. A record declares its fields once, next to its definition and in the
// same namespace:
//
//   struct RewardedAdCounter { std::string id; int count = 0; };
//   DB_RECORD(RewardedAdCounter, id, count)
//   struct TempData {};
//   DB_RECORD(TempData)
//
// Field types: bool, any integer type, enums (as their number), float, double, std::string,
// std::vector of any of these, and other records (nested or in vectors).
//
// Reading is forgiving and never throws:
//  - text that is not valid JSON, or whose top level is not an object, yields no record (the target of
//    FromJsonInto is left untouched);
//  - a key missing from the text, or holding a value of the wrong kind, leaves that field at the value
//    it had (the construction value); unknown keys are ignored;
//  - integers must be JSON integers (or integral numbers) that fit the field's type; bools must be
//    true/false; strings must be strings; a vector is taken only when every element reads, otherwise
//    it keeps its value (so indices never shift); records must be objects and follow these rules.
// Writing: floats print as the shortest text that reads back to the same float ("0.1", not
// "0.10000000149011612"); NaN and infinities, which JSON cannot hold, are written as null (and so read
// back as "keep the construction value"); invalid UTF-8 in strings is replaced by U+FFFD.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// DB_RECORD(Type, field...) — declares the fields of a record. Use at namespace scope, in the
// namespace of Type, after its definition.
#define DB_RECORD(Type, ...)                                                                 \
  template <class DbSelf_, class DbVisit_>                                                   \
    requires std::is_same_v<std::remove_const_t<DbSelf_>, Type>                              \
  inline void DbRecordFields(DbSelf_& dbSelf_, DbVisit_& dbVisit_) {                         \
    (void)dbSelf_;                                                                           \
    (void)dbVisit_;                                                                          \
    DB_JSON_FOR_EACH_(DB_JSON_FIELD_, __VA_ARGS__)                                           \
  }

#define DB_JSON_FIELD_(field) dbVisit_(#field, dbSelf_.field);
#define DB_JSON_PARENS_ ()
#define DB_JSON_EXPAND_(...) DB_JSON_EXPAND4_(DB_JSON_EXPAND4_(DB_JSON_EXPAND4_(DB_JSON_EXPAND4_(__VA_ARGS__))))
#define DB_JSON_EXPAND4_(...) DB_JSON_EXPAND3_(DB_JSON_EXPAND3_(DB_JSON_EXPAND3_(DB_JSON_EXPAND3_(__VA_ARGS__))))
#define DB_JSON_EXPAND3_(...) DB_JSON_EXPAND2_(DB_JSON_EXPAND2_(DB_JSON_EXPAND2_(DB_JSON_EXPAND2_(__VA_ARGS__))))
#define DB_JSON_EXPAND2_(...) DB_JSON_EXPAND1_(DB_JSON_EXPAND1_(DB_JSON_EXPAND1_(DB_JSON_EXPAND1_(__VA_ARGS__))))
#define DB_JSON_EXPAND1_(...) __VA_ARGS__
#define DB_JSON_FOR_EACH_(macro, ...) __VA_OPT__(DB_JSON_EXPAND_(DB_JSON_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define DB_JSON_FOR_EACH_STEP_(macro, first, ...) \
  macro(first) __VA_OPT__(DB_JSON_FOR_EACH_AGAIN_ DB_JSON_PARENS_(macro, __VA_ARGS__))
#define DB_JSON_FOR_EACH_AGAIN_() DB_JSON_FOR_EACH_STEP_

namespace db {

using JsonValue = nlohmann::ordered_json;

namespace json_detail {

struct FieldProbe {
  template <class T>
  void operator()(const char*, T&) {}
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

}  // namespace json_detail

template <class T>
concept JsonRecord = std::is_class_v<T> && requires(T& t, json_detail::FieldProbe& p) { DbRecordFields(t, p); };

namespace json_detail {

// The double whose shortest text equals the float's shortest text, so the JSON writer prints the float
// compactly. Reading goes the same way back, which gives exactly the float that was written.
double FloatForJson(float value);
bool FloatFromJson(double value, float& out);
std::optional<JsonValue> ParseObject(std::string_view text);
std::string Dump(const JsonValue& value);

template <class T>
JsonValue ToValue(const T& value);

struct Writer {
  JsonValue* object;
  template <class T>
  void operator()(const char* name, const T& value) {
    (*object)[name] = ToValue(value);
  }
};

template <class T>
JsonValue ToValue(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return JsonValue(value);
  } else if constexpr (std::is_enum_v<T>) {
    return ToValue(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      return JsonValue(static_cast<std::int64_t>(value));
    } else {
      return JsonValue(static_cast<std::uint64_t>(value));
    }
  } else if constexpr (std::is_same_v<T, float>) {
    if (!std::isfinite(value)) return JsonValue(nullptr);
    return JsonValue(FloatForJson(value));
  } else if constexpr (std::is_same_v<T, double>) {
    if (!std::isfinite(value)) return JsonValue(nullptr);
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return JsonValue(value);
  } else if constexpr (IsVector<T>::value) {
    JsonValue array = JsonValue::array();
    for (const auto& item : value) array.push_back(ToValue(item));
    return array;
  } else if constexpr (JsonRecord<T>) {
    JsonValue object = JsonValue::object();
    Writer writer{&object};
    DbRecordFields(value, writer);
    return object;
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be written as JSON; declare it with DB_RECORD");
  }
}

template <class I>
bool IntegerFromJson(const JsonValue& j, I& out) {
  using Limits = std::numeric_limits<I>;
  if (j.is_number_unsigned()) {
    std::uint64_t v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(Limits::max())) return false;
    out = static_cast<I>(v);
    return true;
  }
  if (j.is_number_integer()) {
    std::int64_t v = j.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<I>) {
      if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max())) return false;
    } else {
      if (v < static_cast<std::int64_t>(Limits::min()) || v > static_cast<std::int64_t>(Limits::max())) {
        return false;
      }
    }
    out = static_cast<I>(v);
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Only whole numbers within range. Both bounds are exact in a double: min is 0 or -2^digits, and
    // the upper bound is max + 1 = 2^digits.
    if (!std::isfinite(d) || d != std::trunc(d)) return false;
    const double upper = std::ldexp(1.0, Limits::digits);
    if (d < static_cast<double>(Limits::min()) || d >= upper) return false;
    out = static_cast<I>(d);
    return true;
  }
  return false;
}

// Where a record reader notes the fields it found but could not read ("adsData.rewardedImpression").
using UnreadFields = std::vector<std::string>;

template <class T>
bool FromValue(const JsonValue& j, T& out, UnreadFields* unread = nullptr, const std::string& path = {});

struct Reader {
  const JsonValue* object;
  UnreadFields* unread;
  const std::string* path;
  template <class T>
  void operator()(const char* name, T& field) {
    auto it = object->find(name);
    if (it == object->end()) return;
    const std::string fieldPath = path->empty() ? std::string(name) : *path + "." + name;
    // An ill-typed value keeps the field as it is.
    if (!FromValue(*it, field, unread, fieldPath) && unread) unread->push_back(fieldPath);
  }
};

template <class T>
bool FromValue(const JsonValue& j, T& out, UnreadFields* unread, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!IntegerFromJson(j, raw)) return false;
    out = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return IntegerFromJson(j, out);
  } else if constexpr (std::is_same_v<T, float>) {
    if (j.is_number_float()) return FloatFromJson(j.get<double>(), out);
    if (!j.is_number()) return false;
    out = j.is_number_unsigned() ? static_cast<float>(j.get<std::uint64_t>())
                                 : static_cast<float>(j.get<std::int64_t>());
    return true;
  } else if constexpr (std::is_same_v<T, double>) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get_ref<const std::string&>();
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return false;
    T items;
    items.reserve(j.size());
    for (const JsonValue& element : j) {
      typename T::value_type item{};
      if (!FromValue(element, item, unread, path + "[" + std::to_string(items.size()) + "]")) return false;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  } else if constexpr (JsonRecord<T>) {
    if (!j.is_object()) return false;
    Reader reader{&j, unread, &path};
    DbRecordFields(out, reader);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be read from JSON; declare it with DB_RECORD");
  }
}

}  // namespace json_detail

// How deeply arrays and objects nest in JSON text (0 for a bare value), read without parsing it, so
// that text a recursive walk could not handle is refused before it is parsed. Brackets inside strings
// do not count; malformed text gives some depth and is left to the parser to reject.
std::size_t JsonNestingDepth(std::string_view text);

// The record as a JSON object (for embedding in larger documents, e.g. the state dump).
template <JsonRecord R>
JsonValue ToJsonValue(const R& record) {
  return json_detail::ToValue(record);
}

// The record as compact JSON text.
template <JsonRecord R>
std::string ToJson(const R& record) {
  return json_detail::Dump(json_detail::ToValue(record));
}

// Reads an object into `record`, field by field (see the rules above). False, with `record` untouched,
// when `value` is not an object.
template <JsonRecord R>
bool FromJsonValue(const JsonValue& value, R& record) {
  return json_detail::FromValue(value, record);
}

// Reads text into an existing record. False, with `record` untouched, when the text is not a JSON object.
template <JsonRecord R>
bool FromJsonInto(std::string_view text, R& record) {
  std::optional<JsonValue> object = json_detail::ParseObject(text);
  if (!object) return false;
  return json_detail::FromValue(*object, record);
}

// A newly constructed record with the text's fields read into it; no record when the text is not a
// JSON object. `unreadFields`, when given, receives the path of every field that was present but could
// not be read as its type (and so kept its construction value), e.g. "level" or "adsData.removedAds".
template <JsonRecord R>
std::optional<R> FromJson(std::string_view text, std::vector<std::string>* unreadFields = nullptr) {
  std::optional<JsonValue> object = json_detail::ParseObject(text);
  if (!object) return std::nullopt;
  R record{};
  json_detail::FromValue(*object, record, unreadFields);
  return record;
}

}  // namespace db

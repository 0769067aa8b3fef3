/*
 * Checks how records are written to JSON text or a JsonValue and read back, by comparing whole
 * records with their defaulted equality. The records nest: Profile holds an Ads, which holds a
 * list of Counter, so one round trip covers numbers, strings, an enum, lists, lists of lists and
 * inner records. Filled returns a Profile far from its defaults, so a lost, reset or wrongly
 * merged field shows up in a comparison. Bad input has two outcomes: text that is not a JSON
 * object yields no record, while a value of the wrong type costs just that field or list and is
 * reported by its path.
 */
#include "platform/core/json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace db {
namespace {

// The numbers are what the JSON carries: Gallery is written as 2 and a 1 reads back as Color, so
// renumbering breaks the texts expected below.
enum class Mode { Line = 0, Color = 1, Gallery = 2 };

struct Counter {
  std::string id;
  int count = 0;
  bool operator==(const Counter&) const = default;
};
// The names listed here are the JSON keys, in this order: Counter{"skip", 4} is written as
// {"id":"skip","count":4}.
DB_RECORD(Counter, id, count)

struct Empty {
  bool operator==(const Empty&) const = default;
};
DB_RECORD(Empty)

struct Ads {
  bool removed = false;
  int shown = 0;
  std::vector<Counter> counters;
  bool operator==(const Ads&) const = default;
};
DB_RECORD(Ads, removed, shown, counters)

struct Profile {
  // Defaults that are not zero let the tests tell a field that kept its construction value (level
  // 1, scale 1.0, ratio 0.5) from one that was reset to zero.
  std::string name = "Me";
  int level = 1;
  std::int64_t big = 0;
  float scale = 1.0f;
  double ratio = 0.5;
  bool rated = false;
  Mode mode = Mode::Line;
  std::vector<int> unlocked;
  std::vector<std::string> tags;
  std::vector<std::vector<float>> grid;
  Ads ads;
  Empty temp;
  bool operator==(const Profile&) const = default;
};
DB_RECORD(Profile, name, level, big, scale, ratio, rated, mode, unlocked, tags, grid, ads, temp)

Profile Filled() {
  Profile p;
  // Mixes a two-byte UTF-8 character, which is written as it is, with quotes and a newline, which
  // must be escaped.
  p.name = "Zo\xC3\xAB \"quoted\"\n";
  p.level = 42;
  // The lowest 64-bit value has no positive counterpart, so a reader that parses the digits first
  // and negates afterwards would overflow on it.
  p.big = std::numeric_limits<std::int64_t>::min();
  p.scale = 0.1f;
  p.ratio = 1.0 / 3.0;
  p.rated = true;
  p.mode = Mode::Gallery;
  p.unlocked = {3, 1, 2};
  p.tags = {"a", ""};
  // The empty middle row must survive as a row of its own, and 3e-38f lies close to the smallest
  // normal float.
  p.grid = {{1.5f}, {}, {-2.25f, 3e-38f}};
  p.ads.removed = true;
  p.ads.shown = 9;
  p.ads.counters = {{"skip", 4}, {"skin", 1}};
  return p;
}

TEST(JsonRecord, WritesCompactTextWithFieldsInDeclarationOrder) {
  Profile p = Filled();
  // 1.5 and 0.25 are exact in binary, which keeps the expected text free of long digit strings.
  p.grid = {{1.5f}};
  p.ratio = 0.25;
  EXPECT_EQ(ToJson(p),
            "{\"name\":\"Zo\xC3\xAB \\\"quoted\\\"\\n\",\"level\":42,\"big\":-9223372036854775808,"
            "\"scale\":0.1,\"ratio\":0.25,\"rated\":true,\"mode\":2,\"unlocked\":[3,1,2],\"tags\":[\"a\",\"\"],"
            "\"grid\":[[1.5]],\"ads\":{\"removed\":true,\"shown\":9,"
            "\"counters\":[{\"id\":\"skip\",\"count\":4},{\"id\":\"skin\",\"count\":1}]},\"temp\":{}}");
  EXPECT_EQ(ToJson(Empty{}), "{}");
}

TEST(JsonRecord, EveryFieldKindRoundTrips) {
  const Profile p = Filled();
  std::optional<Profile> back = FromJson<Profile>(ToJson(p));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, p);
}

TEST(JsonRecord, FloatsRoundTripBitForBitAndPrintShort) {
  struct Case {
    float value;
    const char* text;
  };
  // The texts are the shortest decimals that still read back as the same float. A third as a float
  // prints as 0.33333334, whereas widening it to double first would give 0.3333333432674408. Whole
  // values keep a ".0", and the sign of negative zero is written too.
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {16777216.0f, "16777216.0"},
      {-0.0f, "-0.0"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {1.17549435e-38f, "1.1754944e-38"},
      {-123.456f, "-123.456"},
  };
  for (const Case& c : cases) {
    Profile p;
    p.scale = c.value;
    const std::string text = ToJson(p);
    // The comma pins the end of the number, so "0.1" cannot match a longer text such as
    // 0.10000000149. It is there because scale is not the last field.
    EXPECT_NE(text.find(std::string("\"scale\":") + c.text + ","), std::string::npos) << text;
    auto back = FromJson<Profile>(text);
    ASSERT_TRUE(back.has_value());
    // Comparing bits catches a lost sign on zero, since 0.0f == -0.0f is true.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back->scale), std::bit_cast<std::uint32_t>(c.value)) << c.text;
  }
}

TEST(JsonRecord, MissingKeysKeepConstructionValuesAtEveryLevel) {
  // The inner ads object is merged too: shown becomes 3 while its other fields keep their
  // defaults. The unknown key is skipped together with its nested array and object.
  auto p = FromJson<Profile>(R"({"level":5,"ads":{"shown":3},"unknown":[1,2,{"x":1}]})");
  ASSERT_TRUE(p.has_value());
  Profile expected;
  expected.level = 5;
  expected.ads.shown = 3;
  EXPECT_EQ(*p, expected);

  auto counters = FromJson<Ads>(R"({"counters":[{"id":"a"},{"count":2}]})");
  ASSERT_TRUE(counters.has_value());
  // List elements start from a fresh Counter, so a missing count reads as 0 and a missing id as an
  // empty string.
  EXPECT_EQ(counters->counters, (std::vector<Counter>{{"a", 0}, {"", 2}}));
}

TEST(JsonRecord, TextThatIsNotAJsonObjectYieldsNoRecord) {
  // A reader that recurses once per bracket could run out of stack here; the test demands an
  // ordinary failure instead.
  std::string deep(200000, '[');
  // Covers cut-off text, valid JSON that is not an object, content after the closing brace,
  // spellings JSON forbids and a byte that is not UTF-8. The explicit length 8 counts the seven
  // characters of {"a":1} plus a NUL, which a plain literal would lose.
  const std::string cases[] = {
      "", " ", "{", "{\"level\":", "not json", "[1,2]", "42", "null", "true", "\"text\"",
      "{\"level\":1} trailing", "{\"level\":1}{}", "{'level':1}", "{\"level\":01}", "{\"a\":NaN}",
      std::string("{\"name\":\"\xFF\"}"), std::string("{\"a\":1}\0", 8), deep,
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(FromJson<Profile>(text).has_value()) << text.substr(0, 40);
    Profile target = Filled();
    EXPECT_FALSE(FromJsonInto(text, target));
    EXPECT_EQ(target, Filled()) << "a failed read must leave the target untouched";
  }
}

TEST(JsonRecord, AnIllTypedValueKeepsThatFieldAndTheOthersStillRead) {
  // An int field takes no strings, fractions or booleans, and no number out of range: 4294967296
  // is 2^32, which a plain cast to a 32-bit int would turn into 0.
  const char* const badValues[] = {"\"3\"", "1.5", "true", "null", "[1]", "{}", "1e20", "4294967296"};
  for (const char* bad : badValues) {
    const std::string text = std::string("{\"level\":") + bad + ",\"name\":\"Ann\"}";
    std::vector<std::string> unread;
    auto p = FromJson<Profile>(text, &unread);
    ASSERT_TRUE(p.has_value()) << text;
    EXPECT_EQ(p->level, 1) << text;
    EXPECT_EQ(unread, std::vector<std::string>{"level"}) << text;
    EXPECT_EQ(p->name, "Ann") << text;
  }

  // Each case also names the field the reader reports as unread (nested fields by their path).
  struct Case {
    const char* text;
    std::function<bool(const Profile&)> kept;
    const char* unread;
  };
  // The kept checks compare with this default Profile, so "kept" means equal to the construction
  // value.
  const Profile d;
  // How much is lost depends on where the bad value sits. [1,"2",3] drops the whole list and
  // reports "unlocked", and a 7 among counters drops that list. A Counter object with a bad count
  // stays in the list with count 0, and the path names the field. The last case is one above the
  // largest 64-bit integer.
  const Case cases[] = {
      {R"({"name":5})", [&](const Profile& p) { return p.name == d.name; }, "name"},
      {R"({"rated":1})", [&](const Profile& p) { return p.rated == d.rated; }, "rated"},
      {R"({"scale":"big"})", [&](const Profile& p) { return p.scale == d.scale; }, "scale"},
      {R"({"scale":1e300})", [&](const Profile& p) { return p.scale == d.scale; }, "scale"},
      {R"({"scale":null})", [&](const Profile& p) { return p.scale == d.scale; }, "scale"},
      {R"({"ratio":false})", [&](const Profile& p) { return p.ratio == d.ratio; }, "ratio"},
      {R"({"unlocked":{"0":1}})", [&](const Profile& p) { return p.unlocked.empty(); }, "unlocked"},
      {R"({"unlocked":[1,"2",3]})", [&](const Profile& p) { return p.unlocked.empty(); }, "unlocked"},
      {R"({"ads":[]})", [&](const Profile& p) { return p.ads == d.ads; }, "ads"},
      {R"({"ads":{"counters":[{"id":"a","count":1},7]}})", [&](const Profile& p) { return p.ads.counters.empty(); },
       "ads.counters"},
      {R"({"ads":{"counters":[{"id":"a","count":"1"}]}})",
       [&](const Profile& p) { return p.ads.counters.size() == 1 && p.ads.counters[0].count == 0; },
       "ads.counters[0].count"},
      {R"({"grid":[[1],[2,"x"]]})", [&](const Profile& p) { return p.grid.empty(); }, "grid"},
      {R"({"big":9223372036854775808})", [&](const Profile& p) { return p.big == d.big; }, "big"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unread;
    auto p = FromJson<Profile>(c.text, &unread);
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_TRUE(c.kept(*p)) << c.text;
    EXPECT_EQ(unread, std::vector<std::string>{c.unread}) << c.text;
  }
}

TEST(JsonRecord, NumbersAreReadByValueNotBySpelling) {
  // A number fits an integer field when its value is whole and in range: 2.0 reads as 2, while 1.5
  // is refused above. -9.0e18 still fits, as the 64-bit minimum is about -9.22e18.
  auto p = FromJson<Profile>(R"({"level":2.0,"scale":3,"ratio":-7,"big":-9.0e18,"mode":1})");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->level, 2);
  EXPECT_EQ(p->scale, 3.0f);
  EXPECT_EQ(p->ratio, -7.0);
  EXPECT_EQ(p->big, -9000000000000000000);
  EXPECT_EQ(p->mode, Mode::Color);
}

TEST(JsonRecord, ValuesJsonCannotHoldAreWrittenSafely) {
  Profile p;
  // JSON has no spelling for infinity or NaN, so these fields must come back as their defaults,
  // 1.0 and 0.5. The stray 0xFF byte comes back as U+FFFD, the bytes EF BF BD.
  p.scale = std::numeric_limits<float>::infinity();
  p.ratio = std::numeric_limits<double>::quiet_NaN();
  p.name = "bad \xFF byte";
  std::string text;
  ASSERT_NO_THROW(text = ToJson(p));
  auto back = FromJson<Profile>(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(back->scale, 1.0f);
  EXPECT_EQ(back->ratio, 0.5);
  EXPECT_EQ(back->name, "bad \xEF\xBF\xBD byte");
}

TEST(JsonRecord, ReadingIntoAnExistingRecordKeepsItsCurrentValuesForMissingKeys) {
  // FromJsonInto merges into the values already present, not into defaults: level becomes 7 and
  // the rest stays as Filled set it.
  Profile p = Filled();
  ASSERT_TRUE(FromJsonInto(R"({"level":7})", p));
  Profile expected = Filled();
  expected.level = 7;
  EXPECT_EQ(p, expected);

  // The same record also passes through a JsonValue with no text in between, and must come out
  // equal.
  JsonValue value = ToJsonValue(expected);
  EXPECT_EQ(value["ads"]["shown"], 9);
  Profile fromValue;
  ASSERT_TRUE(FromJsonValue(value, fromValue));
  EXPECT_EQ(fromValue, expected);
}

TEST(JsonNestingDepth, CountsArraysAndObjectsButNotBracketsInStrings) {
  struct Case {
    const char* text;
    std::size_t depth;
  };
  // The third case opens five levels in turn: array, object, array, object, array. Brackets inside
  // strings do not count, even after an escaped quote. Unmatched closers must not push the depth
  // below zero, or "]]]][" would not give 1.
  const Case cases[] = {
      {"3", 0},
      {"[]", 1},
      {R"([{"a": [1, {"b": []}]}])", 5},
      {R"(["[[[[", "\"[[", {"k]": "}}"}])", 2},
      {"[[]][[[]]]", 3},
      {"]]]][", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonNestingDepth(c.text), c.depth) << c.text;
  EXPECT_EQ(JsonNestingDepth(std::string(100000, '[')), 100000u);
}

}  // namespace
}  // namespace db

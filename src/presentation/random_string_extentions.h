// The words the game speaks: a word of encouragement in the top bar when a level starts, and a praise
// phrase on the photo card when it is won (a list of its own for a perfect result).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace db {

class RandomStringExtentions {
 public:
  static std::string GetRandomStartWords();
  static std::string GetRandomPraiseWords(bool isPerfect);

  // The lists in their fixed order; repeated entries are kept, so they come up more often.
  static std::span<const char* const> StartWords();
  static std::span<const char* const> PerfectPraiseWords();
  static std::span<const char* const> OtherPraiseWords();

  // Every pick draws from a generator of its own, seeded afresh per call. The seeds come from the
  // engine's random source by default, so a seeded headless run shows the same words every time; tests
  // may hand in another seed source (an empty function restores the default).
  static void SetSeedSource(std::function<std::uint32_t()> source);

  // The index a fresh generator seeded with `seed` picks from a list of `count` entries (0 for none).
  static std::size_t PickIndex(std::uint32_t seed, std::size_t count);
};

}  // namespace db

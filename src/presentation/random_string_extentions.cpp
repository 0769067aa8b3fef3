/*
 * Holds the fixed phrase lists and picks from them at random. A pick takes one seed from NextSeed
 * and lets PickIndex turn it into an index, so the seed and the list's length alone decide the
 * phrase. The replaceable seed source is the only shared state; earlier picks are not remembered,
 * so the same phrase can come up twice running.
 */
#include "presentation/random_string_extentions.h"

#include <random>
#include <utility>

#include "platform/core/device.h"

namespace db {

namespace {

// The texts are shown exactly as written here, typographic apostrophes included (UTF-8).
constexpr const char* kStartWords[] = {
    "Here we go!",
    "Let’s do it!",
    "Come on!",
    "Give it a try!",
    "Let’s get it!",
    "Just do it!",
    "Go for it!",
    "Why not?",
    "Keep up the good work!",
    "Keep it up!",
    "Hang in there!",
    "Go on!",
    "Let’s go!",
};

// "WONDERFUL!" stands here twice, so it has 2 chances in 71 where the other phrases have 1.
// Adding, removing or moving an entry changes which phrase a given seed yields.
constexpr const char* kPerfectPraise[] = {
    "OUT OF SIGHT!",
    "EXCELLENT!",
    "UNBELIEVABLE WORK!",
    "TWO THUMBS UP!",
    "YOU'VE GOT IT!",
    "OUTSTANDING PERFORMANCE!",
    "YOUR HELP COUNTS!",
    "BRAVO!",
    "EXCEPTIONAL!",
    "WONDERFUL!",
    "YOU'RE SPECIAL!",
    "FANTASTIC WORK!",
    "YOU SHOULD BE PROUD!",
    "STUPENDOUS!",
    "SENSATIONAL!",
    "A+ WORK!",
    "WHAT AN IMAGINATION!",
    "AWESOME!",
    "IT COULDN'T BE BETTER!",
    "TAKE A BOW!",
    "SUPER JOB!",
    "WELL DONE!",
    "YOU'RE INSPIRING!",
    "HOW ARTISTIC!",
    "HIGH FIVE!",
    "EXTRA SPECIAL WORK!",
    "WOW!",
    "SPECTACULAR WORK!",
    "FAR OUT!",
    "HOW EXTRAORDINARY!",
    "THAT'S INCREDIBLE!",
    "5 STAR WORK!",
    "YOU'RE SUPER!",
    "YOU'RE THE GREATEST!",
    "SWEET!",
    "GREAT EFFORT!",
    "HOW ORIGINAL!",
    "WHAT A GENIUS!",
    "WAY TO GO!",
    "CONGRATULATIONS!",
    "MAGNIFICENT!",
    "OUTSTANDING EFFORT!",
    "NEAT WORK!",
    "I LOVE IT!",
    "BEAUTIFUL!",
    "CLEVER!",
    "BRILLIANT!",
    "THAT'S PERFECT!",
    "RIGHT ON!",
    "YOUR BEST WORK!",
    "EXPRESSIVE!",
    "WICKED!",
    "INCOMPARABLE!",
    "INCREDIBLE!",
    "GREAT JOB!",
    "STUNNING!",
    "YOU ROCK!",
    "THAT'S THE WAY!",
    "A JOB WELL DONE!",
    "RADICAL!",
    "WONDERFUL!",
    "SUPER DUPER!",
    "GREAT DEDICATION!",
    "TOP NOTCH!",
    "SPECTACULAR!",
    "GOOD TRY!",
    "VERY COURAGEOUS!",
    "GREAT ENTHUSIASM!",
    "LOVELY!",
    "VERY RESOURCEFUL!",
    "IT'S A MASTERPIECE!",
};

// Some phrases, such as "WELL DONE!" and "RIGHT ON!", are in the perfect list too, so the text
// alone does not tell which list it came from.
constexpr const char* kOtherPraise[] = {
    "WAY TO GO!",
    "NOW YOU HAVE GOT IT!",
    "YOU FIGURED IT OUT!",
    "NICE TRY!",
    "NICE WORK!",
    "OK!",
    "YOU ARE ON TARGET!",
    "YOU CAN DO BETTER!",
    "GOOD JOB!",
    "WELL DONE!",
    "THAT’S REALLY REMARKABLE.",
    "ALRIGHT!",
    "KEEP ON TRYING!",
    "REMARKABLE!",
    "RIGHT ON!",
    "COOL!",
    "NICE GOING!",
    "YOU CAN DO IT!",
    "YOU'VE MADE PROGRESS!",
    "YOU'VE IMPROVED!",
    "KEEP IT UP!",
    "NICE ONE!",
    "YOU'RE GETTING BETTER!",
    "GOOD!",
    "KEEP UP THE GOOD WORK!",
    "AMAZING EFFORT!",
    "YOU TRIED HARD!",
};

// A static inside a function is built at its first use, so the source can be set or read even
// while other files' globals are still being initialised.
std::function<std::uint32_t()>& SeedSource() {
  static std::function<std::uint32_t()> source;
  return source;
}

std::uint32_t NextSeed() {
  auto& source = SeedSource();
  return source ? source() : Random::Next();
}

std::string Pick(std::span<const char* const> list) {
  // Needed because PickIndex answers 0 for an empty list, which would then be read out of bounds.
  if (list.empty()) return {};
  return list[RandomStringExtentions::PickIndex(NextSeed(), list.size())];
}

}  // namespace

std::span<const char* const> RandomStringExtentions::StartWords() { return kStartWords; }
std::span<const char* const> RandomStringExtentions::PerfectPraiseWords() { return kPerfectPraise; }
std::span<const char* const> RandomStringExtentions::OtherPraiseWords() { return kOtherPraise; }

std::string RandomStringExtentions::GetRandomStartWords() { return Pick(kStartWords); }

std::string RandomStringExtentions::GetRandomPraiseWords(bool isPerfect) {
  if (isPerfect) return Pick(kPerfectPraise);
  return Pick(kOtherPraise);
}

void RandomStringExtentions::SetSeedSource(std::function<std::uint32_t()> source) {
  SeedSource() = std::move(source);
}

// The output of mt19937 is fixed by the C++ standard, so equal arguments give equal results on
// every platform.
std::size_t RandomStringExtentions::PickIndex(std::uint32_t seed, std::size_t count) {
  if (count == 0) return 0;
  // The standard distributions differ between library implementations; a plain rejection draw keeps
  // the pick the same everywhere while staying exactly uniform.
  std::mt19937 generator(seed);
  const std::uint32_t n = static_cast<std::uint32_t>(count);
  // Drops the top draws that would favour low indexes. For 27 entries, 2^32 leaves a remainder of
  // 22, so the 22 highest values are redrawn and the rest divide evenly. For 4 entries the outer
  // remainder turns 4 into 0 and nothing is dropped.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % n + 1) % n;
  std::uint32_t draw = generator();
  while (draw > limit) draw = generator();
  return draw % n;
}

}  // namespace db

// The three mixer groups the game drives: everything, the music and the sound effects.
#pragma once

#include <cstdint>

namespace db {

enum class AudioGroup : std::int32_t { Master = 0, Music = 1, Effect = 2 };

inline constexpr int kAudioGroupCount = 3;

}  // namespace db

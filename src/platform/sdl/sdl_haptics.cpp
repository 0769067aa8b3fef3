/*
 * Opens the first haptic device that SDL can rumble and keeps it, with SDL's haptic subsystem,
 * until destruction. When none qualifies, the caller gets null and a reason in `why`.
 */
#include "platform/sdl/sdl_haptics.h"

#include <SDL.h>

#include <algorithm>

namespace db::sdl {

std::unique_ptr<SdlHaptics> SdlHaptics::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    why = std::string("haptics unavailable: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlHaptics> h(new SdlHaptics());
  h->subsystem_ = true;
  const int count = SDL_NumHaptics();
  for (int i = 0; i < count && !h->haptic_; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      h->haptic_ = haptic;
      const char* name = SDL_HapticName(i);
      // SDL may have no name to give, and a std::string must not be built from null; device 1 is
      // then "haptic device 1".
      h->name_ = name ? name : "haptic device " + std::to_string(i);
    } else {
      SDL_HapticClose(haptic);
    }
  }
  if (!h->haptic_) {
    why = count > 0 ? "no haptic device that can rumble" : "no haptic device";
    return nullptr;  // the destructor gives the subsystem back
  }
  return h;
}

SdlHaptics::~SdlHaptics() {
  // The device closes before its subsystem quits; either may be missing after a failed Open.
  if (haptic_) {
    SDL_HapticRumbleStop(haptic_);
    SDL_HapticClose(haptic_);
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

// Out-of-range input is clamped: strength 1.5 plays as 1.0, and -20 ms becomes 0 instead of
// wrapping to a huge Uint32.
bool SdlHaptics::Rumble(float strength, int milliseconds) {
  if (!haptic_) return false;
  return SDL_HapticRumblePlay(haptic_, std::clamp(strength, 0.0f, 1.0f),
                              static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
}

void SdlHaptics::Stop() {
  if (haptic_) SDL_HapticRumbleStop(haptic_);
}

}  // namespace db::sdl

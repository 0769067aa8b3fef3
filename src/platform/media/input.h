// Touch input: the fingers on the screen this frame, in screen pixels (origin bottom-left, y up). The
// backend (SDL finger events, the left mouse button as finger 0) and the automation queue pointer events;
// the frame's input step applies them in order, keeps the touch list and hands each event to the UI's
// event system, so a tap reaches the buttons through the same path as a real finger.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/types.h"

namespace db {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels, y up
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

struct PointerEvent {
  enum class Type { Down, Move, Up, Cancel };
  Type type = Type::Down;
  int fingerId = 0;
  Vec2 position;
};

class Input {
 public:
  // The mouse's finger id; touch-screen fingers take the lowest id that is free when they land.
  static constexpr int kMouseFingerId = 0;

  static void QueueFingerDown(int fingerId, Vec2 screen);
  static void QueueFingerMove(int fingerId, Vec2 screen);
  static void QueueFingerUp(int fingerId, Vec2 screen);
  // Every finger lifts without a click (focus lost, window hidden).
  static void QueueCancelAll();
  static void Queue(const PointerEvent& e);

  // The frame's input step. Touches that ended in the previous frame leave the list; the rest become
  // Stationary; then the queued events are applied in order (a down on a finger already down, or a move
  // or up of an unknown finger, is ignored) and each applied event goes to the UI event system. A finger
  // that went down and up within one frame is still listed this frame, as Ended.
  static void ProcessFrame();

  static int touchCount();
  // The touch at `index` (0 .. touchCount − 1) in the order the fingers landed; throws std::out_of_range.
  static Touch GetTouch(int index);
  // The touch of `fingerId`, or false when that finger is not listed this frame.
  static bool FindTouch(int fingerId, Touch& out);
  // A turn of the mouse wheel over `screen`, in notches (positive = away from the user, which scrolls a
  // list back towards its top). Applied by the next ProcessFrame; the turns of one frame add up.
  static void QueueWheel(Vec2 screen, float notches);
  // The wheel's turn in this frame (0 for none) and where the pointer was.
  static float wheelDelta();
  static Vec2 wheelPosition();

  // Fingers that are down now (pending events included), e.g. for allocating a new finger id.
  static bool IsFingerDown(int fingerId);
  static int LowestFreeFingerId();

  // Forgets every touch and pending event, the observer and the diversion.
  static void Reset();

  // Called with every event the input step applies, in order, once the UI has had it (the level's
  // recorder); an empty function stops it. Events the step ignores are not seen. The observer must not
  // change the observer while it runs.
  using EventHook = std::function<void(const PointerEvent&)>;
  static void SetObserver(EventHook observer);
  // While a replay feeds the game its recorded events (QueueReplayed), the platform's and the scripts'
  // pointer events go to `diverted` instead of the queue, and wheel turns are dropped; an empty function
  // lets them in again. Fingers already down stay down until the replay lifts them.
  static void Divert(EventHook diverted);
  static bool IsDiverted();
  static void QueueReplayed(const PointerEvent& e);
};

// The game's view of touch: the count, a touch by index and whether a finger is over the UI.
class TouchUtility {
 public:
  // Kept for the game to read and write; the touch operations do not consult it.
  static bool enabled;
  static bool Enabled() { return enabled; }
  static void SetEnabled(bool e) { enabled = e; }

  static int TouchCount() { return Input::touchCount(); }
  static Touch GetTouch(int index) { return Input::GetTouch(index); }
  // True when the scene's UI event system reports pointer `fingerId` over a UI element; false when there
  // is no event system or no such finger.
  static bool TouchedUI(int fingerId);
  // The same for the finger of touch 0 (false when there is no touch).
  static bool TouchedUI();
};

}  // namespace db

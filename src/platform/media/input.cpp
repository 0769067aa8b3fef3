/*
 * Buffers pointer events between frames and turns them into a per-frame list of touches. Queue
 * calls append to one shared state, or hand the event to the diversion when one is set.
 * ProcessFrame drops the touches that finished a frame ago, applies the waiting events in order
 * and passes each applied one to the UI event system, then to the observer. GetTouch and FindTouch
 * read the list as the last ProcessFrame left it, while IsFingerDown also counts events still
 * waiting.
 */
#include "platform/media/input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/media/ui.h"

namespace db {

namespace {

struct InputState {
  std::vector<Touch> touches;        // in landing order
  std::vector<PointerEvent> queue;   // applied by the next ProcessFrame
  std::vector<Vec2> framePositions;  // position of each touch at the start of the frame (for deltas)
  // QueueWheel adds to this; ProcessFrame moves the sum into `wheel`, which then holds still for
  // the whole frame.
  float pendingWheel = 0.0f;
  Vec2 pendingWheelAt;
  float wheel = 0.0f;  // this frame's
  Vec2 wheelAt;
};

// Outside InputState: Reset forgets touches, not who listens.
Input::EventHook& Observer() {
  static Input::EventHook h;
  return h;
}
Input::EventHook& Diversion() {
  static Input::EventHook h;
  return h;
}

InputState& State() {
  static InputState s;
  return s;
}

// Skips finished touches, which stay listed until the next ProcessFrame. An id that lifts and
// lands again within one frame therefore gets a second entry. The pointer is good only until the
// list changes.
Touch* FindListed(int fingerId) {
  for (Touch& t : State().touches)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

}  // namespace

bool TouchUtility::enabled = true;

void Input::QueueFingerDown(int fingerId, Vec2 screen) { Queue({PointerEvent::Type::Down, fingerId, screen}); }
void Input::QueueFingerMove(int fingerId, Vec2 screen) { Queue({PointerEvent::Type::Move, fingerId, screen}); }
void Input::QueueFingerUp(int fingerId, Vec2 screen) { Queue({PointerEvent::Type::Up, fingerId, screen}); }

void Input::QueueCancelAll() {
  // Cancel every finger that is (or will be, after the queue) down.
  std::vector<int> down;
  for (const Touch& t : State().touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) down.push_back(t.fingerId);
  // Plays the queue over the list: with finger 1 listed and Up 1, Down 2 waiting, `down` goes from
  // {1} to {} to {2}, so only finger 2 is cancelled.
  for (const PointerEvent& e : State().queue) {
    if (e.type == PointerEvent::Type::Down) {
      if (std::find(down.begin(), down.end(), e.fingerId) == down.end()) down.push_back(e.fingerId);
    } else if (e.type == PointerEvent::Type::Up || e.type == PointerEvent::Type::Cancel) {
      down.erase(std::remove(down.begin(), down.end(), e.fingerId), down.end());
    }
  }
  for (int id : down) Queue({PointerEvent::Type::Cancel, id, {}});
}

void Input::Queue(const PointerEvent& e) {
  if (Diversion()) {
    // A copy: what it calls may end the diversion.
    const EventHook divert = Diversion();
    divert(e);
    return;
  }
  State().queue.push_back(e);
}

void Input::QueueReplayed(const PointerEvent& e) { State().queue.push_back(e); }

void Input::SetObserver(EventHook observer) { Observer() = std::move(observer); }
void Input::Divert(EventHook diverted) { Diversion() = std::move(diverted); }
bool Input::IsDiverted() { return static_cast<bool>(Diversion()); }

// Turns add up but the position is overwritten: 1 notch and then 2 in one frame report 3 at the
// second place.
void Input::QueueWheel(Vec2 screen, float notches) {
  if (IsDiverted()) return;
  State().pendingWheel += notches;
  State().pendingWheelAt = screen;
}

float Input::wheelDelta() { return State().wheel; }
Vec2 Input::wheelPosition() { return State().wheelAt; }

void Input::ProcessFrame() {
  InputState& s = State();
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) {
                                   return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                 }),
                  s.touches.end());
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  s.wheel = s.pendingWheel;
  s.wheelAt = s.pendingWheelAt;
  s.pendingWheel = 0.0f;
  // Swapped out first, so an event queued by a handler during dispatch waits for the next frame
  // and cannot disturb this loop.
  std::vector<PointerEvent> events;
  events.swap(s.queue);
  for (PointerEvent e : events) {
    Touch* t = FindListed(e.fingerId);
    switch (e.type) {
      case PointerEvent::Type::Down: {
        // `continue` also skips the calls after the switch, so an ignored event reaches neither
        // the UI nor the observer.
        if (t) continue;
        Touch n;
        n.fingerId = e.fingerId;
        n.position = e.position;
        n.phase = TouchPhase::Began;
        s.touches.push_back(n);
        break;
      }
      case PointerEvent::Type::Move: {
        if (!t) continue;
        // Sums the frame's moves: x going 10, 14, 11 gives 4 − 3 = 1.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that landed this frame stays Began even if it moves, so readers don't miss the
        // landing.
        if (t->phase != TouchPhase::Began && (t->deltaPosition.x != 0.0f || t->deltaPosition.y != 0.0f))
          t->phase = TouchPhase::Moved;
        break;
      }
      case PointerEvent::Type::Up: {
        if (!t) continue;
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
        break;
      }
      case PointerEvent::Type::Cancel: {
        if (!t) continue;
        // QueueCancelAll sends no position, so the handlers and the observer get the touch's last
        // one.
        e.position = t->position;
        t->phase = TouchPhase::Canceled;
        break;
      }
    }
    // Comes after the list is updated, so a handler that looks up this finger sees its new state.
    EventSystem::Dispatch(e);
    if (const EventHook& observe = Observer()) observe(e);
  }
}

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& ts = State().touches;
  if (index < 0 || index >= static_cast<int>(ts.size()))
    throw std::out_of_range("touch index " + std::to_string(index) + " with " + std::to_string(ts.size()) +
                            " touches");
  return ts[static_cast<std::size_t>(index)];
}

bool Input::FindTouch(int fingerId, Touch& out) {
  for (const Touch& t : State().touches)
    if (t.fingerId == fingerId) {
      out = t;
      return true;
    }
  return false;
}

bool Input::IsFingerDown(int fingerId) {
  bool down = FindListed(fingerId) != nullptr;
  // Starts from the listed state and lets each waiting event override it, so the finger's last
  // Down, Up or Cancel decides.
  for (const PointerEvent& e : State().queue) {
    if (e.fingerId != fingerId) continue;
    if (e.type == PointerEvent::Type::Down) down = true;
    if (e.type == PointerEvent::Type::Up || e.type == PointerEvent::Type::Cancel) down = false;
  }
  return down;
}

int Input::LowestFreeFingerId() {
  int id = 0;
  while (IsFingerDown(id)) ++id;
  return id;
}

void Input::Reset() {
  State() = InputState{};
  Observer() = nullptr;
  Diversion() = nullptr;
}

bool TouchUtility::TouchedUI(int fingerId) {
  EventSystem* es = EventSystem::current();
  return es && es->IsPointerOverGameObject(fingerId);
}

bool TouchUtility::TouchedUI() {
  // GetTouch(0) would throw on an empty list.
  if (Input::touchCount() == 0) return false;
  return TouchedUI(Input::GetTouch(0).fingerId);
}

}  // namespace db

// Scripted play: a script is a JSON array of steps, one verb each, run one frame at a time through the
// same input path as a real finger. The game registers its conditions, named widgets, operations and
// compound verbs here; the runner knows only the basic verbs (wait, until, hold, touch, tap, app, call).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/frame_loop.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class RectTransform;

namespace automation {

class Runner;

struct StepResult {
  enum class Status { Running, Done, Failed };
  Status status = Status::Running;
  std::string error;

  static StepResult Running() { return {}; }
  static StepResult Done() { return {Status::Done, {}}; }
  static StepResult Fail(std::string why) { return {Status::Failed, std::move(why)}; }
};

// One running step. Tick is called once per frame, before the frame's input step, until it reports
// Done or Failed. A task that finishes may return Done in the same call that queued its last event.
class Task {
 public:
  virtual ~Task() = default;
  virtual StepResult Tick(Runner& runner) = 0;
};

// A task made of a function (state lives in the lambda's captures).
class FunctionTask : public Task {
 public:
  explicit FunctionTask(std::function<StepResult(Runner&)> fn) : fn_(std::move(fn)) {}
  StepResult Tick(Runner& runner) override { return fn_(runner); }

 private:
  std::function<StepResult(Runner&)> fn_;
};

// Runs tasks one after the other; a task may be produced lazily when its turn comes, so later steps can
// depend on the game's state at that moment.
class SequenceTask : public Task {
 public:
  using Factory = std::function<std::unique_ptr<Task>(Runner&, std::string& error)>;
  void Add(std::unique_ptr<Task> t);
  void AddLazy(Factory f);
  StepResult Tick(Runner& runner) override;

 private:
  std::vector<Factory> factories_;
  std::size_t next_ = 0;
  std::unique_ptr<Task> current_;
};

// Builds the task of one step. `value` is the step's verb value, `step` the whole step object.
using VerbFactory =
    std::function<std::unique_ptr<Task>(const nlohmann::json& value, const nlohmann::json& step, std::string& error)>;
// A named condition for `until`.
using Condition = std::function<bool()>;
// A public operation for `call`: "Name" or "Name:argument". Returns false with `error` set on failure.
using Operation = std::function<bool(std::string_view argument, std::string& error)>;
// The widget a field name stands for (nullptr when it is gone).
using WidgetLookup = std::function<RectTransform*()>;

// What the game registers. Process-wide, replaced entry by entry (the play scene registers again on
// every reload).
class Registry {
 public:
  static void RegisterVerb(std::string name, VerbFactory f);
  static void RegisterCondition(std::string name, Condition c);
  static void RegisterOperation(std::string name, Operation op);
  static void RegisterWidget(std::string name, WidgetLookup lookup);
  static void RegisterWidget(std::string name, Ref<RectTransform> widget);

  static const VerbFactory* FindVerb(std::string_view name);
  static const Condition* FindCondition(std::string_view name);
  static const Operation* FindOperation(std::string_view name);
  static RectTransform* FindWidget(std::string_view name);
  static std::vector<std::string> ConditionNames();
  static std::vector<std::string> WidgetNames();
  static std::vector<std::string> OperationNames();

  static void Clear();
};

// The app notifications a script can send.
enum class AppEvent { Pause, Resume, Quit };

class Runner {
 public:
  // `steps` must be an array of objects; a malformed step fails at its turn with its index.
  Runner(FrameLoop& loop, nlohmann::json steps);
  static constexpr std::size_t kMaxScriptBytes = 16u << 20;
  static constexpr std::size_t kMaxScriptDepth = 64;
  // Reads a script: a regular file of at most kMaxScriptBytes, or standard input for "-". Returns nullopt
  // with `error` set when it cannot be read, nests deeper than kMaxScriptDepth or is not a JSON array.
  static std::optional<nlohmann::json> LoadFile(const std::string& path, std::string& error);

  // Advances the script by one frame; call before the frame's input step.
  void BeforeFrame();
  bool finished() const { return finished_; }
  bool failed() const { return !error_.empty(); }
  // "step 3 (tap): no widget named \"buttonX\"".
  const std::string& error() const { return error_; }
  std::size_t stepCount() const { return steps_.size(); }

  // ---- for tasks ----
  FrameLoop& loop() { return loop_; }
  Scene& scene() { return loop_.scene(); }
  // Unscaled game seconds since start (what `wait`, `hold` and timeouts count).
  double now() const { return loop_.scene().time().unscaledTime; }
  // Pointer events in screen pixels, origin top-left (as in a screenshot).
  void FingerDown(Vec2 topLeftPixels, int fingerId = 0);
  void FingerMove(Vec2 topLeftPixels, int fingerId = 0);
  void FingerUp(Vec2 topLeftPixels, int fingerId = 0);
  // A turn of the mouse wheel over a point, in notches (positive scrolls a list towards its top).
  void Wheel(Vec2 topLeftPixels, float notches);
  // The same in world units through the scene's main camera (false when there is none).
  bool WorldToScript(Vec2 world, Vec2& topLeftPixels) const;
  Vec2 ScreenSize() const;
  // A point (top-left pixels) where a finger lands on the picture, not on the UI.
  std::optional<Vec2> FreePoint() const;
  // The centre of a named widget (top-left pixels); nullopt with `error` set when it is unknown, not
  // shown, or scrolled out of its list's view.
  std::optional<Vec2> WidgetCenter(std::string_view name, std::string& error) const;

  // How a script's `app` steps reach the game; the app installs it.
  std::function<void(AppEvent)> onAppEvent;
  bool quitRequested() const { return quitRequested_; }
  void SendAppEvent(AppEvent e);

  // Builds the task for one step object (also used by compound verbs to run basic steps).
  std::unique_ptr<Task> MakeTask(const nlohmann::json& step, std::string& error);

 private:
  Vec2 ToScreen(Vec2 topLeft) const;

  FrameLoop& loop_;
  nlohmann::json steps_;
  std::size_t index_ = 0;
  std::unique_ptr<Task> current_;
  bool finished_ = false;
  bool quitRequested_ = false;
  std::string error_;
};

// A short text of a step for messages ({"tap":"buttonNext"}).
std::string DescribeStep(const nlohmann::json& step);

}  // namespace automation
}  // namespace db

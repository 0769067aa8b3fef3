/*
 * Runs a JSON script against the game, one step at a time, by feeding input, app events and
 * registered operations into the frame loop. BeforeFrame belongs in each frame ahead of input
 * processing: it builds a step's task through MakeTask when its turn comes, ticks it until it is
 * done and stops the script at the first failure. Game code adds its names to shared tables, where
 * the steps look them up. Script positions are pixels from the top left, and ToScreen flips them
 * for the input queue, which counts from the bottom.
 */
#include "app/automation.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/json.h"
#include "platform/core/text_file.h"
#include "platform/media/input.h"
#include "platform/render/render.h"
#include "platform/media/ui.h"

namespace db::automation {

namespace {

// Registering a name again replaces the earlier entry. std::less<> lets the Find functions search
// by string_view without building a string.
struct Tables {
  std::map<std::string, VerbFactory, std::less<>> verbs;
  std::map<std::string, Condition, std::less<>> conditions;
  std::map<std::string, Operation, std::less<>> operations;
  std::map<std::string, WidgetLookup, std::less<>> widgets;
};

// Built on first use, so names can be registered even while other static objects are still being
// set up.
Tables& tables() {
  static Tables t;
  return t;
}

// std::map iterates in key order, so the names come out sorted.
template <class Map>
std::vector<std::string> Keys(const Map& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}

// NaN would slip through the range checks below, as NaN < 0 is false, and a wait of NaN seconds
// would never end.
bool IsNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// wait: s — lets game time pass.
std::unique_ptr<Task> MakeWait(double seconds) {
  // Filled at the first tick, not here, so time counts from when the step runs even if the task
  // was made earlier. The pointer lets the non-mutable lambda keep state between ticks.
  auto start = std::make_shared<std::optional<double>>();
  return std::make_unique<FunctionTask>([start, seconds](Runner& r) {
    if (!*start) *start = r.now();
    // The tolerance absorbs rounding in summed frame times: ten frames of 0.1 add up to
    // 0.9999999999999999, which would otherwise cost a wait of 1 one more frame.
    return r.now() - **start >= seconds - 1e-9 ? StepResult::Done() : StepResult::Running();
  });
}

// until: COND, timeout: s — waits for a game condition.
std::unique_ptr<Task> MakeUntil(std::string name, Condition cond, double timeout) {
  auto start = std::make_shared<std::optional<double>>();
  return std::make_unique<FunctionTask>([=](Runner& r) {
    if (!*start) *start = r.now();
    // Tested before the deadline, so a condition that comes true in the very frame the time runs
    // out still passes.
    if (cond()) return StepResult::Done();
    if (r.now() - **start >= timeout - 1e-9) {
      std::ostringstream m;
      m << "timed out after " << timeout << " s waiting for " << name;
      return StepResult::Fail(m.str());
    }
    return StepResult::Running();
  });
}

// hold: s — finger down on the picture (outside the UI), held, released.
std::unique_ptr<Task> MakeHold(double seconds) {
  struct State {
    std::optional<double> start;
    Vec2 at;
  };
  auto st = std::make_shared<State>();
  return std::make_unique<FunctionTask>([st, seconds](Runner& r) {
    // The free point is picked once, at the press, and reused for the release. Even a hold of 0
    // takes two ticks, one for each.
    if (!st->start) {
      auto p = r.FreePoint();
      if (!p) return StepResult::Fail("no point on the screen is free of UI to hold a finger on");
      st->at = *p;
      st->start = r.now();
      r.FingerDown(st->at);
      return StepResult::Running();
    }
    if (r.now() - *st->start >= seconds - 1e-9) {
      r.FingerUp(st->at);
      return StepResult::Done();
    }
    return StepResult::Running();
  });
}

// tap: WIDGET — press and release a finger at the widget's centre, one frame apart.
std::unique_ptr<Task> MakeTap(std::string widget) {
  struct State {
    int phase = 0;
    Vec2 at;
  };
  auto st = std::make_shared<State>();
  return std::make_unique<FunctionTask>([st, widget](Runner& r) {
    if (st->phase == 0) {
      std::string err;
      auto c = r.WidgetCenter(widget, err);
      if (!c) return StepResult::Fail(err);
      st->at = *c;
      r.FingerDown(st->at);
      st->phase = 1;
      return StepResult::Running();
    }
    // Reuses the point found at the press, so a widget that moves or vanishes in between does not
    // shift or block the release.
    r.FingerUp(st->at);
    return StepResult::Done();
  });
}

}  // namespace

// ---- SequenceTask ----

void SequenceTask::Add(std::unique_ptr<Task> t) {
  // Capturing the unique_ptr itself would make the lambda move-only; the shared wrapper keeps it
  // copyable. The task is moved out at the first call, so this factory works once, which is enough
  // because next_ only goes forward.
  auto shared = std::make_shared<std::unique_ptr<Task>>(std::move(t));
  factories_.push_back([shared](Runner&, std::string&) { return std::move(*shared); });
}

void SequenceTask::AddLazy(Factory f) { factories_.push_back(std::move(f)); }

// Builds each sub-task only when its turn comes, so a lazy factory sees the state its predecessors
// left. Three sub-tasks that each finish in one tick take three ticks, and the last reports Done
// in its own tick. A factory that returns null without an error is skipped within the same tick;
// with an error it fails the whole sequence.
StepResult SequenceTask::Tick(Runner& runner) {
  for (;;) {
    if (!current_) {
      if (next_ >= factories_.size()) return StepResult::Done();
      std::string err;
      current_ = factories_[next_++](runner, err);
      if (!current_) {
        if (!err.empty()) return StepResult::Fail(err);
        continue;  // a factory may decide there is nothing to do
      }
    }
    StepResult r = current_->Tick(runner);
    if (r.status == StepResult::Status::Running) return r;
    current_.reset();
    if (r.status == StepResult::Status::Failed) return r;
    // A finished sub-task hands over to the next one in the next frame, so each gets its own frame.
    return next_ >= factories_.size() ? StepResult::Done() : StepResult::Running();
  }
}

// ---- Registry ----

void Registry::RegisterVerb(std::string name, VerbFactory f) { tables().verbs[std::move(name)] = std::move(f); }
void Registry::RegisterCondition(std::string name, Condition c) {
  tables().conditions[std::move(name)] = std::move(c);
}
void Registry::RegisterOperation(std::string name, Operation op) {
  tables().operations[std::move(name)] = std::move(op);
}
void Registry::RegisterWidget(std::string name, WidgetLookup lookup) {
  tables().widgets[std::move(name)] = std::move(lookup);
}
void Registry::RegisterWidget(std::string name, Ref<RectTransform> widget) {
  // The Ref is read at each lookup rather than turned into a raw pointer here.
  RegisterWidget(std::move(name), [widget] { return widget.get(); });
}

// This and the next two return pointers into the tables, which Clear makes stale, so a caller that
// keeps a result must copy it.
const VerbFactory* Registry::FindVerb(std::string_view name) {
  auto it = tables().verbs.find(name);
  return it == tables().verbs.end() ? nullptr : &it->second;
}
const Condition* Registry::FindCondition(std::string_view name) {
  auto it = tables().conditions.find(name);
  return it == tables().conditions.end() ? nullptr : &it->second;
}
const Operation* Registry::FindOperation(std::string_view name) {
  auto it = tables().operations.find(name);
  return it == tables().operations.end() ? nullptr : &it->second;
}
// Runs the registered lookup on each call, so the result follows the current UI. Null stands for
// an unknown name, an empty lookup or one that finds nothing.
RectTransform* Registry::FindWidget(std::string_view name) {
  auto it = tables().widgets.find(name);
  return it == tables().widgets.end() || !it->second ? nullptr : it->second();
}
std::vector<std::string> Registry::ConditionNames() { return Keys(tables().conditions); }
std::vector<std::string> Registry::WidgetNames() { return Keys(tables().widgets); }
std::vector<std::string> Registry::OperationNames() { return Keys(tables().operations); }
void Registry::Clear() { tables() = Tables{}; }

// ---- Runner ----

std::string DescribeStep(const nlohmann::json& step) {
  // Keeps error messages short: a longer step is cut to its first 77 bytes plus three dots, 80 in
  // all.
  std::string s = step.dump();
  if (s.size() > 80) s = s.substr(0, 77) + "...";
  return s;
}

// Anything but an array becomes an empty script, which is finished from the start.
Runner::Runner(FrameLoop& loop, nlohmann::json steps) : loop_(loop), steps_(std::move(steps)) {
  if (!steps_.is_array()) steps_ = nlohmann::json::array();
  finished_ = steps_.empty();
}

// The path "-" reads standard input. The size limit applies while reading and the nesting limit
// before parsing; the steps themselves are not checked until they run.
std::optional<nlohmann::json> Runner::LoadFile(const std::string& path, std::string& error) {
  std::string text, why;
  TextFile::Status status = path == "-" ? TextFile::ReadStandardInput(kMaxScriptBytes, text, why)
                                        : TextFile::Read(path, kMaxScriptBytes, text, why);
  if (status != TextFile::Status::Ok) {
    error = "cannot read script file " + path + ": " + why;
    return std::nullopt;
  }
  // Steps are described (and so walked) recursively; a script has no use for deep nesting.
  if (JsonNestingDepth(text) > kMaxScriptDepth) {
    error = "script " + path + " nests arrays and objects deeper than " + std::to_string(kMaxScriptDepth) + " levels";
    return std::nullopt;
  }
  // Parsed with exceptions off, so bad JSON comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "script " + path + " is not valid JSON";
    return std::nullopt;
  }
  if (!j.is_array()) {
    error = "script " + path + " must be a JSON array of steps";
    return std::nullopt;
  }
  return j;
}

// Checks one step and turns it into a task, or returns null with error set. BeforeFrame calls it
// when the step's turn comes, so names registered during earlier steps are found, and a mistake
// late in a script shows up only there.
std::unique_ptr<Task> Runner::MakeTask(const nlohmann::json& step, std::string& error) {
  if (!step.is_object() || step.empty()) {
    error = "a step must be an object with one verb, got " + DescribeStep(step);
    return nullptr;
  }
  // Exactly one verb; besides it only its own modifier ("timeout" of until, "at" of touch).
  std::string verb;
  for (auto it = step.begin(); it != step.end(); ++it) {
    if (it.key() == "timeout" || it.key() == "at") continue;
    // nlohmann::json keeps its keys sorted, so {"wait": 1, "tap": "x"} is reported as "tap" and
    // "wait", whatever the order in the script.
    if (!verb.empty()) {
      error = "a step has one verb, got \"" + verb + "\" and \"" + it.key() + "\"";
      return nullptr;
    }
    verb = it.key();
  }
  // Reached by a step that holds only modifiers, such as {"timeout": 5}.
  if (verb.empty()) {
    error = "a step must name a verb, got " + DescribeStep(step);
    return nullptr;
  }
  for (const char* modifier : {"timeout", "at"}) {
    const char* owner = std::string_view(modifier) == "timeout" ? "until" : "touch";
    if (step.contains(modifier) && verb != owner) {
      error = "\"" + std::string(modifier) + "\" belongs to " + owner + ", not to " + verb;
      return nullptr;
    }
  }
  const nlohmann::json& value = step.at(verb);

  if (verb == "wait") {
    if (!IsNumber(value) || value.get<double>() < 0) {
      error = "wait takes a number of seconds (0 or more)";
      return nullptr;
    }
    return MakeWait(value.get<double>());
  }
  if (verb == "until") {
    if (!value.is_string()) {
      error = "until takes a condition name";
      return nullptr;
    }
    const Condition* c = Registry::FindCondition(value.get<std::string>());
    if (!c) {
      error = "unknown condition \"" + value.get<std::string>() + "\"";
      return nullptr;
    }
    double timeout = 30.0;
    if (step.contains("timeout")) {
      if (!IsNumber(step["timeout"]) || step["timeout"].get<double>() <= 0) {
        error = "timeout takes a positive number of seconds";
        return nullptr;
      }
      timeout = step["timeout"].get<double>();
    }
    // The condition is copied into the task, which may poll it over many frames.
    return MakeUntil(value.get<std::string>(), *c, timeout);
  }
  if (verb == "hold") {
    if (!IsNumber(value) || value.get<double>() < 0) {
      error = "hold takes a number of seconds (0 or more)";
      return nullptr;
    }
    return MakeHold(value.get<double>());
  }
  if (verb == "touch") {
    if (!value.is_string() || (value != "down" && value != "move" && value != "up")) {
      error = "touch takes \"down\", \"move\" or \"up\"";
      return nullptr;
    }
    // A missing "at" becomes a null value, which the array test below refuses.
    const auto& at = step.contains("at") ? step["at"] : nlohmann::json();
    if (!at.is_array() || at.size() != 2 || !IsNumber(at[0]) || !IsNumber(at[1])) {
      error = "touch needs \"at\": [x, y] in screen pixels";
      return nullptr;
    }
    Vec2 p{at[0].get<float>(), at[1].get<float>()};
    std::string phase = value.get<std::string>();
    // Each phase is a step of its own, so a finger put down stays down through later steps until
    // one of them lifts it.
    return std::make_unique<FunctionTask>([p, phase](Runner& r) {
      if (phase == "down") r.FingerDown(p);
      else if (phase == "move") r.FingerMove(p);
      else r.FingerUp(p);
      return StepResult::Done();
    });
  }
  if (verb == "tap") {
    if (!value.is_string()) {
      error = "tap takes a widget name";
      return nullptr;
    }
    return MakeTap(value.get<std::string>());
  }
  if (verb == "wheel") {
    if (!IsNumber(value)) {
      error = "wheel takes a number of notches (positive scrolls towards the top)";
      return nullptr;
    }
    const auto& at = step.contains("at") ? step["at"] : nlohmann::json();
    const bool atPoint = at.is_array() && at.size() == 2 && IsNumber(at[0]) && IsNumber(at[1]);
    if (!atPoint && !at.is_string()) {
      error = "wheel needs \"at\": [x, y] in screen pixels or a widget name";
      return nullptr;
    }
    const float notches = value.get<float>();
    const Vec2 point = atPoint ? Vec2{at[0].get<float>(), at[1].get<float>()} : Vec2{};
    const std::string widget = atPoint ? std::string() : at.get<std::string>();
    return std::make_unique<FunctionTask>([=](Runner& r) {
      Vec2 p = point;
      if (!widget.empty()) {
        std::string err;
        auto c = r.WidgetCenter(widget, err);
        if (!c) return StepResult::Fail(err);
        p = *c;
      }
      r.Wheel(p, notches);
      return StepResult::Done();
    });
  }
  if (verb == "app") {
    AppEvent e;
    if (value == "pause") e = AppEvent::Pause;
    else if (value == "resume") e = AppEvent::Resume;
    else if (value == "quit") e = AppEvent::Quit;
    else {
      error = "app takes \"pause\", \"resume\" or \"quit\"";
      return nullptr;
    }
    return std::make_unique<FunctionTask>([e](Runner& r) {
      r.SendAppEvent(e);
      return StepResult::Done();
    });
  }
  if (verb == "call") {
    if (!value.is_string()) {
      error = "call takes an operation name, e.g. \"ReloadLevel\" or \"ChooseLevel:5\"";
      return nullptr;
    }
    std::string text = value.get<std::string>();
    // Only the first colon splits: "ChooseLevel:5" gives ChooseLevel and "5", while "a:b:c" gives
    // a and "b:c". With no colon, npos makes substr take the whole text and the argument is empty.
    auto colon = text.find(':');
    std::string name = text.substr(0, colon);
    std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    const Operation* op = Registry::FindOperation(name);
    if (!op) {
      error = "unknown operation \"" + name + "\"";
      return nullptr;
    }
    // Copied, so the task does not depend on the table entry staying in place.
    Operation fn = *op;
    return std::make_unique<FunctionTask>([fn, arg, name](Runner&) {
      std::string err;
      if (!fn(arg, err)) return StepResult::Fail(name + ": " + (err.empty() ? "failed" : err));
      return StepResult::Done();
    });
  }
  // Registered verbs are tried last, so one that takes a built-in name is never reached. The
  // factory gets the whole step as well as the verb's value.
  if (const VerbFactory* f = Registry::FindVerb(verb)) {
    auto t = (*f)(value, step, error);
    // A null task counts as a failure in BeforeFrame, so a factory that gave no reason gets a
    // general one.
    if (!t && error.empty()) error = "bad value for " + verb;
    return t;
  }
  error = "unknown verb \"" + verb + "\"";
  return nullptr;
}

// Moves the script on by at most one step. Finishing the last step sets finished_ in the same
// call, so three steps of one tick each take three calls. After the end or a failure, further
// calls do nothing.
void Runner::BeforeFrame() {
  if (finished_ || failed()) return;
  for (;;) {
    if (!current_) {
      if (index_ >= steps_.size()) {
        finished_ = true;
        return;
      }
      std::string err;
      current_ = MakeTask(steps_[index_], err);
      if (!current_) {
        // index_ counts from 0 and messages from 1, so a bad first step is reported as "step 1".
        error_ = "step " + std::to_string(index_ + 1) + " " + DescribeStep(steps_[index_]) + ": " + err;
        finished_ = true;
        return;
      }
    }
    StepResult r = current_->Tick(*this);
    if (r.status == StepResult::Status::Running) return;
    if (r.status == StepResult::Status::Failed) {
      error_ = "step " + std::to_string(index_ + 1) + " " + DescribeStep(steps_[index_]) + ": " + r.error;
      finished_ = true;
      return;
    }
    current_.reset();
    ++index_;
    if (index_ >= steps_.size()) {
      finished_ = true;
      return;
    }
    // The next step starts in the next frame, so events of consecutive steps never share a frame.
    return;
  }
}

Vec2 Runner::ScreenSize() const { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// The flip is its own inverse: on a screen 960 pixels high, y = 100 becomes 860 and 860 becomes
// 100.
Vec2 Runner::ToScreen(Vec2 topLeft) const { return {topLeft.x, static_cast<float>(Screen::height()) - topLeft.y}; }

void Runner::FingerDown(Vec2 p, int fingerId) { Input::QueueFingerDown(fingerId, ToScreen(p)); }
void Runner::FingerMove(Vec2 p, int fingerId) { Input::QueueFingerMove(fingerId, ToScreen(p)); }
void Runner::FingerUp(Vec2 p, int fingerId) { Input::QueueFingerUp(fingerId, ToScreen(p)); }
void Runner::Wheel(Vec2 p, float notches) { Input::QueueWheel(ToScreen(p), notches); }

// Returns false and leaves out alone when there is no main camera.
bool Runner::WorldToScript(Vec2 world, Vec2& out) const {
  Camera* cam = Camera::Main(loop_.scene());
  if (!cam) return false;
  Vec3 s = cam->WorldToScreenPoint(Vec3(world, 0.0f));
  out = {s.x, static_cast<float>(Screen::height()) - s.y};
  return true;
}

// Tries square rings of growing size around the centre and returns the first point not over UI, in
// script coordinates. Gives nullopt when every grid point is covered.
std::optional<Vec2> Runner::FreePoint() const {
  EventSystem* es = EventSystem::current();
  Vec2 size = ScreenSize();
  // The middle of the screen is the picture; search outwards from it on a coarse grid.
  for (int ring = 0; ring < 10; ++ring) {
    for (int dy = -ring; dy <= ring; ++dy) {
      for (int dx = -ring; dx <= ring; ++dx) {
        // Keeps just the edge of the square, as its inside was tried by the smaller rings.
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        // Grid steps are 5% of the screen: at 540 × 960, ring 0 tries (270, 480) and ring 1 starts
        // at (243, 432). Ring 9 spans 5% to 95%.
        Vec2 p{size.x * (0.5f + 0.05f * static_cast<float>(dx)), size.y * (0.5f + 0.05f * static_cast<float>(dy))};
        if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) continue;
        // Without an event system no point counts as covered, so the centre is taken.
        if (!es || !es->IsScreenPointOverUI(ToScreen(p))) return p;
      }
    }
  }
  return std::nullopt;
}

// Refuses a widget that is unknown, inactive or clipped, in that order, each with its own message,
// so a tap fails clearly instead of landing on something else.
std::optional<Vec2> Runner::WidgetCenter(std::string_view name, std::string& error) const {
  RectTransform* rt = Registry::FindWidget(name);
  if (!rt) {
    error = "no widget named \"" + std::string(name) + "\"";
    return std::nullopt;
  }
  if (!rt->gameObject()->activeInHierarchy()) {
    error = "widget \"" + std::string(name) + "\" is not shown";
    return std::nullopt;
  }
  Vec2 c = rt->ScreenCenter();
  // Tested before the flip, while c is still in the coordinates ScreenCenter gives.
  if (!UiClipContains(*rt->gameObject(), c)) {
    error = "widget \"" + std::string(name) + "\" is scrolled out of view";
    return std::nullopt;
  }
  return Vec2{c.x, static_cast<float>(Screen::height()) - c.y};
}

void Runner::SendAppEvent(AppEvent e) {
  // Set before the handler runs, so the request is recorded even when no handler is attached.
  if (e == AppEvent::Quit) quitRequested_ = true;
  if (onAppEvent) onAppEvent(e);
}

}  // namespace db::automation

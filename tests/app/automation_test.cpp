/*
 * Runs small JSON scripts through the automation runner inside a real frame loop and checks what
 * reaches the game: time, touches, clicks, operations and app events. Each test builds a Harness
 * from its script, attaches callbacks or registers names, runs frames until the script ends, and
 * then inspects the runner's state. Names live in the shared Registry, which a Harness clears when
 * it is destroyed and not when it is built, so they may be registered before or after
 * construction.
 */
#include <gtest/gtest.h>

#include "app/automation.h"
#include "platform/media/input.h"
#include "platform/render/render.h"
#include "platform/media/ui.h"

namespace db::automation {
namespace {

using nlohmann::json;

// A frame loop whose input step is the script runner followed by the real input processing.
struct Harness {
  FrameLoop loop;
  std::unique_ptr<Runner> runner;

  explicit Harness(json steps) {
    // Input is shared by the process, so touches left by an earlier test have to be dropped first.
    Input::Reset();
    // A fixed height gives the touch test a known value for flipping y.
    Screen::SetResolution(540, 960);
    runner = std::make_unique<Runner>(loop, std::move(steps));
    // The runner goes first so that input it supplies can be processed in the same frame.
    loop.onInput = [this] {
      runner->BeforeFrame();
      Input::ProcessFrame();
    };
  }
  ~Harness() {
    // Registered callbacks capture locals of the test by reference, so they must not stay
    // registered for the next test.
    Registry::Clear();
    Input::Reset();
  }
  // Runs until the script ends; returns the frames it took.
  int Run(int maxFrames = 10000) {
    int n = 0;
    // The frame limit keeps a script that does not end from hanging the test run.
    while (!runner->finished() && n < maxFrames) {
      loop.Step();
      ++n;
    }
    return n;
  }
};

TEST(ScriptRunner, WaitLetsGameTimePass) {
  Harness h(json::parse(R"([{"wait": 0.5}, {"wait": 0}])"));
  h.Run();
  EXPECT_FALSE(h.runner->failed()) << h.runner->error();
  // Time advances in whole frames, so the tolerance is two and a half frames at 60 per second,
  // about 0.04 s.
  EXPECT_NEAR(h.loop.scene().time().unscaledTime, 0.5, 2.5 / 60.0);
}

TEST(ScriptRunner, UntilWaitsForItsConditionAndTimesOutNamingTheStep) {
  int frames = 0;
  // The count rises once per rendered frame, so this holds after ten frames, well inside the 5 s
  // timeout.
  Registry::RegisterCondition("ready", [&] { return frames >= 10; });
  Registry::RegisterCondition("never", [] { return false; });
  Harness h(json::parse(R"([{"until": "ready", "timeout": 5}, {"until": "never", "timeout": 0.25}])"));
  h.loop.onRender = [&] { ++frames; };
  h.Run();
  ASSERT_TRUE(h.runner->failed());
  // Steps are numbered from 1 in messages: the first wait succeeded, and the second entry is the
  // one named.
  EXPECT_NE(h.runner->error().find("step 2"), std::string::npos) << h.runner->error();
  EXPECT_NE(h.runner->error().find("timed out after 0.25 s waiting for never"), std::string::npos) << h.runner->error();
}

TEST(ScriptRunner, BadStepsFailWithTheirIndex) {
  struct Case {
    const char* script;
    const char* expect;
  };
  // Each expected text is matched as a part of the error. The earlier cases include the step
  // number and its JSON; the last three check just the explanation.
  const Case cases[] = {
      {R"([{"wait": 0}, {"fly": 1}])", "step 2 {\"fly\":1}: unknown verb \"fly\""},
      {R"([{"until": "nothing"}])", "step 1 {\"until\":\"nothing\"}: unknown condition \"nothing\""},
      {R"([{"wait": "soon"}])", "step 1 {\"wait\":\"soon\"}: wait takes a number"},
      {R"([{"wait": 0}, {"wait": 0}, 7])", "step 3 7: a step must be an object"},
      {R"([{"tap": "buttonMissing"}])", "step 1 {\"tap\":\"buttonMissing\"}: no widget named \"buttonMissing\""},
      {R"([{"touch": "down"}])", "touch needs \"at\""},
      {R"([{"app": "sleep"}])", "app takes"},
      {R"([{"call": "Nope"}])", "unknown operation \"Nope\""},
  };
  for (const Case& c : cases) {
    // A new harness per case, so one failed script cannot affect the next.
    Harness h(json::parse(c.script));
    h.Run();
    ASSERT_TRUE(h.runner->failed()) << c.script;
    EXPECT_NE(h.runner->error().find(c.expect), std::string::npos) << c.script << " -> " << h.runner->error();
  }
}

TEST(ScriptRunner, TouchAndHoldReachTheTouchListInScreenPixels) {
  Harness h(json::parse(R"([{"touch": "down", "at": [100, 200]}, {"touch": "move", "at": [110, 220]},
                            {"touch": "up", "at": [110, 220]}, {"hold": 0.5}])"));
  std::vector<Touch> seen;
  h.loop.onRender = [&] {
    // Frames without a touch are skipped, so entries 0 to 2 are the down, move and up steps, and
    // the hold starts at 3.
    if (Input::touchCount() > 0) seen.push_back(Input::GetTouch(0));
  };
  h.Run();
  ASSERT_FALSE(h.runner->failed()) << h.runner->error();
  ASSERT_GE(seen.size(), 3u);
  // Scripts use top-left pixels; touches are y-up.
  EXPECT_EQ(seen[0].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(seen[0].position.x, 100);
  // Flipped against the screen height of 960: a script y of 200 becomes 760.
  EXPECT_FLOAT_EQ(seen[0].position.y, 960 - 200);
  EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
  EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
  // The hold keeps one finger down for 0.5 s: about 30 frames of a listed touch, then it ends.
  int held = 0;
  for (std::size_t i = 3; i < seen.size(); ++i)
    if (seen[i].phase != TouchPhase::Ended) ++held;
  // 0.5 s at 60 frames per second is 30 frames; the margin of 2 allows for the frames at either
  // end.
  EXPECT_NEAR(held, 30, 2);
  EXPECT_EQ(seen.back().phase, TouchPhase::Ended);
}

TEST(ScriptRunner, TapPressesANamedButtonThroughTheEventSystem) {
  // The short wait keeps frames running after the tap before the click count is read.
  Harness h(json::parse(R"([{"tap": "buttonGo"}, {"wait": 0.1}])"));
  Scene& s = h.loop.scene();
  s.CreateObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* canvas = CreateUIObject(s, "Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* go = CreateUIObject(s, "Go", canvas);
  go->AddComponent<Image>();
  Button* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Registry::RegisterWidget("buttonGo", Ref<RectTransform>(go->GetComponent<RectTransform>()));
  h.Run();
  EXPECT_FALSE(h.runner->failed()) << h.runner->error();
  EXPECT_EQ(clicks, 1);

  // A hidden widget cannot be tapped.
  go->SetActive(false);
  // The first harness is still in scope, so its scene and the hidden button are alive. The widget
  // is therefore found by name and refused for being inactive, a different error from the one for
  // an unknown name.
  Harness again(json::parse(R"([{"tap": "buttonGo"}])"));
  Registry::RegisterWidget("buttonGo", Ref<RectTransform>(go->GetComponent<RectTransform>()));
  again.Run();
  EXPECT_NE(again.runner->error().find("is not shown"), std::string::npos) << again.runner->error();
}

TEST(ScriptRunner, CallAndAppStepsReachTheGame) {
  std::vector<std::string> calls;
  // The operation receives the text after the colon: "ChooseLevel:5" passes "5", and plain
  // "ChooseLevel" passes nothing. Returning false fails the step, with err added to the message
  // after the operation's name.
  Registry::RegisterOperation("ChooseLevel", [&](std::string_view arg, std::string& err) {
    if (arg.empty()) {
      err = "needs a level number";
      return false;
    }
    calls.emplace_back(arg);
    return true;
  });
  Harness h(json::parse(R"([{"call": "ChooseLevel:5"}, {"app": "pause"}, {"app": "resume"}, {"app": "quit"},
                            {"call": "ChooseLevel"}])"));
  std::vector<AppEvent> events;
  h.runner->onAppEvent = [&](AppEvent e) { events.push_back(e); };
  h.Run();
  // The fifth step also reaches the operation but is refused before anything is recorded.
  EXPECT_EQ(calls, std::vector<std::string>{"5"});
  EXPECT_EQ(events, (std::vector<AppEvent>{AppEvent::Pause, AppEvent::Resume, AppEvent::Quit}));
  // Quitting is only noted as a request: it was step 4, and step 5 still ran and produced the
  // error below.
  EXPECT_TRUE(h.runner->quitRequested());
  EXPECT_NE(h.runner->error().find("step 5"), std::string::npos);
  EXPECT_NE(h.runner->error().find("ChooseLevel: needs a level number"), std::string::npos) << h.runner->error();
}

TEST(ScriptRunner, CompoundVerbsRunTheirPartsInOrder) {
  std::vector<int> order;
  // The verb receives its value from the step and returns one task made of two parts, which must
  // both finish before the next step begins.
  Registry::RegisterVerb("twice", [&](const json& value, const json&, std::string&) -> std::unique_ptr<Task> {
    auto seq = std::make_unique<SequenceTask>();
    int v = value.get<int>();
    for (int i = 0; i < 2; ++i)
      seq->AddLazy([&order, v, i](Runner&, std::string&) -> std::unique_ptr<Task> {
        return std::make_unique<FunctionTask>([&order, v, i](Runner&) {
          order.push_back(v * 10 + i);
          return StepResult::Done();
        });
      });
    return seq;
  });
  Harness h(json::parse(R"([{"twice": 1}, {"twice": 2}])"));
  h.Run();
  EXPECT_FALSE(h.runner->failed()) << h.runner->error();
  // Each entry is v * 10 + i, so step value 1 gives 10 and 11, then 2 gives 20 and 21. Interleaved
  // steps or swapped parts would change the sequence.
  EXPECT_EQ(order, (std::vector<int>{10, 11, 20, 21}));
}

}  // namespace
}  // namespace db::automation

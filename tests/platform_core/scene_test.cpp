#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/frame_loop.h"
#include "platform/core/main_thread.h"
#include "platform/core/routines.h"
#include "platform/core/scene.h"

namespace db {
namespace {

// Records every notification it gets, tagged with its name, into a shared journal.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart();
  }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    Note("LateUpdate");
    if (onLateUpdate) onLateUpdate();
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onLateUpdate;

 private:
  void Note(const char* what) { journal_->push_back(tag_ + ":" + what); }
  std::vector<std::string>* journal_;
  std::string tag_;
};

TEST(Scene, ComponentOnActiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  GameObject* go = loop.scene().CreateObject("a");
  go->AddComponent<Probe>(&j, "a");
  EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  loop.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST(Scene, ComponentOnInactiveObjectIsNotCreatedUntilFirstActivated) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  GameObject* parent = loop.scene().CreateObject("p");
  GameObject* child = loop.scene().CreateObject("c", parent);
  parent->SetActive(false);
  child->AddComponent<Probe>(&j, "c");
  loop.RunFrames(3);
  EXPECT_TRUE(j.empty());
  parent->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  parent->SetActive(false);
  parent->SetActive(true);
  // Awake is once only; enabling again only sends OnEnable.
  EXPECT_EQ(j, (std::vector<std::string>{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable"}));
}

TEST(Scene, TemplateComponentsAwakeOnlyWhenTheWholeTreeIsBuilt) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  s.RegisterPrefab({"thing", [&](Scene& sc, GameObject* parent) {
                      GameObject* root = sc.CreateObject("thing", parent);
                      root->AddComponent<Probe>(&j, "root");
                      j.push_back("built-root");
                      GameObject* kid = sc.CreateObject("kid", root);
                      kid->AddComponent<Probe>(&j, "kid");
                      return root;
                    }});
  GameObject* holder = s.CreateObject("holder");
  GameObject* made = s.Instantiate("thing", holder);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().parent(), holder);
  EXPECT_EQ(j, (std::vector<std::string>{"built-root", "root:Awake", "root:OnEnable", "kid:Awake", "kid:OnEnable"}));
  EXPECT_EQ(s.Instantiate("missing"), nullptr);
}

TEST(Scene, DestroyWaitsForTheEndOfTheFrameAndHandlesReadAbsent) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  GameObject* a = s.CreateObject("a");
  GameObject* child = s.CreateObject("child", a);
  Probe* pa = a->AddComponent<Probe>(&j, "a");
  child->AddComponent<Probe>(&j, "child");
  Ref<GameObject> ra = a;
  Ref<GameObject> rchild = child;
  Ref<Probe> rpa = pa;
  loop.Step();
  j.clear();

  pa->onUpdate = [&] {
    s.Destroy(a);
    // Still there for the rest of this frame.
    EXPECT_TRUE(ra);
    EXPECT_TRUE(a->IsDestroying());
  };
  loop.Step();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rchild);
  EXPECT_FALSE(rpa);
  EXPECT_EQ(s.Find("a"), nullptr);
  // The child goes first; each component is disabled, then destroyed.
  EXPECT_EQ(j, (std::vector<std::string>{"a:Update", "child:Update", "a:LateUpdate", "child:LateUpdate",
                                         "child:OnDisable", "child:OnDestroy", "a:OnDisable", "a:OnDestroy"}));
}

TEST(Scene, DestroyImmediateFromInsideOwnUpdateIsSafe) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  GameObject* a = s.CreateObject("a");
  Probe* p = a->AddComponent<Probe>(&j, "a");
  p->onUpdate = [&] { s.DestroyImmediate(a); };
  loop.Step();
  EXPECT_EQ(s.objectCount(), 0u);
  loop.Step();  // nothing left to update, nothing dangling
  EXPECT_EQ(std::count(j.begin(), j.end(), "a:Update"), 1);
}

TEST(Scene, FindFirstSeesOnlyLiveComponentsOnActiveObjects) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  GameObject* off = s.CreateObject("off");
  off->SetActive(false);
  Probe* hidden = off->AddComponent<Probe>(&j, "off");
  GameObject* on = s.CreateObject("on");
  Probe* shown = on->AddComponent<Probe>(&j, "on");
  EXPECT_EQ(s.FindFirst<Probe>(), shown);
  EXPECT_EQ(s.FindFirst<Probe>(true), hidden);
  s.Destroy(on);
  EXPECT_EQ(s.FindFirst<Probe>(), nullptr);  // going away counts as gone
  EXPECT_EQ(on->GetComponent<Probe>(), shown);
  s.DestroyImmediate(shown);
  EXPECT_EQ(on->GetComponent<Probe>(), nullptr);
}

// A searched-for component, and one of another type beside it.
class Mark : public Component {};
class Other : public Component {};

// Searches keep what they found until the structure changes: every change that can alter what they
// see must be counted, or a search made before it goes on answering with a stale list.
TEST(Scene, SearchesSeeEveryChangeOfStructureMadeSinceTheLastSearch) {
  struct World {
    FrameLoop loop;
    GameObject *a, *b, *c, *d;
    std::vector<Ref<Mark>> made;  // every Mark in the order it was added
    Mark* Add(GameObject* o) {
      Mark* m = o->AddComponent<Mark>();
      made.push_back(m);
      return m;
    }
    explicit World() {
      Scene& s = loop.scene();
      a = s.CreateObject("a");
      b = s.CreateObject("b", a);
      c = s.CreateObject("c", b);
      d = s.CreateObject("d");
      d->SetActive(false);
      Add(a);
      Add(b);
      c->AddComponent<Other>();
      Add(c);
      Add(d);
    }
    // What a walk over everything finds now.
    std::vector<Mark*> Expected(bool includeInactive) const {
      std::vector<Mark*> out;
      for (const Ref<Mark>& m : made)
        if (Mark* p = m.get(); p && !p->gameObject()->IsDestroying() &&
                               (includeInactive || p->gameObject()->activeInHierarchy()))
          out.push_back(p);
      return out;
    }
  };
  const std::vector<std::pair<const char*, std::function<void(World&)>>> changes = {
      {"a component added", [](World& w) { w.Add(w.b); }},
      {"an object made with a component", [](World& w) { w.Add(w.loop.scene().CreateObject("e", w.a)); }},
      {"a parent switched off", [](World& w) { w.b->SetActive(false); }},
      {"an object switched on", [](World& w) { w.d->SetActive(true); }},
      {"moved under an inactive parent", [](World& w) { w.c->transform().SetParent(w.d); }},
      {"moved out from under an inactive parent", [](World& w) {
         w.d->SetActive(true);
         w.loop.scene().FindAll<Mark>();
         w.c->transform().SetParent(w.d);
         w.d->SetActive(false);
         w.loop.scene().FindAll<Mark>();
         w.c->transform().SetParent(w.a);
       }},
      {"an object destroyed (at the end of the frame)", [](World& w) { w.loop.scene().Destroy(w.a); }},
      {"an object destroyed at once", [](World& w) { w.loop.scene().DestroyImmediate(w.b); }},
      {"a component destroyed at once", [](World& w) { w.loop.scene().DestroyImmediate(w.a->GetComponent<Mark>()); }},
      {"a component destroyed at the end of the frame", [](World& w) {
         w.loop.scene().Destroy(w.c->GetComponent<Mark>());
         w.loop.Step();
       }},
      {"a component disabled", [](World& w) { w.a->GetComponent<Mark>()->SetEnabled(false); }},
      {"children reordered", [](World& w) { w.d->transform().SetSiblingIndex(0); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    World w;
    Scene& s = w.loop.scene();
    ASSERT_EQ(s.FindAll<Mark>(), w.Expected(false));
    ASSERT_EQ(s.FindAll<Mark>(true), w.Expected(true));
    const std::uint64_t before = s.structureVersion();
    change(w);
    EXPECT_NE(s.structureVersion(), before);
    EXPECT_EQ(s.FindAll<Mark>(), w.Expected(false));
    EXPECT_EQ(s.FindAll<Mark>(true), w.Expected(true));
    const std::vector<Mark*> first = w.Expected(false);
    EXPECT_EQ(s.FindFirst<Mark>(), first.empty() ? nullptr : first.front());
    EXPECT_EQ(s.FindFirst<Other>(), w.c->activeInHierarchy() && !w.c->IsDestroying() ? w.c->GetComponent<Other>() : nullptr);
  }
}

// Runs `fn` the first time it is called only.
std::function<void()> Once(std::function<void()> fn) {
  return [fn = std::move(fn), done = false]() mutable {
    if (!done) {
      done = true;
      fn();
    }
  };
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A scene whose frames have settled: a, d and z run; s and e were disabled before they ever started; b
// was disabled, and c's parent p switched off, after both had started. Creation order: a s b c d e z.
struct WalkStage {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Probe *a, *s, *b, *c, *d, *e, *z;
  GameObject* p;

  WalkStage() {
    Scene& sc = loop.scene();
    a = Make("a");
    s = Make("s");
    s->SetEnabled(false);
    b = Make("b");
    p = sc.CreateObject("p");
    c = sc.CreateObject("c", p)->AddComponent<Probe>(&j, "c");
    d = Make("d");
    e = Make("e");
    e->SetEnabled(false);
    z = Make("z");
    loop.Step();
    b->SetEnabled(false);
    p->SetActive(false);
    loop.RunFrames(2);
    j.clear();
  }
  Probe* Make(const std::string& name) { return loop.scene().CreateObject(name)->AddComponent<Probe>(&j, name); }
};

// The frame's walks call Start, Update and LateUpdate of exactly the components a walk over every
// component would, in the same order, whatever one of them changes while the walk is under way: a
// component enabled or switched on later in the order is called in the same frame, one earlier is not
// called again, one added waits for the next frame.
TEST(Scene, ChangesMadeDuringAWalkReachTheComponentsAfterItInTheSameFrame) {
  const std::string steady = "a:Update d:Update z:Update a:LateUpdate d:LateUpdate z:LateUpdate";
  const std::string withB = "a:Update b:Update d:Update z:Update a:LateUpdate b:LateUpdate d:LateUpdate z:LateUpdate";
  const std::string withC = "a:Update c:Update d:Update z:Update a:LateUpdate c:LateUpdate d:LateUpdate z:LateUpdate";
  struct Case {
    const char* what;
    std::function<void(WalkStage&)> arm;  // between frames
    std::string expected;                 // what arming sends | the next frame | the one after
  };
  const std::vector<Case> cases = {
      {"an Update enables a started component later in the order",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.b->SetEnabled(true); }); },
       "| a:Update b:OnEnable b:Update d:Update z:Update a:LateUpdate b:LateUpdate d:LateUpdate z:LateUpdate | " + withB},
      {"an Update switches on the parent of a started component later in the order",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.p->SetActive(true); }); },
       "| a:Update c:OnEnable c:Update d:Update z:Update a:LateUpdate c:LateUpdate d:LateUpdate z:LateUpdate | " + withC},
      {"an Update moves a started component out from under its switched-off parent",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.c->transform().SetParent(nullptr); }); },
       "| a:Update c:OnEnable c:Update d:Update z:Update a:LateUpdate c:LateUpdate d:LateUpdate z:LateUpdate | " + withC},
      {"an Update enables a started component earlier in the order",
       [](WalkStage& w) { w.z->onUpdate = Once([&w] { w.b->SetEnabled(true); }); },
       "| a:Update d:Update z:Update b:OnEnable a:LateUpdate b:LateUpdate d:LateUpdate z:LateUpdate | " + withB},
      {"an Update disables a component later in the order",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.d->SetEnabled(false); }); },
       "| a:Update d:OnDisable z:Update a:LateUpdate z:LateUpdate | a:Update z:Update a:LateUpdate z:LateUpdate"},
      {"an Update switches its own object off",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.a->gameObject()->SetActive(false); }); },
       "| a:Update a:OnDisable d:Update z:Update d:LateUpdate z:LateUpdate | d:Update z:Update d:LateUpdate z:LateUpdate"},
      {"an Update switches an object later in the order off and on again",
       [](WalkStage& w) {
         w.a->onUpdate = Once([&w] {
           w.d->gameObject()->SetActive(false);
           w.d->gameObject()->SetActive(true);
         });
       },
       "| a:Update d:OnDisable d:OnEnable d:Update z:Update a:LateUpdate d:LateUpdate z:LateUpdate | " + steady},
      {"an Update destroys a component later in the order at once",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.loop.scene().DestroyImmediate(w.d); }); },
       "| a:Update d:OnDisable d:OnDestroy z:Update a:LateUpdate z:LateUpdate | a:Update z:Update a:LateUpdate z:LateUpdate"},
      {"an Update destroys a component at the end of the frame",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.loop.scene().Destroy(w.d); }); },
       "| a:Update d:Update z:Update a:LateUpdate d:LateUpdate z:LateUpdate d:OnDisable d:OnDestroy"
       " | a:Update z:Update a:LateUpdate z:LateUpdate"},
      {"an Update adds a component",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.Make("n"); }); },
       "| a:Update n:Awake n:OnEnable d:Update z:Update a:LateUpdate d:LateUpdate z:LateUpdate"
       " | n:Start a:Update d:Update z:Update n:Update a:LateUpdate d:LateUpdate z:LateUpdate n:LateUpdate"},
      {"an Update enables a component that never started",
       [](WalkStage& w) { w.a->onUpdate = Once([&w] { w.e->SetEnabled(true); }); },
       "| a:Update e:OnEnable d:Update z:Update a:LateUpdate d:LateUpdate z:LateUpdate"
       " | e:Start a:Update d:Update e:Update z:Update a:LateUpdate d:LateUpdate e:LateUpdate z:LateUpdate"},
      {"a Start enables a started component earlier in the order",
       [](WalkStage& w) { w.Make("n")->onStart = Once([&w] { w.b->SetEnabled(true); }); },
       "n:Awake n:OnEnable | n:Start b:OnEnable a:Update b:Update d:Update z:Update n:Update"
       " a:LateUpdate b:LateUpdate d:LateUpdate z:LateUpdate n:LateUpdate"
       " | a:Update b:Update d:Update z:Update n:Update a:LateUpdate b:LateUpdate d:LateUpdate z:LateUpdate n:LateUpdate"},
      {"a Start enables a component later in the order that never started",
       [](WalkStage& w) {
         w.s->onStart = Once([&w] { w.e->SetEnabled(true); });
         w.s->SetEnabled(true);
       },
       "s:OnEnable | s:Start e:OnEnable e:Start a:Update s:Update d:Update e:Update z:Update"
       " a:LateUpdate s:LateUpdate d:LateUpdate e:LateUpdate z:LateUpdate"
       " | a:Update s:Update d:Update e:Update z:Update a:LateUpdate s:LateUpdate d:LateUpdate e:LateUpdate z:LateUpdate"},
      {"a LateUpdate enables a started component later in the order",
       [](WalkStage& w) { w.a->onLateUpdate = Once([&w] { w.b->SetEnabled(true); }); },
       "| a:Update d:Update z:Update a:LateUpdate b:OnEnable b:LateUpdate d:LateUpdate z:LateUpdate | " + withB},
      {"a parent switched on between frames", [](WalkStage& w) { w.p->SetActive(true); },
       "c:OnEnable | " + withC + " | " + withC},
      {"nothing changed", [](WalkStage&) {}, "| " + steady + " | " + steady},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WalkStage w;
    k.arm(w);
    w.j.push_back("|");
    w.loop.Step();
    w.j.push_back("|");
    w.loop.Step();
    EXPECT_EQ(w.j, Words(k.expected));
  }
}

TEST(Scene, ChildrenByIndexAndNameAndWorldTransforms) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  GameObject* root = s.CreateObject("root");
  GameObject* a = s.CreateObject("a", root);
  GameObject* b = s.CreateObject("b", root);
  GameObject* deep = s.CreateObject("deep", b);
  EXPECT_EQ(root->transform().GetChild(1), b);
  EXPECT_EQ(root->transform().GetChild(2), nullptr);
  EXPECT_EQ(root->transform().Find("b/deep"), deep);
  EXPECT_EQ(s.Find("root/a"), a);

  root->transform().localPosition = {10, 0, 0};
  root->transform().localEulerAngles = {0, 0, 90};
  root->transform().localScale = {2, 2, 1};
  b->transform().localPosition = {1, 0, 0};
  Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  Vec3 back = b->transform().InverseTransformPoint(p);
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);

  // Re-parenting keeps the world pose.
  b->transform().SetParent(nullptr, true);
  EXPECT_NEAR(b->transform().position().x, 10, 1e-4);
  EXPECT_NEAR(b->transform().position().y, 2, 1e-4);
  EXPECT_NEAR(b->transform().rotationZ(), 90, 1e-4);
  EXPECT_NEAR(b->transform().lossyScale().x, 2, 1e-4);
}

TEST(Scene, ReloadDestroysAllButKeptObjectsThenRunsTheBuilderAgain) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  int builds = 0;
  s.SetBuilder([&](Scene& sc) {
    ++builds;
    sc.CreateObject("level")->AddComponent<Probe>(&j, "level");
  });
  s.Load();
  GameObject* kept = s.CreateObject("kept");
  s.DontDestroyOnLoad(kept);
  Ref<GameObject> oldLevel = s.Find("level");
  loop.Step();
  s.RequestReload();
  EXPECT_TRUE(oldLevel);  // not before the end of the frame
  loop.Step();
  EXPECT_FALSE(oldLevel);
  EXPECT_EQ(builds, 2);
  EXPECT_NE(s.Find("level"), nullptr);
  EXPECT_EQ(s.Find("kept"), kept);
  EXPECT_EQ(s.loadCount(), 2);
}

TEST(Scene, PauseAndQuitReachActiveComponents) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  s.CreateObject("a")->AddComponent<Probe>(&j, "a");
  j.clear();
  s.BroadcastPause(true);
  s.BroadcastPause(false);
  s.BroadcastQuit();
  EXPECT_EQ(j, (std::vector<std::string>{"a:Pause", "a:Resume", "a:Quit"}));
}

// Routines belong to a component: deactivating its object or destroying it stops them.
class Waiter : public Component {
 public:
  int ticks = 0;
  Routine Loop() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
};

TEST(Scene, RoutinesStopWithTheirObject) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  Scene& s = loop.scene();
  GameObject* go = s.CreateObject("w");
  Waiter* w = go->AddComponent<Waiter>();
  w->StartRoutine(w->Loop());
  EXPECT_EQ(w->ticks, 1);  // runs at once up to its first wait
  // Started between frames counts as started in the coming frame, so it first resumes one frame later.
  loop.RunFrames(3);
  EXPECT_EQ(w->ticks, 3);
  go->SetActive(false);
  loop.RunFrames(3);
  EXPECT_EQ(w->ticks, 3);
  go->SetActive(true);
  w->StartRoutine(w->Loop());
  s.Destroy(go);
  loop.RunFrames(3);  // the routine's frame is gone with the component; nothing may touch it
  EXPECT_EQ(s.routines().Count(), 0u);
}

TEST(FrameLoop, RunUntilStopsWhenThePredicateHoldsOrTimesOut) {
  std::vector<std::string> j;  // outlives the scene: OnDestroy writes to it at teardown
  FrameLoop loop;
  EXPECT_TRUE(loop.RunUntil([&] { return loop.scene().time().frameCount >= 10; }, 5.0f));
  EXPECT_EQ(loop.scene().time().frameCount, 10);
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 1.0f));
  EXPECT_EQ(loop.scene().time().frameCount, 70);
  EXPECT_NEAR(loop.scene().time().unscaledTime, 70.0 / 60.0, 1e-4);
}

// A fixed-step frame waits for awaited work on another thread, so its completion runs in the very next
// frame however slow the worker is; work nobody awaits does not hold frames back.
TEST(FrameLoop, AStepWaitsForAwaitedWorkSoItsCompletionLandsInTheNextFrame) {
  FrameLoop loop;
  std::atomic<int> ranAtFrame{-1};
  MainThread::BeginAwaited();
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    MainThread::Post([&] { ranAtFrame = loop.scene().time().frameCount; });
    MainThread::EndAwaited();
  });
  loop.Step();
  worker.join();
  EXPECT_EQ(ranAtFrame.load(), 1) << "the completion runs in the first frame after the request";
  EXPECT_TRUE(MainThread::WaitForAwaited(0.0));

  std::atomic<bool> release{false};
  std::thread idle([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  loop.RunFrames(5);  // nothing awaited: the frames do not wait for the idle thread
  EXPECT_EQ(loop.scene().time().frameCount, 6);
  release = true;
  idle.join();
  MainThread::Clear();
}

}  // namespace
}  // namespace db

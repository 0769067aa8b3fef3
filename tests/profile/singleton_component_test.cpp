/*
 * Checks how a component type keeps one registered instance: an early read finds the one placed in
 * the scene, a read with none creates it, and a second copy destroys its own object and logs that.
 * The registration is static per type and the lookup uses a process-wide loaded scene, so both are
 * reset around the tests. A build scope holds back creation steps until it closes, which lets the
 * tests look at a component that is in the scene but not yet registered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/frame_loop.h"
#include "platform/core/log.h"
#include "profile/singleton_component.h"
#include "profile_fixture.h"

namespace db {
namespace {

// Derives from the singleton base with itself as the argument, which gives it a registration
// separate from other singleton types.
class TestManager : public SingletonComponent<TestManager> {
 public:
  // A value of 1 shows that the creation step ran exactly once, even where Instance was read
  // before it.
  int ownCreationWork = 0;
  void Awake() override {
    // The base step does the registration or the duplicate handling, so it goes before the type's
    // own work.
    SingletonComponent::Awake();
    ++ownCreationWork;
  }
};

// Runs `action` in its creation step, as another component of the scene reading Instance would.
class Caller : public Component {
 public:
  std::function<void()> action;
  explicit Caller(std::function<void()> a) : action(std::move(a)) {}
  void Awake() override { action(); }
};

class SingletonComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This clears the loaded scene, so the loop's scene has to be set after it.
    testing::ResetProcessState();
    TestManager::ResetForTests();
    SingletonComponentBase::SetLoadedScene(&loop_.scene());
  }
  void TearDown() override {
    // ResetProcessState knows nothing of this test's type; without this call the registration
    // would carry over into the next test.
    TestManager::ResetForTests();
    testing::ResetProcessState();
  }
  Scene& scene() { return loop_.scene(); }

  FrameLoop loop_;
};

TEST_F(SingletonComponentTest, InstanceReadBeforeTheComponentsOwnCreationStepIsTheScenesComponent) {
  TestManager* placed = nullptr;
  TestManager* seen = nullptr;
  {
    Scene::BuildScope scope(scene());
    // The reader is created first, so its step runs before the manager's when the scope closes,
    // and its call to Instance has to search the scene.
    scene().CreateObject("reader")->AddComponent<Caller>([&] { seen = &TestManager::Instance(); });
    placed = scene().CreateObject("manager")->AddComponent<TestManager>();
  }
  EXPECT_EQ(seen, placed);
  EXPECT_EQ(&TestManager::Instance(), placed);
  // The early lookup registered the manager, and its own creation step then ran once without
  // taking itself for a duplicate.
  EXPECT_EQ(placed->ownCreationWork, 1);
  EXPECT_TRUE(placed->IsAlive());
  EXPECT_TRUE(placed->IsRegisteredInstance());
  EXPECT_TRUE(placed->gameObject()->keepAcrossScenes());
  EXPECT_EQ(scene().objectCount(), 2u);  // nothing was created
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(SingletonComponentTest, InstanceInASceneWithoutOneCreatesAnObjectNamedAfterTheType) {
  // Asking whether an instance exists must not create one, or the read below would have nothing to
  // make.
  EXPECT_FALSE(TestManager::IsInstanceExisting());
  TestManager& made = TestManager::Instance();
  EXPECT_TRUE(TestManager::IsInstanceExisting());
  EXPECT_EQ(made.gameObject()->name(), "TestManager");
  EXPECT_EQ(made.gameObject()->components().size(), 1u);
  EXPECT_EQ(made.ownCreationWork, 1);
  EXPECT_TRUE(made.gameObject()->keepAcrossScenes());
  EXPECT_EQ(scene().FindAll<TestManager>().size(), 1u);
  EXPECT_EQ(&TestManager::Instance(), &made);
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(SingletonComponentTest, ComponentCreatedSecondLogsAndDestroysItsObjectInTheSameFrame) {
  TestManager* first = scene().CreateObject("first")->AddComponent<TestManager>();
  // There is no build scope here, so the creation step runs inside AddComponent and the object is
  // already gone on the next line; the Ref makes that visible.
  Ref<GameObject> secondObject = scene().CreateObject("second manager");
  secondObject->AddComponent<TestManager>();
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(Log::Lines(), std::vector<std::string>{"Duplicate Singleton: Destroy second manager"});
  EXPECT_EQ(&TestManager::Instance(), first);
  loop_.Step();
  EXPECT_EQ(scene().FindAll<TestManager>().size(), 1u);
}

TEST_F(SingletonComponentTest, IsInstanceExistingNeverLooksUp) {
  Ref<TestManager> waiting;
  {
    Scene::BuildScope scope(scene());
    waiting = scene().CreateObject("manager")->AddComponent<TestManager>();
    // The component is in the scene, so a search would have found it; false shows that just the
    // registration is consulted.
    EXPECT_FALSE(TestManager::IsInstanceExisting());  // creation step not run yet
  }
  EXPECT_TRUE(TestManager::IsInstanceExisting());

  scene().DestroyImmediate(waiting->gameObject());
  EXPECT_FALSE(TestManager::IsInstanceExisting());  // destroyed counts as absent
}

TEST_F(SingletonComponentTest, KeptInstanceOutlivesReloadsAndTheReloadedCopyDestroysItself) {
  Ref<TestManager> first;
  // No flag is set here: a TestManager is kept across scenes unless told otherwise. The builder
  // runs three times, once for the load and twice for the reloads, and the last two copies are
  // duplicates.
  scene().SetBuilder([&](Scene& s) {
    TestManager* m = s.CreateObject("AdManagerInScene")->AddComponent<TestManager>();
    if (!first) first = m;
  });
  scene().Load();
  Log::Clear();
  for (int reload = 0; reload < 2; ++reload) {
    scene().RequestReload();
    loop_.Step();
  }
  EXPECT_TRUE(first);
  EXPECT_EQ(&TestManager::Instance(), first.get());
  EXPECT_EQ(scene().FindAll<TestManager>().size(), 1u);
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"Duplicate Singleton: Destroy AdManagerInScene",
                                                    "Duplicate Singleton: Destroy AdManagerInScene"}));
}

TEST_F(SingletonComponentTest, InstanceNotKeptIsGoneAfterReloadAndTheNextLookupFindsTheNewOne) {
  std::vector<TestManager*> built;
  scene().SetBuilder([&](Scene& s) {
    TestManager* m = s.CreateObject("manager")->AddComponent<TestManager>();
    m->keepAcrossScenes = false;  // as set in the scene, before the creation step
    built.push_back(m);
  });
  scene().Load();  // the builder sets the flag before the creation step, as the scene does
  ASSERT_EQ(built.size(), 1u);
  EXPECT_FALSE(built[0]->gameObject()->keepAcrossScenes());
  scene().RequestReload();
  loop_.Step();
  // The component in built[0] went with the old scene, so from here on use built[1] alone.
  ASSERT_EQ(built.size(), 2u);
  EXPECT_TRUE(TestManager::IsInstanceExisting());  // the new scene's copy registered itself
  EXPECT_EQ(&TestManager::Instance(), built[1]);
  // An empty log shows that the old instance no longer counted when the new copy registered, so
  // the copy was not treated as a duplicate.
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(SingletonComponentTest, InstanceFoundOnDemandIsKeptWhenItsFlagSaysSo) {
  TestManager* placed = nullptr;
  {
    Scene::BuildScope scope(scene());
    placed = scene().CreateObject("manager")->AddComponent<TestManager>();
    EXPECT_EQ(&TestManager::Instance(), placed);  // found before its creation step
    // The lookup itself marks the object as kept; it does not wait for the creation step, which
    // runs when the scope closes.
    EXPECT_TRUE(placed->gameObject()->keepAcrossScenes());
  }
  EXPECT_TRUE(placed->IsRegisteredInstance());
}

TEST_F(SingletonComponentTest, InstanceWithoutALoadedSceneIsAClearError) {
  SingletonComponentBase::SetLoadedScene(nullptr);
  EXPECT_THROW(TestManager::Instance(), std::logic_error);
  // This overload is given the scene to use, so it works with no loaded scene set.
  TestManager& made = TestManager::Instance(scene());
  // Cleared again so that the last read cannot succeed through a scene lookup.
  SingletonComponentBase::SetLoadedScene(nullptr);
  EXPECT_EQ(&TestManager::Instance(), &made);  // registered: no scene needed
}

}  // namespace
}  // namespace db

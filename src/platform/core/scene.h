// Scene objects, components and transforms: the model every part of the game is built from.
//
// A GameObject has a name, a transform (local position, z-rotation in degrees, scale; parent and ordered
// children), an active flag and components. Components get Awake when created on an active object (or
// when the object is first activated), Start before their first Update, Update, LateUpdate, OnDestroy and
// the app's pause and quit notifications. Objects that may be destroyed are referred to through Ref<T>,
// which reads as absent once its object is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/time.h"
#include "platform/core/types.h"

namespace db {

class Scene;
class GameObject;
class Component;
class RoutineScheduler;
class TweenManager;
class Routine;

// Anything a checked handle can point at. The alive token is shared with handles; the guard is a
// weak reference for tweens and callbacks that expires when the object is destroyed.
class Object {
 public:
  Object() : alive_(std::make_shared<bool>(true)), guard_(std::make_shared<int>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { MarkDead(); }

  bool IsAlive() const { return *alive_; }
  const std::shared_ptr<bool>& AliveToken() const { return alive_; }
  std::weak_ptr<const void> Guard() const { return guard_; }

 protected:
  void MarkDead() {
    *alive_ = false;
    guard_.reset();
  }

 private:
  friend class Scene;
  std::shared_ptr<bool> alive_;
  std::shared_ptr<const void> guard_;
};

// A checked handle: reads as null once the object it points at is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) token_ = static_cast<const Object*>(p)->AliveToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()) {
    if (ptr_) token_ = static_cast<const Object*>(ptr_)->AliveToken();
  }

  T* get() const { return (ptr_ && token_ && *token_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { ptr_ = nullptr; token_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> token_;
};

// Position, z-rotation and scale relative to the parent, plus the tree links. World values are
// derived through the parents on every read, so they are never stale.
class Transform {
 public:
  Vec3 localPosition;
  Vec3 localEulerAngles;  // degrees; only z turns the picture plane, x and y are kept as given
  Vec3 localScale{1.0f, 1.0f, 1.0f};

  GameObject* gameObject() const { return owner_; }
  GameObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  // The first direct child with this name, active or not; "a/b" walks down by names.
  GameObject* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  const std::vector<GameObject*>& children() const { return children_; }

  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotationZ() const;  // world z-rotation in degrees
  void SetRotationZ(float worldDegrees);
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 localDir) const;  // rotation only

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
};

class GameObject final : public Object {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // True from Destroy until the end of the frame, when the object goes away.
  bool IsDestroying() const { return destroying_; }
  bool keepAcrossScenes() const { return keepAcrossScenes_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  // The first component of type T that exists (not destroyed), in the order they were added.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  GameObject(Scene* scene, std::string name);
  void AttachComponent(std::unique_ptr<Component> c);

  Scene* scene_;
  std::string name_;
  Transform transform_;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool keepAcrossScenes_ = false;
  std::size_t objectIndex_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  Scene& scene() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool IsAwake() const { return awoken_; }
  bool HasStarted() const { return started_; }

  template <class T>
  T* GetComponent() const { return gameObject_->GetComponent<T>(); }

  // Delayed routines owned by this component; they stop when it is destroyed or its object deactivated.
  std::uint64_t StartRoutine(Routine routine);
  void StopRoutine(std::uint64_t id);
  void StopAllRoutines();
  // Timers owned by this component; cancelled when it is destroyed.
  std::uint64_t Invoke(std::function<void()> fn, float delaySeconds);
  std::uint64_t InvokeRepeating(std::function<void()> fn, float firstDelay, float period);
  void CancelInvoke(std::uint64_t id);
  void CancelAllInvokes();

  // Notifications. Awake: created on an active object (or the object was first activated).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroying_ = false;
  std::size_t sceneIndex_ = 0;
};

// A named factory that builds an object tree: the scene's templates and "set in the scene" references.
struct Prefab {
  std::string name;
  std::function<GameObject*(Scene&, GameObject* parent)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // A new empty object, as a child of `parent` when given (in the parent's local space at the origin).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds the template; Awake of the new components runs when the whole tree is built.
  GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  GameObject* Instantiate(std::string_view prefabName, GameObject* parent = nullptr);

  void RegisterPrefab(Prefab prefab);
  const Prefab* FindPrefab(std::string_view name) const;

  // Destroy at the end of the frame; DestroyImmediate now. Children go with their parent.
  void Destroy(GameObject* obj);
  void DestroyImmediate(GameObject* obj);
  void Destroy(Component* c);
  void DestroyImmediate(Component* c);

  void DontDestroyOnLoad(GameObject* obj);

  // The scene builder: run at load and again at every reload.
  void SetBuilder(std::function<void(Scene&)> builder) { builder_ = std::move(builder); }
  void Load();
  // Reloads at the end of the current frame: everything not kept is destroyed, then the builder runs.
  void RequestReload() { reloadRequested_ = true; }
  void ReloadNow();
  int loadCount() const { return loadCount_; }

  // The first component of type T on an object that is active in the hierarchy (or any, when asked).
  // What a search found is kept until the scene's structure changes (see structureVersion), so asking
  // every frame costs a look-up, not a walk over every component.
  template <class T>
  T* FindFirst(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const;
  // Changes with what searches see: an object created, destroyed, switched on or off or moved to another
  // parent, its children reordered, a component added, destroyed, enabled or disabled. Anything worked
  // out from those alone (which components exist and are active, in what order) holds while it stays
  // the same. No two scenes of the process ever share a value, so a later scene made at the same address
  // is not taken for the one a cache saw.
  std::uint64_t structureVersion() const { return structureVersion_; }
  // The first root object with this name ("a/b/c" walks down by names).
  GameObject* Find(std::string_view path) const;
  const std::vector<GameObject*>& roots() const { return roots_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }

  // Frame phases, called by the frame loop in this order.
  void RunUpdate();
  void RunRoutines();
  void RunTweens();
  void RunLateUpdate();
  void EndFrame();

  void BroadcastPause(bool paused);
  void BroadcastQuit();

  // Defers Awake/OnEnable while a tree is being built (templates, the scene builder).
  class BuildScope {
   public:
    explicit BuildScope(Scene& s) : s_(s) { ++s_.buildDepth_; }
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Scene& s_;
  };

  std::size_t objectCount() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void Register(Component* c);
  void Activate(Component* c);          // Awake + OnEnable if due
  void ActivateTree(GameObject* obj);   // after the object became active in hierarchy
  void DeactivateTree(GameObject* obj);
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void FlushDeferred();
  void CompactComponents();
  // Calls `visit(component, listed)` on components_[0, n) in order, as a walk over every slot would, but
  // while the structure stays as it was it steps only through the components that were active and
  // enabled when it last changed (`listed`: known to be there, active and enabled still): no other can
  // become so until it changes again. Once a visit changes it, the walk goes on over every slot from the
  // next one, each with `listed` false (it may be null, or inactive, or disabled).
  template <class Fn>
  void ForEachRunnable(std::size_t n, Fn&& visit);
  template <class Fn>
  static void ForEachInTree(GameObject* root, Fn&& fn);
  void Touch();
  // The components of type T that FindAll sees, worked out again once the structure changed.
  template <class T>
  const std::vector<void*>& Found(bool includeInactive) const;
  template <class T>
  struct FoundTag {
    static inline const char tags[2] = {};  // one address per type and includeInactive
  };
  struct FoundList {
    std::uint64_t version = 0;
    std::vector<void*> found;
  };

  Time time_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // creation order; nulls are compacted at the end of a frame
  bool compactionDue_ = false;          // a component or object went since the last compaction
  // The components that were active and enabled at structure version runnableVersion_, in creation order.
  std::vector<Component*> runnable_;
  std::uint64_t runnableVersion_ = 0;
  bool runnableStarted_ = false;  // every component listed has had its Start
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<Component*> deferred_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;  // freed at the end of the frame
  std::vector<std::unique_ptr<GameObject>> objectGraveyard_;  // awaiting Awake until the build scope closes
  std::unordered_map<std::string, Prefab> prefabs_;
  std::function<void(Scene&)> builder_;
  int buildDepth_ = 0;
  int iterating_ = 0;
  bool reloadRequested_ = false;
  int loadCount_ = 0;
  std::uint64_t structureVersion_ = 0;
  mutable std::unordered_map<const void*, FoundList> found_;
};

// ---- templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c && !c->destroying_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (GameObject* child : transform_.children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::function<void(const GameObject*)> walk = [&](const GameObject* o) {
    if (!includeInactive && !o->activeInHierarchy()) return;
    for (const auto& c : o->components_)
      if (c && !c->destroying_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (GameObject* child : o->transform_.children_) walk(child);
  };
  walk(this);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->transform_.parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
const std::vector<void*>& Scene::Found(bool includeInactive) const {
  FoundList& list = found_[&FoundTag<T>::tags[includeInactive ? 1 : 0]];
  if (list.version != structureVersion_) {
    list.version = structureVersion_;
    list.found.clear();
    for (Component* c : components_) {
      if (!c || c->destroying_ || c->gameObject_->destroying_) continue;
      if (!includeInactive && !c->gameObject_->activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) list.found.push_back(t);
    }
  }
  return list.found;
}

template <class T>
T* Scene::FindFirst(bool includeInactive) const {
  const std::vector<void*>& found = Found<T>(includeInactive);
  return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
  const std::vector<void*>& found = Found<T>(includeInactive);
  std::vector<T*> out;
  out.reserve(found.size());
  for (void* p : found) out.push_back(static_cast<T*>(p));
  return out;
}

}  // namespace db

/*
 * Takes a tree of objects and their components through building, switching on and off, per-frame
 * calls, destruction and reload. Components sit in one list in creation order; their awoken_ and
 * enabledCalled_ flags make Awake come once and OnEnable alternate with OnDisable. Changes to the
 * tree, or to what is active in it, call Touch, which outdates the cached list that RunUpdate and
 * RunLateUpdate walk. Destroyed components and objects leave null slots and move to graveyards, so
 * raw pointers to them stay readable until CompactComponents closes the gaps and frees the memory.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/device.h"
#include "platform/core/matrix2d.h"
#include "platform/core/log.h"
#include "platform/core/routines.h"
#include "platform/core/tween.h"

namespace db {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Structure versions are drawn from one count for every scene (see Scene::structureVersion).
std::atomic<std::uint64_t> g_structureChanges{0};

// World z is the sum of the local z offsets; the plane's own map is the shared 2-D matrix.
float WorldZ(const Transform& t) {
  // Offsets add up unscaled: a child at z 2 under a root at z 3 lies at 5, whatever the root's z
  // scale is.
  float z = t.localPosition.z;
  for (const GameObject* p = t.parent(); p; p = p->transform().parent()) z += p->transform().localPosition.z;
  return z;
}

float ParentRotation(const Transform& t) {
  // The sum is not wrapped to one turn: parents at 200 and 250 degrees give 450.
  float r = 0;
  for (const GameObject* p = t.parent(); p; p = p->transform().parent()) r += p->transform().localEulerAngles.z;
  return r;
}

Vec3 ParentScale(const Transform& t) {
  // Starts at 1 on every axis, so a root gets a neutral scale and callers need no special case for
  // it.
  Vec3 s{1, 1, 1};
  for (const GameObject* p = t.parent(); p; p = p->transform().parent()) {
    s.x *= p->transform().localScale.x;
    s.y *= p->transform().localScale.y;
    s.z *= p->transform().localScale.z;
  }
  return s;
}

// Walks down one name at a time: "a/b" takes "a" from the given list, then looks for "b" among its
// children. With duplicate names the first match is final; if it has no "b", a later "a" is not
// tried. Objects already marked for destruction are passed over. An empty path gives null, and
// "a/" gives "a", because nothing is left after the slash.
GameObject* FindChildByName(const std::vector<GameObject*>& list, std::string_view path) {
  const std::vector<GameObject*>* level = &list;
  GameObject* found = nullptr;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    found = nullptr;
    for (GameObject* g : *level) {
      if (g && !g->IsDestroying() && g->name() == part) {
        found = g;
        break;
      }
    }
    if (!found) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    level = &found->transform().children();
  }
  return found;
}

}  // namespace

// ---- Transform ----

GameObject* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

GameObject* Transform::Find(std::string_view path) const { return FindChildByName(children_, path); }

int Transform::GetSiblingIndex() const {
  // An object without a parent is ordered among the scene's roots, so the index means the same at
  // both levels.
  const auto& list = parent_ ? parent_->transform_.children_ : owner_->scene().roots();
  auto it = std::find(list.begin(), list.end(), owner_);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->transform_.children_ : owner_->scene_->roots_;
  auto it = std::find(list.begin(), list.end(), owner_);
  if (it == list.end()) return;
  list.erase(it);
  // The object is already out of the list here, so the index counts the others only and the list
  // size is the last valid place. Moving A to 2 in A, B, C leaves B, C, and inserting at 2 gives
  // B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, owner_);
  owner_->scene_->Touch();
}

// The huge index relies on the clamp in SetSiblingIndex to become the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Climbs from the new parent to its root; meeting the owner on the way, or as the new parent
  // itself, leaves everything unchanged.
  for (GameObject* p = newParent; p; p = p->transform_.parent_)
    if (p == owner_) return;  // would make a cycle
  // World values are worked out through the parent links, so they must be read before those links
  // change.
  Vec3 worldPos = position();
  float worldRot = rotationZ();
  Vec3 worldScale = lossyScale();
  bool wasActive = owner_->activeInHierarchy();

  Scene& scene = *owner_->scene_;
  auto& oldList = parent_ ? parent_->transform_.children_ : scene.roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), owner_), oldList.end());
  parent_ = newParent;
  auto& newList = parent_ ? parent_->transform_.children_ : scene.roots_;
  newList.push_back(owner_);
  scene.Touch();

  // The setters solve for local values against the new parent, so they have to run after
  // relinking. Without this step the local values stay and the object may jump in the world.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotationZ(worldRot);
    Vec3 ps = ParentScale(*this);
    // With a world scale of 3 under parents that multiply to 2, the local scale becomes 1.5. A
    // parent scale of 0 cannot be divided out, so that axis gets 0.
    localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                  ps.z != 0 ? worldScale.z / ps.z : 0};
  }
  bool nowActive = owner_->activeInHierarchy();
  // Callbacks run only if the move changed the effective state, and only once the new links and
  // local values are in place.
  if (nowActive && !wasActive) scene.ActivateTree(owner_);
  if (!nowActive && wasActive) scene.DeactivateTree(owner_);
}

Vec3 Transform::position() const { return Vec3(Matrix2D::LocalToWorld(*this).Apply(Vec2{0, 0}), WorldZ(*this)); }

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  // A local position is expressed in the parent's space, so it is the parent's map that is
  // inverted, not the object's own. For z, a target of 7 under a parent at 5 stores 2.
  localPosition = Vec3(Matrix2D::LocalToWorld(parent_->transform_).ApplyInverse(world.xy()),
                       world.z - WorldZ(parent_->transform_));
}

float Transform::rotationZ() const { return ParentRotation(*this) + localEulerAngles.z; }

// Inverse of rotationZ: a target of 90 degrees under parents that sum to 30 stores 60.
void Transform::SetRotationZ(float worldDegrees) { localEulerAngles.z = worldDegrees - ParentRotation(*this); }

Vec3 Transform::lossyScale() const {
  Vec3 s = ParentScale(*this);
  return {s.x * localScale.x, s.y * localScale.y, s.z * localScale.z};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return Vec3(Matrix2D::LocalToWorld(*this).Apply(local.xy()), local.z + WorldZ(*this));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(Matrix2D::LocalToWorld(*this).ApplyInverse(world.xy()), world.z - WorldZ(*this));
}

// Turns the vector in the plane and leaves z alone; at 90 degrees (1, 0) becomes (0, 1).
Vec3 Transform::TransformDirection(Vec3 localDir) const {
  float r = rotationZ() * kDegToRad;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs * localDir.x - sn * localDir.y, sn * localDir.x + cs * localDir.y, localDir.z};
}

// ---- GameObject ----

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {
  transform_.owner_ = this;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->transform_.parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  // The effective state is compared before and after, not the flag alone: flipping the flag under
  // an inactive parent changes nothing in the hierarchy, so no callbacks run.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  scene_->Touch();
  bool now = activeInHierarchy();
  if (now && !was) scene_->ActivateTree(this);
  if (!now && was) scene_->DeactivateTree(this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // Ownership and scene registration come before activation, so that Awake can already find the
  // component through its object and the scene.
  components_.push_back(std::move(c));
  scene_->Register(raw);
  if (activeInHierarchy()) {
    if (scene_->buildDepth_ > 0)
      scene_->deferred_.push_back(raw);
    else
      scene_->Activate(raw);
  }
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
const Time& Component::time() const { return gameObject_->scene().time(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Before Awake only the flag is stored, and Activate delivers OnEnable later if it is due.
// Afterwards enabledCalled_ decides: enabling under an inactive object sends nothing until that
// object becomes active.
void Component::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (gameObject_) gameObject_->scene().Touch();
  if (!awoken_ || destroying_) return;
  if (e && gameObject_->activeInHierarchy() && !enabledCalled_) {
    // Set before the call, so that a nested SetEnabled or activation does not deliver OnEnable
    // twice.
    enabledCalled_ = true;
    OnEnable();
  } else if (!e && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

// The component is handed over as owner; DeactivateTree and DestroyComponentNow later stop its
// routines by that same pointer.
std::uint64_t Component::StartRoutine(Routine routine) {
  return scene().routines().Start(this, std::move(routine));
}
void Component::StopRoutine(std::uint64_t id) { scene().routines().Stop(id); }
void Component::StopAllRoutines() { scene().routines().StopAll(this); }
// Unlike routines, timers are not cancelled by DeactivateTree, only on request or when the
// component is destroyed.
std::uint64_t Component::Invoke(std::function<void()> fn, float delaySeconds) {
  return scene().routines().Invoke(this, std::move(fn), delaySeconds);
}
std::uint64_t Component::InvokeRepeating(std::function<void()> fn, float firstDelay, float period) {
  return scene().routines().InvokeRepeating(this, std::move(fn), firstDelay, period);
}
void Component::CancelInvoke(std::uint64_t id) { scene().routines().CancelInvoke(id); }
void Component::CancelAllInvokes() { scene().routines().CancelInvokes(this); }

// ---- Scene ----

Scene::Scene() : routines_(std::make_unique<RoutineScheduler>()), tweens_(std::make_unique<TweenManager>()) {
  Touch();
  // Shakes draw from the game's one seeded source, so a run replays exactly; failures of routines and
  // tweens go to the engine log like every other diagnostic.
  tweens_->SetRandomSource([] { return Random::Value(); });
  tweens_->SetErrorSink([](const std::string& m) { Log::Error(m); });
  routines_->SetErrorSink([](const std::string& m) { Log::Error(m); });
}

Scene::~Scene() {
  // Tear down the objects first: their OnDestroy may still stop routines or kill tweens.
  while (!roots_.empty()) DestroyNow(roots_.back());
  componentGraveyard_.clear();
  objectGraveyard_.clear();
  routines_.reset();
  tweens_.reset();
}

// The first value handed out is 1, so the 0 in a fresh cache matches no scene and forces the first
// build.
void Scene::Touch() { structureVersion_ = ++g_structureChanges; }

Scene::BuildScope::~BuildScope() {
  // Only the outermost scope flushes; an Instantiate inside the scene builder therefore leaves its
  // components waiting until the whole scene is built.
  if (--s_.buildDepth_ == 0) s_.FlushDeferred();
}

void Scene::FlushDeferred() {
  // Awake may build more objects; those join the queue and are handled in order.
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    Component* c = deferred_[i];
    // A queued component may have been destroyed or switched off since. A switched-off one is
    // dropped here and gets its Awake from ActivateTree when its object comes on.
    if (c && c->gameObject_ && !c->destroying_ && c->gameObject_->activeInHierarchy()) Activate(c);
  }
  deferred_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, std::move(name))));
  GameObject* obj = objects_.back().get();
  // The index lets DestroyNow find the owning slot without a search; CompactComponents rewrites it
  // when slots move.
  obj->objectIndex_ = objects_.size() - 1;
  Touch();
  if (parent) {
    obj->transform_.parent_ = parent;
    parent->transform_.children_.push_back(obj);
  } else {
    roots_.push_back(obj);
  }
  return obj;
}

GameObject* Scene::Instantiate(const Prefab& prefab, GameObject* parent) {
  if (!prefab) return nullptr;
  // The scope closes after the tree is built but before the caller gets the pointer, so Awake has
  // had its turn by then unless an outer scope is still open.
  BuildScope scope(*this);
  return prefab.build(*this, parent);
}

GameObject* Scene::Instantiate(std::string_view prefabName, GameObject* parent) {
  const Prefab* p = FindPrefab(prefabName);
  return p ? Instantiate(*p, parent) : nullptr;
}

void Scene::RegisterPrefab(Prefab prefab) {
  // The name is copied before the prefab is moved from. Registering the same name again replaces
  // the earlier template.
  std::string key = prefab.name;
  prefabs_[key] = std::move(prefab);
}

const Prefab* Scene::FindPrefab(std::string_view name) const {
  auto it = prefabs_.find(std::string(name));
  return it == prefabs_.end() ? nullptr : &it->second;
}

void Scene::Register(Component* c) {
  // New components go at the end, so any created during a walk have an index at or above its n and
  // are left out of it.
  c->sceneIndex_ = components_.size();
  components_.push_back(c);
  Touch();
}

void Scene::Activate(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component or switched its object off; OnEnable must not follow
    // then.
    if (c->destroying_ || !c->gameObject_->activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

template <class Fn>
void Scene::ForEachInTree(GameObject* root, Fn&& fn) {
  fn(root);
  // Copy: a callback may re-parent or create children.
  std::vector<GameObject*> kids = root->transform_.children_;
  for (GameObject* k : kids) ForEachInTree(k, fn);
}

void Scene::ActivateTree(GameObject* obj) {
  // Components are collected before any callback runs, because callbacks may change the tree. The
  // state is checked again per component in the second loop, which also drops those below an
  // inactive child.
  std::vector<Component*> list;
  ForEachInTree(obj, [&](GameObject* o) {
    if (!o->activeSelf_) return;
    for (auto& c : o->components_) list.push_back(c.get());
  });
  for (Component* c : list) {
    if (c->destroying_ || !c->gameObject_->activeInHierarchy()) continue;
    // Only components still owed their Awake wait for the build scope; those awake already get
    // OnEnable at once.
    if (buildDepth_ > 0 && !c->awoken_)
      deferred_.push_back(c);
    else
      Activate(c);
  }
}

void Scene::DeactivateTree(GameObject* obj) {
  std::vector<Component*> list;
  ForEachInTree(obj, [&](GameObject* o) {
    for (auto& c : o->components_) list.push_back(c.get());
  });
  for (Component* c : list) {
    // Components that were disabled, or under an already inactive child, have the flag clear and
    // get no second OnDisable.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    // Routines do not survive their object being switched off.
    routines_->StopAll(c);
  }
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroying_) return;
  // Only this object is marked, not its children. Find and the cached searches skip it from now
  // on, while its components keep running until EndFrame.
  obj->destroying_ = true;
  Touch();
  pendingDestroy_.push_back(obj);
}

void Scene::DestroyImmediate(GameObject* obj) {
  // Tests for being alive rather than for destroying_, so an object already queued by Destroy can
  // still go at once; its queued handle then reads as null.
  if (!obj || !obj->IsAlive()) return;
  DestroyNow(obj);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  // destroying_ must stay clear here, since DestroyComponentNow returns early when it is set.
  // Queuing twice does no harm: the second handle reads as null after the first is handled.
  pendingComponentDestroy_.push_back(c);
}

void Scene::DestroyImmediate(Component* c) {
  if (!c || !c->IsAlive()) return;
  DestroyComponentNow(c);
}

void Scene::DestroyComponentNow(Component* c) {
  if (c->destroying_) return;
  // Set before the callbacks, so a nested request to destroy the same component returns at once.
  c->destroying_ = true;
  Touch();
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  // A component that was never awake gets no OnDestroy. Handles still read as valid during both
  // callbacks, as MarkDead comes later.
  if (c->awoken_) c->OnDestroy();
  routines_->StopAll(c);
  routines_->CancelInvokes(c);
  tweens_->KillAll(c, false);
  // The slot is nulled, not erased, so the indexes used by a walk in progress keep their meaning.
  if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c) components_[c->sceneIndex_] = nullptr;
  compactionDue_ = true;
  c->MarkDead();
  GameObject* owner = c->gameObject_;
  auto& list = owner->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      // The memory stays until the end of the frame: the caller may be a method of this very component.
      componentGraveyard_.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

void Scene::DestroyNow(GameObject* obj) {
  obj->destroying_ = true;
  Touch();
  // Children first, so that a parent's OnDestroy still sees nothing half-gone above it.
  while (!obj->transform_.children_.empty()) DestroyNow(obj->transform_.children_.back());
  while (!obj->components_.empty()) DestroyComponentNow(obj->components_.back().get());
  auto& list = obj->transform_.parent_ ? obj->transform_.parent_->transform_.children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), obj), list.end());
  tweens_->KillAll(obj, false);
  tweens_->KillAll(&obj->transform_, false);
  obj->MarkDead();
  if (obj->objectIndex_ < objects_.size() && objects_[obj->objectIndex_].get() == obj)
    objectGraveyard_.push_back(std::move(objects_[obj->objectIndex_]));
  compactionDue_ = true;
}

void Scene::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // ReloadNow reads the keep flag on roots only, so a kept object has to become a root first.
  if (obj->transform_.parent_) obj->transform_.SetParent(nullptr, true);
  obj->keepAcrossScenes_ = true;
}

void Scene::Load() {
  ++loadCount_;
  if (!builder_) return;
  BuildScope scope(*this);
  builder_(*this);
}

void Scene::ReloadNow() {
  // Cleared first, so a reload requested by a callback or the builder during this one is carried
  // out at a later EndFrame.
  reloadRequested_ = false;
  // DestroyNow edits roots_, so the roots to remove are copied out first. One root's OnDestroy may
  // destroy another, hence the check for being alive before each.
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (!r->keepAcrossScenes_) doomed.push_back(r);
  for (GameObject* r : doomed)
    if (r->IsAlive()) DestroyNow(r);
  pendingDestroy_.clear();
  CompactComponents();
  Load();
}

template <class Fn>
void Scene::ForEachRunnable(std::size_t n, Fn&& visit) {
  // The list is rebuilt only when the version has moved on, so in a steady scene a frame skips
  // inactive components without testing them.
  if (runnableVersion_ != structureVersion_) {
    runnable_.clear();
    for (Component* c : components_)
      if (c && c->isActiveAndEnabled()) runnable_.push_back(c);
    runnableVersion_ = structureVersion_;
    runnableStarted_ = false;
  }
  const std::uint64_t version = structureVersion_;
  for (std::size_t k = 0; k < runnable_.size(); ++k) {
    // While the version holds, every component listed is there, active and enabled, at the index
    // compaction gave it.
    Component* c = runnable_[k];
    const std::size_t i = c->sceneIndex_;
    if (i >= n) return;
    visit(c, true);
    if (structureVersion_ != version) {
      // The cached list can no longer be relied on. If the visit to slot 2 changed the structure,
      // slots 3 to n - 1 are visited one by one; compaction is held off by iterating_, so these
      // indexes still fit.
      for (std::size_t j = i + 1; j < n; ++j) visit(components_[j], false);
      return;
    }
  }
}

void Scene::RunUpdate() {
  // While this is above zero CompactComponents does nothing, so slots stay put and destroyed
  // components stay in memory during the walk.
  ++iterating_;
  // Both walks share this count, so a component created in a Start or Update waits until the next
  // frame for its own.
  const std::size_t n = components_.size();
  // Once every component listed has started, a Start walk finds nothing to do until the structure
  // changes (a component becomes active or enabled only through a change of it).
  if (runnableVersion_ != structureVersion_ || !runnableStarted_) {
    bool started = true;
    ForEachRunnable(n, [&started](Component* c, bool listed) {
      if (c && !c->started_ && c->awoken_ && (listed || c->isActiveAndEnabled())) {
        // Set before the call, so Start is not delivered again if it leads back here.
        c->started_ = true;
        c->Start();
      }
      if (c && !c->started_) started = false;
    });
    // Only a walk that kept to the list, all of it below n, has seen every component listed.
    runnableStarted_ = started && runnableVersion_ == structureVersion_ &&
                       (runnable_.empty() || runnable_.back()->sceneIndex_ < n);
  }
  ForEachRunnable(n, [](Component* c, bool listed) {
    if (c && c->started_ && (listed || c->isActiveAndEnabled())) c->Update();
  });
  --iterating_;
}

void Scene::RunRoutines() { routines_->Tick(time_.deltaTime, time_.unscaledDeltaTime); }

void Scene::RunTweens() { tweens_->Tick(time_.deltaTime, time_.unscaledDeltaTime); }

void Scene::RunLateUpdate() {
  ++iterating_;
  ForEachRunnable(components_.size(), [](Component* c, bool listed) {
    // A component created during Update is within the count here, but has not started yet and is
    // skipped.
    if (c && c->started_ && (listed || c->isActiveAndEnabled())) c->LateUpdate();
  });
  --iterating_;
}

void Scene::EndFrame() {
  // Destroying can queue more destroys (OnDestroy of one object destroying another).
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    // The queue is taken over whole, so destroys requested by callbacks land in the emptied member
    // and are picked up by the next round.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& rc : comps)
      if (Component* c = rc.get()) DestroyComponentNow(c);
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ro : objs)
      if (GameObject* o = ro.get()) DestroyNow(o);
  }
  CompactComponents();
  // Comes last, when the queues are empty and the slots compacted, so the builder starts from a
  // settled scene.
  if (reloadRequested_) ReloadNow();
}

void Scene::CompactComponents() {
  if (iterating_ > 0 || !compactionDue_) return;
  compactionDue_ = false;
  // w is the next free slot and r the one being read: A, null, B becomes A, B, with B's index
  // going from 2 to 1. Order is kept, and the version need not change because the runnable list
  // holds pointers, not indexes.
  std::size_t w = 0;
  for (std::size_t r = 0; r < components_.size(); ++r) {
    if (Component* c = components_[r]) {
      c->sceneIndex_ = w;
      components_[w++] = c;
    }
  }
  components_.resize(w);
  w = 0;
  for (std::size_t r = 0; r < objects_.size(); ++r) {
    if (objects_[r]) {
      objects_[r]->objectIndex_ = w;
      if (w != r) objects_[w] = std::move(objects_[r]);
      ++w;
    }
  }
  objects_.resize(w);
  componentGraveyard_.clear();
  objectGraveyard_.clear();
}

void Scene::BroadcastPause(bool paused) {
  // Copied as checked handles, since a callback may create or destroy components; destroyed ones
  // and null slots are then skipped.
  std::vector<Ref<Component>> list(components_.begin(), components_.end());
  for (auto& rc : list)
    if (Component* c = rc.get(); c && c->awoken_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Scene::BroadcastQuit() {
  std::vector<Ref<Component>> list(components_.begin(), components_.end());
  // Quit also reaches disabled components and those on inactive objects, as long as they have had
  // their Awake.
  for (auto& rc : list)
    if (Component* c = rc.get(); c && c->awoken_) c->OnApplicationQuit();
}

GameObject* Scene::Find(std::string_view path) const { return FindChildByName(roots_, path); }

std::size_t Scene::objectCount() const {
  // Slots emptied by DestroyNow remain until compaction, so the size of the list could be too
  // high.
  std::size_t n = 0;
  for (auto& o : objects_)
    if (o) ++n;
  return n;
}

}  // namespace db

// Base for scene components the game wants exactly once and reachable from anywhere (the ad manager, the
// remote configuration controller): Instance finds the scene's component or creates one, a second copy
// destroys its own object when it is created, and the instance can be kept across scene reloads.
//
//   class AdManager : public SingletonComponent<AdManager> {
//     void Awake() override { SingletonComponent::Awake(); /* own creation work */ }
//   };
#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/core/scene.h"

namespace db {

// What every SingletonComponent<T> shares: the flag and the scene that Instance searches and creates in.
class SingletonComponentBase : public Component {
 public:
  // Keep the instance's object alive when the scene is reloaded; may be changed in the scene.
  bool keepAcrossScenes = true;

  // The scene Instance() works on: the app sets its one scene at start-up (it stays the same object
  // across reloads). nullptr until then.
  static void SetLoadedScene(Scene* scene) { loadedScene_ = scene; }
  static Scene* LoadedScene() { return loadedScene_; }

  // "AdManager" for db::AdManager: the unqualified type name, used to name created objects.
  static std::string TypeName(const std::type_info& type);

 protected:
  // Logs the duplicate line and destroys this component's object at once.
  void DestroyDuplicate();

 private:
  static inline Scene* loadedScene_ = nullptr;
};

template <class T>
class SingletonComponent : public SingletonComponentBase {
 public:
  // The registered instance: looked up in the loaded scene, or created there, when there is none.
  static T& Instance() {
    if (instance_) return *instance_.get();
    Scene* scene = LoadedScene();
    if (!scene) {
      throw std::logic_error("SingletonComponent: no loaded scene to find or create " + TypeName(typeid(T)) + " in");
    }
    return Instance(*scene);
  }

  static T& Instance(Scene& scene) {
    if (instance_) return *instance_.get();
    instance_ = scene.FindFirst<T>();
    if (!instance_) {
      GameObject* object = scene.CreateObject(TypeName(typeid(T)));
      T* created = object->AddComponent<T>();
      instance_ = created;
    }
    if (instance_->keepAcrossScenes) scene.DontDestroyOnLoad(instance_->gameObject());
    return *instance_.get();
  }

  // Whether an instance is registered and alive; never looks one up.
  static bool IsInstanceExisting() { return static_cast<bool>(instance_); }

  // The creation step. A derived type that adds its own creation work calls this first.
  void Awake() override {
    if (instance_) {
      if (instance_.get() != this) DestroyDuplicate();
      return;
    }
    instance_ = static_cast<T*>(this);
    if (keepAcrossScenes) scene().DontDestroyOnLoad(gameObject());
  }

  // True when this component is the registered instance (false for a duplicate that destroyed itself).
  bool IsRegisteredInstance() const { return instance_.get() == this; }

  // Forgets the registered instance (tests only).
  static void ResetForTests() { instance_.reset(); }

 private:
  static inline Ref<T> instance_;
};

}  // namespace db

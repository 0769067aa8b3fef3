// The analytics layer: event records turned into analytics events, the readiness of the service and its
// one-shot ready notification. `Tracker` is the static facade game code calls; `TrackerController` is
// the scene component behind it, kept across scene loads.
//
// The controller asks the analytics client to check its dependencies when its scene starts; the answer
// arrives on the main thread in a later frame, and only then is the layer ready. It also flushes the
// client's log when the app is paused or quits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene.h"

namespace db {

// One property of an event record: its name and its value as text (absent when the record has none).
struct EventProperty {
  std::string name;
  std::optional<std::string> text;
};

// A record the layer can send: its properties in declaration order. The first one's text names the
// event (or the user property), the others become string parameters.
class EventRecord {
 public:
  virtual ~EventRecord() = default;
  virtual std::vector<EventProperty> Properties() const = 0;
};

class TrackerController : public Component {
 public:
  static inline Ref<TrackerController> _instance;

  std::vector<EventProperty> propertyInfo;
  std::vector<std::string> parameterName;
  std::vector<std::string> parameterValue;
  std::string stringCache;
  bool trackerIsReady = false;
  std::string _null = "NONE";

  // The registered controller, else the first one in the loaded scene; nullptr when there is none.
  static TrackerController* Instance();

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void LogEvent(const EventRecord& record);
  void SetUserProperties(const EventRecord& record);
  void LogEventML(std::string_view eventName);
  void LogEventAdsRevenue(std::string_view name, double currentRev);
  void LogEventFirstSessionFlow(std::string_view position);
};

class Tracker {
 public:
  using Subscription = std::uint64_t;

  // False without a controller in the scene.
  static bool IsReady();
  static void LogEvent(const EventRecord& record);
  static void SetUserProperties(const EventRecord& record);
  static void LogEventML(std::string_view eventName);

  // The one-shot ready notification: subscribers are called once, when the layer becomes ready, and
  // then forgotten; subscribing after that never calls back.
  static Subscription SubscribeTrackerReady(std::function<void()> handler);
  static void UnsubscribeTrackerReady(Subscription id);
  static void NotifyTrackerReadyEvent();
  static std::size_t TrackerReadySubscriberCount();

  // Drops the subscribers and the registered controller (tests).
  static void ResetForTests();
};

}  // namespace db

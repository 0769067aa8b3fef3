/*
 * Turns event records into analytics calls and tells subscribers once the service can be used. The
 * static Tracker functions look up the controller and do nothing without one. Awake registers a
 * single controller, Start requests the dependency check, and a good answer sets trackerIsReady
 * and then notifies. Calls that arrive before then are dropped, not queued, so callers who need an
 * early event delivered must wait for the notification.
 */
#include "services/tracker.h"

#include <utility>

#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "profile/singleton_component.h"
#include "services/analytics_service.h"

namespace db {

namespace {

struct Subscriber {
  Tracker::Subscription id = 0;
  std::function<void()> fn;
};

// A function-local static is built on first use, so subscribing works even during the start-up of
// other static objects.
std::vector<Subscriber>& subscribers() {
  static std::vector<Subscriber> s;
  return s;
}

// Counting starts at 1, so the 0 that a default Subscriber holds is not the first id handed out.
Tracker::Subscription& nextSubscription() {
  static Tracker::Subscription n = 1;
  return n;
}

}  // namespace

// The search covers the time before Awake has registered a controller, and the time after
// ResetForTests has cleared the registration.
TrackerController* TrackerController::Instance() {
  if (_instance) return _instance.get();
  if (Scene* scene = SingletonComponentBase::LoadedScene()) return scene->FindFirst<TrackerController>(true);
  return nullptr;
}

void TrackerController::Awake() {
  // The first controller to wake wins. A later one, for example from a reloaded scene, destroys
  // its own object and leaves the registered one untouched.
  if (_instance && _instance.get() != this) {
    scene().Destroy(gameObject());
    return;
  }
  _instance = this;
  parameterName.clear();
  parameterValue.clear();
  AnalyticsService::SetUserId(Device::UniqueIdentifier());
  scene().DontDestroyOnLoad(gameObject());
}

void TrackerController::Start() {
  // Keeps a duplicate that is being destroyed from starting a second dependency check.
  if (_instance.get() != this) return;
  Ref<TrackerController> self = this;
  Services::Analytics().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
    if (!self) return;
    if (status == DependencyStatus::Available) {
      // Must be set before the notification, or events that handlers log straight away would be
      // dropped by the readiness test.
      self->trackerIsReady = true;
      Tracker::NotifyTrackerReadyEvent();
    } else {
      Log::Error("Could not resolve all analytics dependencies: " + std::string(DependencyStatusName(status)));
      Log::Error("Analytics failed to start");
    }
  });
}

void TrackerController::OnApplicationPause(bool paused) {
  if (paused && _instance.get() == this) Services::FlushAll();
}

void TrackerController::OnApplicationQuit() {
  if (_instance.get() == this) Services::FlushAll();
}

// Builds two parallel lists from the properties that have usable text; entry 0 becomes the event
// name and the rest its parameters. Texts "ad_status", "NONE", "home" send the event ad_status
// with one parameter, "home", under the third property's name.
void TrackerController::LogEvent(const EventRecord& record) {
  if (!trackerIsReady) return;
  propertyInfo = record.Properties();
  parameterName.clear();
  parameterValue.clear();
  for (const EventProperty& p : propertyInfo) {
    if (!p.text) continue;
    stringCache = *p.text;
    // "NONE" marks an unset enum field, so the parameter is left out instead of being sent with
    // that text.
    if (stringCache == _null) continue;
    parameterName.push_back(p.name);
    parameterValue.push_back(stringCache);
  }
  if (parameterValue.empty()) return;
  std::vector<AnalyticsParameter> params;
  // Starts at 1 because entry 0 is already used as the event name.
  for (std::size_t i = 1; i < parameterValue.size(); ++i) params.push_back({parameterName[i], parameterValue[i]});
  AnalyticsService::LogEvent(parameterValue[0], std::move(params));
}

void TrackerController::SetUserProperties(const EventRecord& record) {
  if (!trackerIsReady) return;
  std::vector<EventProperty> props = record.Properties();
  // Both a name and a value are required; a record lacking either is ignored without a log line.
  if (props.size() < 2 || !props[0].text || !props[1].text) return;
  AnalyticsService::SetUserProperty(*props[0].text, *props[1].text);
}

void TrackerController::LogEventML(std::string_view eventName) {
  if (!trackerIsReady) return;
  AnalyticsService::LogEvent(eventName);
}

void TrackerController::LogEventAdsRevenue(std::string_view name, double currentRev) {
  if (!trackerIsReady) return;
  AnalyticsService::LogEvent(name, {{"currency", std::string("usd")}, {"value", currentRev}});
}

void TrackerController::LogEventFirstSessionFlow(std::string_view position) {
  if (!trackerIsReady) return;
  AnalyticsService::LogEvent("first_session_flow", {{"position", std::string(position)}});
}

bool Tracker::IsReady() {
  TrackerController* c = TrackerController::Instance();
  return c && c->trackerIsReady;
}

void Tracker::LogEvent(const EventRecord& record) {
  if (TrackerController* c = TrackerController::Instance()) c->LogEvent(record);
}

void Tracker::SetUserProperties(const EventRecord& record) {
  if (TrackerController* c = TrackerController::Instance()) c->SetUserProperties(record);
}

void Tracker::LogEventML(std::string_view eventName) {
  if (TrackerController* c = TrackerController::Instance()) c->LogEventML(eventName);
}

Tracker::Subscription Tracker::SubscribeTrackerReady(std::function<void()> handler) {
  Subscription id = nextSubscription()++;
  subscribers().push_back({id, std::move(handler)});
  return id;
}

// Ids are unique, so the search stops at the first match. An unknown id, or one already notified,
// changes nothing.
void Tracker::UnsubscribeTrackerReady(Subscription id) {
  auto& s = subscribers();
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it->id == id) {
      s.erase(it);
      return;
    }
  }
}

void Tracker::NotifyTrackerReadyEvent() {
  // Taken out first, so a handler that subscribes again waits for a notification that never comes.
  std::vector<Subscriber> called = std::move(subscribers());
  // A moved-from vector is valid but its contents are unspecified; clearing makes it certainly
  // empty before handlers run and may subscribe again.
  subscribers().clear();
  // Works on the local list, so handlers can subscribe or unsubscribe without disturbing the loop.
  // Unsubscribing at this point no longer stops a pending call.
  for (auto& s : called)
    if (s.fn) s.fn();
}

std::size_t Tracker::TrackerReadySubscriberCount() { return subscribers().size(); }

void Tracker::ResetForTests() {
  subscribers().clear();
  TrackerController::_instance.reset();
}

}  // namespace db

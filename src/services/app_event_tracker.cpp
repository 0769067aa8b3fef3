/*
 * Builds the game's analytics messages and hands them to Tracker. Ad and level reports are records
 * with enum fields; their Properties methods turn those into ordered name and text pairs through
 * the Name overloads. Impression milestones go out by bare name through LogEventML, while the
 * level and ad-removal states go out as user properties. Ad revenue takes another way, through the
 * TrackerController instance.
 */
#include "services/app_event_tracker.h"

#include <charconv>

#include "platform/core/device.h"

namespace db {

namespace {

// The texts go into the events as they stand, leading underscore included; a value without its own
// case becomes NONE.
const char* Name(Feature_AD_STATUS::ACTION_NAME v) {
  switch (v) {
    case Feature_AD_STATUS::ACTION_NAME::_ads_reward: return "_ads_reward";
    case Feature_AD_STATUS::ACTION_NAME::_force_ads: return "_force_ads";
    case Feature_AD_STATUS::ACTION_NAME::_: return "_";
    default: return "NONE";
  }
}
const char* Name(Feature_AD_STATUS::STATUS_RESULT v) {
  switch (v) {
    case Feature_AD_STATUS::STATUS_RESULT::_fail: return "_fail";
    case Feature_AD_STATUS::STATUS_RESULT::_succeed: return "_succeed";
    default: return "NONE";
  }
}
const char* Name(Feature_AD_STATUS::STATUS_INTERNET v) {
  switch (v) {
    case Feature_AD_STATUS::STATUS_INTERNET::_yes: return "_yes";
    case Feature_AD_STATUS::STATUS_INTERNET::_no: return "_no";
    default: return "NONE";
  }
}
const char* Name(Feature_LEVEL_STATUS::ACTION_NAME v) {
  switch (v) {
    case Feature_LEVEL_STATUS::ACTION_NAME::_start: return "_start";
    case Feature_LEVEL_STATUS::ACTION_NAME::_finish: return "_finish";
    default: return "NONE";
  }
}
const char* Name(USER_PROPERTIES::USER_PROPERTIES_TYPE v) {
  switch (v) {
    case USER_PROPERTIES::USER_PROPERTIES_TYPE::time_play: return "time_play";
    case USER_PROPERTIES::USER_PROPERTIES_TYPE::status_remove_ads: return "status_remove_ads";
    case USER_PROPERTIES::USER_PROPERTIES_TYPE::last_force_ads: return "last_force_ads";
    // The fallback here is a real property name, not NONE, and unlock_level relies on it.
    default: return "unlock_level";
  }
}

Feature_AD_STATUS AdStatus(Feature_AD_STATUS::ACTION_NAME action, std::string_view position, bool succeeded) {
  Feature_AD_STATUS r;
  r.action_name = action;
  r.status_Ad_position = std::string(position);
  r.status_result = succeeded ? Feature_AD_STATUS::STATUS_RESULT::_succeed : Feature_AD_STATUS::STATUS_RESULT::_fail;
  // Read when the result is reported, not when the ad was requested; every state other than
  // NotReachable counts as connected.
  r.status_internet = Device::Reachability() == NetworkReachability::NotReachable
                          ? Feature_AD_STATUS::STATUS_INTERNET::_no
                          : Feature_AD_STATUS::STATUS_INTERNET::_yes;
  return r;
}

}  // namespace

std::vector<EventProperty> Feature_AD_STATUS::Properties() const {
  return {{"eventName", std::string("ad_status")},
          {"action_name", std::string(Name(action_name))},
          {"status_Ad_position", status_Ad_position},
          {"status_result", std::string(Name(status_result))},
          {"status_internet", std::string(Name(status_internet))}};
}

std::vector<EventProperty> Feature_LEVEL_STATUS::Properties() const {
  return {{"eventName", std::string("level_status")},
          {"action_name", std::string(Name(action_name))},
          {"level", level},
          {"duration", duration}};
}

std::vector<EventProperty> USER_PROPERTIES::Properties() const {
  // No eventName entry, unlike the two events above: this describes the user, not an event.
  return {{"user_properties", std::string(Name(user_properties))}, {"value", value}};
}

std::string AppEventTracker::FloatText(float value) {
  char buf[64];
  // to_chars gives the shortest text that reads back as the same float, whatever the locale: 3.0
  // gives 3 and 0.1 gives 0.1. It writes no terminating zero, so the end comes from res.ptr.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

void AppEventTracker::PushEvent_Force_Ads(std::string_view position, bool succeeded) {
  Tracker::LogEvent(AdStatus(Feature_AD_STATUS::ACTION_NAME::_force_ads, position, succeeded));
}

void AppEventTracker::PushEvent_Rewarded_Ads(std::string_view position, bool succeeded) {
  Tracker::LogEvent(AdStatus(Feature_AD_STATUS::ACTION_NAME::_ads_reward, position, succeeded));
}

void AppEventTracker::PushEvent_LevelStatus(int level, bool start, float duration) {
  Feature_LEVEL_STATUS r;
  // Level and duration travel as text: level 12 finished with a duration of 34.5 gives _finish, 12
  // and 34.5.
  r.action_name = start ? Feature_LEVEL_STATUS::ACTION_NAME::_start : Feature_LEVEL_STATUS::ACTION_NAME::_finish;
  r.level = std::to_string(level);
  r.duration = FloatText(duration);
  Tracker::LogEvent(r);
}

void AppEventTracker::PushEvent_LevelGalleryStatus(int level, bool start, float duration) {
  // Gallery levels send the same level_status event, so the two cannot be told apart in the data.
  PushEvent_LevelStatus(level, start, duration);
}

void AppEventTracker::PushEvent_Feature_ForceAds(int impressionCount) {
  // The count is part of the name, so 3 gives fs_forced_ads_3 and each count is an event of its
  // own; the call in AdManager stops at 10.
  Tracker::LogEventML("fs_forced_ads_" + std::to_string(impressionCount));
}

void AppEventTracker::PushEvent_Feature_RewardedAds(int impressionCount) {
  Tracker::LogEventML("fs_rewarded_ads_" + std::to_string(impressionCount));
}

void AppEventTracker::PushEventProperty_Level(int value) {
  USER_PROPERTIES r;
  r.user_properties = USER_PROPERTIES::USER_PROPERTIES_TYPE::unlock_level;
  r.value = std::to_string(value);
  Tracker::SetUserProperties(r);
}

void AppEventTracker::PushEventProperty_RemoveAds(bool value) {
  USER_PROPERTIES r;
  r.user_properties = USER_PROPERTIES::USER_PROPERTIES_TYPE::status_remove_ads;
  r.value = value ? "true" : "false";
  Tracker::SetUserProperties(r);
}

void AppEventTracker::PushEventML(std::string_view name) { Tracker::LogEventML(name); }

void AppEventTracker::LogEventAdsRevenue(std::string_view name, float currentRev) {
  // Without a controller instance the revenue event is dropped.
  if (TrackerController* c = TrackerController::Instance()) c->LogEventAdsRevenue(name, currentRev);
}

}  // namespace db

// The ad manager's rules as a player meets them, through the real binary: a scripted ad network decides
// fills, failures, rewards and revenue, a script asks for ads at chosen moments, and the state dump tells
// what the manager made of it (request outcomes, the network's calls with their times, analytics, prefs).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A file that cannot be opened gives an empty string, which RunWithAds then turns into a dump that
// is not an object.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One headless run over the scripted network (the house network when `ads` is null); the dump, or a null
// document when it failed.
json RunWithAds(const json& ads, const json& steps, const std::string& extra, std::string& err) {
  // The counter separates runs within this process and the process id separates test processes
  // running side by side, so none of them shares a data directory.
  static int n = 0;
  fs::path dir = fs::temp_directory_path() / ("doodlebloom-ads-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the command starts. With null `ads` the file is still written, but the command does not
  // name it.
  std::ofstream(dir / "ads.json") << ads.dump();
  std::ofstream(dir / "steps.json") << steps.dump();
  std::ofstream(dir / "config.json") << R"({"interstitialAds_Interval": 1})";
  std::string x = extra;
  const std::string key = "CONFIG_URL";
  // Cases are written before the directory exists, so they carry a placeholder that is swapped
  // here for the real file address. Only the first occurrence is replaced, and runs without it
  // never use the one-second interval in that file.
  if (auto at = x.find(key); at != std::string::npos) x.replace(at, key.size(), "file://" + (dir / "config.json").string());
  // Unsetting both display variables and choosing the dummy audio driver lets the binary run on a
  // machine with neither screen nor sound. Standard error goes to a file, so a failing case can
  // print it.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + std::string(DB_BINARY_DIR) +
                    "/bin/doodlebloom --headless --render none --max-seconds 1000 --data-dir " + (dir / "data").string() +
                    (ads.is_null() ? std::string() : " --ads scripted:" + (dir / "ads.json").string()) +
                    " --script " + (dir / "steps.json").string() +
                    " --dump-state " + (dir / "dump.json").string() + " " + x + " >/dev/null 2>" + (dir / "err").string();
  int status = std::system(cmd.c_str());
  err = Slurp(dir / "err");
  // The value from std::system is a wait status, so it must be unpacked before the exit code can
  // be compared. Parsing runs with exceptions off: broken output gives a discarded value instead
  // of a throw, and RunCases rejects it like a failed run.
  json dump = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? json::parse(Slurp(dir / "dump.json"), nullptr, false)
                                                           : json();
  // Comes last, after both the error text and the dump have been read.
  fs::remove_all(dir);
  return dump;
}

// The script: after the level is up, `wait` pairs of (seconds to wait, operation to call).
json Steps(const std::vector<std::pair<double, std::string>>& moves, double tail = 2.0) {
  // Waits start counting once the level has loaded, so loading time does not shift the moments a
  // case chooses.
  json steps = json::array({{{"until", "loading_done"}, {"timeout", 10}}});
  for (const auto& [wait, call] : moves) {
    // Either half of a pair can be left out: {200, ""} only waits, and a wait of 0 calls at once.
    if (wait > 0) steps.push_back({{"wait", wait}});
    if (!call.empty()) steps.push_back({{"call", call}});
  }
  // Gives the last call time to play out before the state is dumped.
  steps.push_back({{"wait", tail}});
  return steps;
}

// Outcomes in the order of the requests, so a whole session compares as one list. The dump is
// const, and reading a key it lacks through [] is not allowed there, so the keys must exist.
std::vector<std::string> Outcomes(const json& dump) {
  std::vector<std::string> out;
  for (const auto& r : dump["ads"]["requests"]) out.push_back(r["outcome"]);
  return out;
}

// Times of the load calls for one format; the differences between neighbours are the retry delays.
std::vector<double> LoadTimes(const json& dump, const std::string& format) {
  std::vector<double> out;
  for (const auto& c : dump["ads"]["calls"])
    if (c["call"] == "load" && c["format"] == format) out.push_back(c["t"]);
  return out;
}

int CountEvents(const json& dump, const std::string& name) {
  int n = 0;
  for (const auto& e : dump["analytics"]) n += e["name"] == name;
  return n;
}

std::vector<std::string> EventsStartingWith(const json& dump, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : dump["analytics"]) {
    std::string name = e["name"];
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (name.rfind(prefix, 0) == 0) out.push_back(name);
  }
  return out;
}

// Counts from 1: a count of 3 ends in 1, 2 and 3. Compared with a full event list, it proves the
// order and also that no further number was logged.
std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// Passes the fields through. Without any it gives an empty object, not null: an ad that fills,
// displays and rewards.
json Ad(json fields = json::object()) { return fields; }

// One run and its checks. Null `ads` selects the house network, and `extra` is pasted into the
// command line as it is.
struct Case {
  const char* name;
  json ads;
  json steps;
  std::string extra;
  std::function<void(const json&)> check;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    json dump = RunWithAds(c.ads, c.steps, c.extra, err);
    // Leaves RunCases on failure, so a run without a dump ends the remaining cases too; a failed
    // assertion inside a check leaves only that check.
    ASSERT_TRUE(dump.is_object()) << err;
    c.check(dump);
  }
}

TEST(AdManagerThroughTheBinary, EdgeCasesOfPacingRetriesCountersRevenueAndRemovedAds) {
  // One entry serves again and again: the case with four requests shows two interstitials from it.
  const json fills = {{"interstitial", json::array({Ad()})}, {"rewarded", json::array({Ad()})}};
  // In the second case the waits put the requests at about 11, 21, 40.5 and 42.5 s. The first ad
  // closes shortly after 11 s, so its 30 s run out between the third and the fourth.
  const std::vector<Case> cases = {
      {"an interstitial 5 s after the start only closes; after 10 s one shows",
       fills, Steps({{5, "AdInterstitial:early"}, {7, "AdInterstitial:later"}}), "",
       [](const json& d) {
         EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"gated", "shown"}));
         EXPECT_EQ(CountEvents(d, "ad_status"), 1) << "a gated request reports nothing";
       }},
      {"a second interstitial 10 s later is gated; 30 s after the first one closed the gate opens",
       fills,
       Steps({{11, "AdInterstitial:a"}, {10, "AdInterstitial:b"}, {19.5, "AdInterstitial:c"}, {2, "AdInterstitial:d"}}),
       "",
       [](const json& d) { EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"shown", "gated", "gated", "shown"})); }},
      {"after a rewarded reward the next interstitial waits a full interval",
       fills, Steps({{11, "AdRewarded:r"}, {3, "AdInterstitial:a"}, {29, "AdInterstitial:b"}}), "",
       [](const json& d) { EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"rewarded", "gated", "shown"})); }},
      {"an interstitial that fails to display reports the failure, closes, and closes the gate",
       {{"interstitial", json::array({Ad({{"display", false}})})}},
       Steps({{11, "AdInterstitial:a"}, {2, "AdInterstitial:b"}}), "",
       [](const json& d) {
         EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"display_failed", "gated"}));
         bool closed = false;
         // The log holds other lines as well, so the whole of it is searched for the closing line.
         for (const auto& l : d["log"]) closed = closed || l == "Ads: interstitial \"a\" closed";
         EXPECT_TRUE(closed);
       }},
      {"failed loads retry after 2, 4, 8, 16, 32, 64 and again 64 s",
       json::object(), Steps({{200, ""}}), "",
       [](const json& d) {
         std::vector<double> t = LoadTimes(d, "interstitial");
         // Seven gaps need eight loads, and the loop would read past the end with fewer. The waits
         // add up to 190 s, so the eighth load falls just inside the 200 s run.
         ASSERT_GE(t.size(), 8u);
         const double waits[] = {2, 4, 8, 16, 32, 64, 64};
         // The extra 0.1 s is the time a load takes to fail, since the wait starts at the failure
         // and not at the load.
         for (int i = 0; i < 7; ++i) EXPECT_NEAR(t[i + 1] - t[i], waits[i] + 0.1, 0.05) << "retry " << i + 1;
         EXPECT_NEAR(t[0], 1.0, 0.1) << "the first load a second after the network is up";
       }},
      {"a load that succeeds resets the count",
       {{"interstitial", json::array({Ad({{"fill", false}, {"times", 3}}), Ad()})}}, Steps({{30, ""}}), "",
       [](const json& d) {
         // The loads fall near 1, 3.1, 7.2 and 15.3 s, so 30 s leaves ample room for a fifth,
         // which must not come.
         EXPECT_EQ(LoadTimes(d, "interstitial").size(), 4u) << "three failures, one fill, no more loads";
         EXPECT_EQ(d["ads"]["manager"]["interstitialRetryAttempt"], 0);
       }},
      {"only impressions 1 to 10 and 1 to 5 are counted in analytics",
       {{"interstitial", json::array({Ad({{"watch_seconds", 0.2}})})},
        {"rewarded", json::array({Ad({{"watch_seconds", 0.2}})})}},
       [] {
         // The first 11 s pass the start gate. After that, 1.6 s between calls covers 0.2 s of
         // watching and the one-second interval from the config file. Eleven and six calls go one
         // past each limit.
         std::vector<std::pair<double, std::string>> moves = {{11, ""}};
         for (int i = 0; i < 11; ++i) moves.push_back({1.6, "AdInterstitial:i"});
         for (int i = 0; i < 6; ++i) moves.push_back({1.6, "AdRewarded:r"});
         return Steps(moves);
       }(),
       "--remote-config CONFIG_URL",
       [](const json& d) {
         // The profile goes on counting past the limits; only the analytics events stop.
         EXPECT_EQ(d["profile"]["adsData"]["interstitialImpression"], 11);
         EXPECT_EQ(d["profile"]["adsData"]["rewardedImpression"], 6);
         EXPECT_EQ(EventsStartingWith(d, "fs_forced_ads_"), Numbered("fs_forced_ads_", 10));
         EXPECT_EQ(EventsStartingWith(d, "fs_rewarded_ads_"), Numbered("fs_rewarded_ads_", 5));
       }},
      {"revenue of 0.004 three times reaches the 0.01 threshold at the third, and the cache restarts",
       {{"rewarded", json::array({Ad({{"revenue", 0.004}, {"network", "AppLovin"}, {"watch_seconds", 0.3}})})}},
       Steps({{1, "AdRewarded:r"}, {1, "AdRewarded:r"}, {1, "AdRewarded:r"}}), "",
       [](const json& d) {
         // Keeps just the three revenue events, in order, so that other analytics between them do
         // not disturb the comparison.
         std::vector<std::string> names;
         for (const auto& e : d["analytics"]) {
           std::string n = e["name"];
           if (n == "paid_ad_impression" || n == "ad_impression" || n == "ad_revenue_with_threshold") names.push_back(n);
           if (n == "ad_revenue_with_threshold") {
             // Two ads give 0.008, still below 0.01; the third makes 0.012, and the event reports
             // that whole sum and not the threshold.
             EXPECT_NEAR(e["params"][1][1].get<double>(), 0.012, 1e-6);
           }
         }
         // The threshold event comes before the third ad's own pair of events.
         EXPECT_EQ(names, (std::vector<std::string>{"paid_ad_impression", "ad_impression", "paid_ad_impression",
                                                    "ad_impression", "ad_revenue_with_threshold",
                                                    "paid_ad_impression", "ad_impression"}));
         // Only the cache goes back to zero; the running total keeps the 0.012.
         EXPECT_EQ(d["prefs"]["TaichiTroasCache"], 0.0);
         EXPECT_NEAR(d["prefs"]["Total_Revenue"].get<double>(), 0.012, 1e-6);
       }},
      {"a network named AdMob logs paid_ad_impression but not ad_impression",
       {{"rewarded", json::array({Ad({{"revenue", 0.002}, {"network", "AdMob"}})})}}, Steps({{1, "AdRewarded:r"}}), "",
       [](const json& d) {
         EXPECT_EQ(CountEvents(d, "paid_ad_impression"), 1);
         EXPECT_EQ(CountEvents(d, "ad_impression"), 0);
         int admob = 0;
         // The skipped event leaves a line in the log instead, exactly once.
         for (const auto& l : d["log"]) admob += l == "ad_impression : admob";
         EXPECT_EQ(admob, 1);
       }},
      {"with ads removed interstitials only close, no banner is made, rewarded ads still work",
       fills, Steps({{11, "AdInterstitial:a"}, {1, "AdRewarded:r"}}), "--remove-ads yes",
       [](const json& d) {
         // The request comes after 11 s, past the start gate, so removal and not pacing is what
         // stops it.
         EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"removed", "rewarded"}));
         for (const auto& c : d["ads"]["calls"]) {
           EXPECT_NE(c["call"], "banner_create");
           EXPECT_NE(c["call"], "banner_show");
         }
         EXPECT_FALSE(d["ads"]["bannerShown"].get<bool>());
       }},
  };
  RunCases(cases);
}

// The house network's cards, played as a player would: a rewarded card watched to its end skips the
// level, one closed early grants nothing, an interstitial can be closed only after two seconds, and the
// banner shows from two seconds after start.
TEST(HouseAdsThroughTheBinary, RewardedCardsRewardOnlyWhenWatchedAndInterstitialsCloseAfterTwoSeconds) {
  // Used twice in cases that change level: once for the first load and again for the new one.
  const json until = {{"until", "loading_done"}, {"timeout", 10}};
  const std::vector<Case> cases = {
      {"a rewarded skip watched to the end loads the next level", nullptr,
       json::array({until, {{"call", "SkipLevel"}}, {{"until", "ad_rewarded"}, {"timeout", 10}},
                    {{"tap", "buttonAdClose"}}, {{"wait", 1}}, until, {{"wait", 0.5}}}),
       "--dev",
       [](const json& d) {
         EXPECT_EQ(d["profile"]["level"], 2);
         EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"rewarded"}));
         EXPECT_FALSE(d["ads"]["card"]["shown"].get<bool>());
         EXPECT_TRUE(d["ads"]["bannerShown"].get<bool>()) << "back once the new level's loading screen is gone";
       }},
      {"a rewarded skip closed after a second grants nothing", nullptr,
       json::array({until, {{"call", "SkipLevel"}}, {{"until", "ad_shown"}}, {{"wait", 1}}, {{"tap", "buttonAdClose"}},
                    {{"wait", 6}}}),
       "--dev",
       [](const json& d) {
         EXPECT_EQ(d["profile"]["level"], 1);
         // The outcome stays at showing because no reward ever replaced it, even 6 s after the
         // close. The impression still counts, as the card was on screen.
         EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"showing"}));
         EXPECT_EQ(d["profile"]["adsData"]["rewardedImpression"], 1);
       }},
      {"an interstitial's close button takes taps after two seconds", nullptr,
       json::array({until, {{"wait", 11}}, {{"call", "AdInterstitial:test"}}, {{"until", "ad_shown"}},
                    {{"wait", 1}}, {{"tap", "buttonAdClose"}}, {{"wait", 0.5}}}),
       "",
       [](const json& d) {
         EXPECT_TRUE(d["ads"]["card"]["shown"].get<bool>()) << "a tap in the first two seconds does nothing";
         EXPECT_EQ(Outcomes(d), (std::vector<std::string>{"shown"}));
       }},
      {"from level 5 the line stage's end brings an interstitial, closed after two seconds", nullptr,
       json::array({until, {{"call", "ChooseLevel:5"}}, {{"wait", 0.5}}, until, {{"wait", 10}}, {{"trace", "all"}},
                    {{"until", "ad_shown"}, {"timeout", 5}}, {{"until", "ad_closable"}, {"timeout", 3}},
                    {{"tap", "buttonAdClose"}}, {{"wait", 0.5}}}),
       "--dev",
       [](const json& d) {
         // Guards the [0] reads below, which need at least one request.
         ASSERT_FALSE(d["ads"]["requests"].empty());
         // The 10 s wait before tracing gets past the start gate, so finishing the line stage
         // meets an open gate. The tap then waits for ad_closable instead of a fixed time.
         EXPECT_EQ(d["ads"]["requests"][0]["placement"], "draw_line_done");
         EXPECT_EQ(d["ads"]["requests"][0]["outcome"], "shown");
         EXPECT_FALSE(d["ads"]["card"]["shown"].get<bool>());
       }},
  };
  RunCases(cases);
}

}  // namespace

// Remote configuration fetched for real: an HTTP server on the loopback address answers with values, a
// throttling status or nonsense, and a dead port stands for a server that is gone.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/frame_loop.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/prefs.h"
#include "platform/services/http_remote_config.h"
#include "platform/services/services.h"
#include "services/remote_config_control.h"

namespace db {
namespace {

// Serves from a thread of its own while the test steps frames on the main one. The constructor
// returns only when the server reports that it is running, so a URL handed out afterwards can be
// fetched at once.
class LoopbackServer {
 public:
  LoopbackServer() {
    // One reply exercises several conversions: whole numbers, a fraction, a list written as text
    // with uneven blanks, and an array under a key the test never reads. The array must not keep
    // the other values from being applied.
    server_.Get("/config", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"interstitialAds_Interval": 12, "taichi_Threshold": 0.02, "levelRateData": " 2 | 5 |9",
                          "minLevelShowForceAds": 4, "levelShowAdsPlus": 1, "unused": [1, 2]})",
                      "application/json");
    });
    // The status comes with a Retry-After header, and the test expects a "throttled until" line
    // for it instead of the "unknown reason" line that the plain 503 of /down gives.
    server_.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      res.set_header("Retry-After", "120");
    });
    server_.Get("/down", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    // No error status is set here, so the request itself succeeds and the failure has to come from
    // the body not being readable as configuration.
    server_.Get("/nonsense", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not a config</html>", "text/html");
    });
    // Binding happens before the thread starts, so the port is known, and port_ written, before
    // anything runs in parallel. Letting the system pick the port avoids a clash with one already
    // in use.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stopping makes the listening call return, which lets the join finish. Without the join,
  // destroying a thread that is still joinable would end the process.
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback port that nothing listens on: bound once, then closed.
std::string DeadUrl() {
  httplib::Server s;
  int port = s.bind_to_any_port("127.0.0.1");
  s.stop();
  return "http://127.0.0.1:" + std::to_string(port) + "/config";
}

// True when a logged line starts with the prefix: rfind with position 0 can match only at the
// start. An expected line can therefore end before a part that varies, as "Fetch throttled until
// 20" leaves out the rest of the time. The order of lines is not checked.
bool HasLine(const std::string& prefix) {
  for (const std::string& l : Log::Lines())
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

struct Case {
  std::string url;
  bool applied;
  std::vector<std::string> lines;  // log lines (prefixes) the fetch writes after "Fetching data..."
};

// Each row is a whole start of the component: clean state, a service for the row's URL, a new
// scene, then frames until the fetch reports back. Both outcomes end in OnFetchDone, so
// isDataFetched is what tells them apart.
TEST(RemoteConfigControl, FetchesOverHttpAppliesCachesOrKeepsTheDefaults) {
  LoopbackServer server;
  const Case cases[] = {
      {server.Url("/config"), true, {"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 20"}},
      {server.Url("/busy"), false, {"Fetch encountered an error.", "Fetch throttled until 20"}},
      {server.Url("/down"), false, {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
      {server.Url("/nonsense"), false, {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
      {DeadUrl(), false, {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
      {"", false, {"Remote configuration: no URL is set", "Fetch encountered an error."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.empty() ? std::string("no URL") : c.url);
    // The settings are static and outlive the component. The first row sets the interstitial
    // interval to 12, and without this reset the failing rows after it would not find the default
    // 30.
    RemoteConfigControl::ResetStaticsForTests();
    RemoteConfigControl::ResetForTests();
    // An empty store for each row, so the check that nothing is cached cannot meet keys saved by
    // the successful row.
    Prefs::SetShared(std::make_shared<Prefs>());
    Log::Clear();
    MainThread::Clear();
    Services::Install(nullptr, std::make_shared<HttpRemoteConfig>(c.url, 5.0), nullptr);
    FrameLoop loop;
    auto* rc = loop.scene().CreateObject("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
    bool done = false;
    // Set before Initialize, so the completion cannot be missed.
    rc->OnFetchDone = [&] { done = true; };
    rc->Initialize();
    EXPECT_TRUE(HasLine("RemoteConfig configured and ready!"));
    EXPECT_TRUE(HasLine("Fetching data..."));
    EXPECT_FALSE(done) << "the fetch completes in a later frame, on the main thread";
    // Waits at least six seconds (3000 steps with 2 ms of sleep) before giving up, so a fetch that
    // never completes fails the assertion below instead of hanging the test. The sleep gives the
    // request real time to proceed between frames.
    for (int i = 0; i < 3000 && !done; ++i) {
      loop.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(done);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(line)) << line;
    EXPECT_EQ(rc->isDataFetched, c.applied);
    if (c.applied) {
      EXPECT_EQ(RemoteConfigControl::interstitialAds_Interval, 12);
      EXPECT_FLOAT_EQ(RemoteConfigControl::taichi_Threshold, 0.02f);
      EXPECT_EQ(RemoteConfigControl::minLevelShowForceAds, 4);
      EXPECT_EQ(RemoteConfigControl::levelShowAdsPlus, 1);
      // The static holds the parsed numbers, while the preferences checked below keep the text as
      // it was sent, blanks included.
      EXPECT_EQ(RemoteConfigControl::rateLevels, (std::vector<std::int32_t>{2, 5, 9}));
      EXPECT_EQ(Prefs::Shared().GetInt("interstitialAds_Interval"), 12);
      EXPECT_FLOAT_EQ(Prefs::Shared().GetFloat("taichi_Threshold"), 0.02f);
      EXPECT_EQ(Prefs::Shared().GetString("levelRateData"), " 2 | 5 |9");
      EXPECT_EQ(Prefs::Shared().GetInt("minLevelShowForceAds"), 4);
      EXPECT_EQ(Prefs::Shared().GetInt("levelShowAdsPlus"), 1);
    } else {
      EXPECT_EQ(RemoteConfigControl::interstitialAds_Interval, 30);
      EXPECT_FLOAT_EQ(RemoteConfigControl::taichi_Threshold, 0.01f);
      EXPECT_EQ(RemoteConfigControl::minLevelShowForceAds, 2);
      // A failed fetch leaves the list empty. It is not the same as parsing unusable text, which
      // gives 3, 8, 15.
      EXPECT_TRUE(RemoteConfigControl::rateLevels.empty()) << "no level shows the rate popup";
      EXPECT_FALSE(Prefs::Shared().HasKey("interstitialAds_Interval")) << "nothing is cached";
    }
    Services::Reset();
  }
  // Puts the statics back for tests that run later in the same process.
  RemoteConfigControl::ResetStaticsForTests();
  RemoteConfigControl::ResetForTests();
  Prefs::SetShared(nullptr);
}

// Conversions never fail loudly: a value that cannot be read as asked gives 0 or an empty text.
// Fractions are cut, not rounded (12.9 gives 12), and a text must be a number to its end, so "4x"
// gives 0 and not 4.
TEST(ConfigValue, NumbersTextsAndFlagsConvert) {
  EXPECT_EQ(ConfigValue(std::int64_t{12}).LongValue(), 12);
  EXPECT_EQ(ConfigValue(12.9).LongValue(), 12);
  EXPECT_EQ(ConfigValue(std::string("40")).LongValue(), 40);
  EXPECT_EQ(ConfigValue(std::string("4x")).LongValue(), 0);
  // Too large for 64 bits, so the result is held at the maximum; a bare cast of such a double
  // would be undefined behaviour.
  EXPECT_EQ(ConfigValue(1e300).LongValue(), std::numeric_limits<std::int64_t>::max());
  EXPECT_DOUBLE_EQ(ConfigValue(std::string("0.5")).DoubleValue(), 0.5);
  EXPECT_EQ(ConfigValue(std::int64_t{3}).StringValue(), "3");
  EXPECT_EQ(ConfigValue(true).StringValue(), "true");
  EXPECT_EQ(ConfigValue().StringValue(), "");
}

}  // namespace
}  // namespace db

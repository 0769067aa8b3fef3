// The analytics log on disk: JSON lines written on flush, a bounded file rotated into numbered ones, a
// bounded memory, and batches that reach a collector on the loopback address even when it first refuses.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/main_thread.h"
#include "platform/services/analytics_log.h"
#include "platform/services/event_uploader.h"

namespace db {
namespace {

namespace fs = std::filesystem;

// The process id keeps test runs at the same time apart, and the name keeps tests apart. What an
// earlier run left under the same path is removed first.
fs::path FreshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("doodlebloom-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// A missing file gives an empty list. A line that is not valid JSON makes parse throw, which fails
// the test.
std::vector<nlohmann::json> Lines(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(AnalyticsLog, EventsAndPropertiesBecomeJsonLinesOnFlush) {
  fs::path dir = FreshDir("analytics-lines");
  // The limit of 1 MiB is far above two short lines, so rotation plays no part here.
  AnalyticsLog log(JsonLinesFile(dir / "analytics.jsonl", 1 << 20, 3));
  // The id is set before the event is logged, since the event line is expected to carry it.
  log.SetUserId("u1");
  log.LogEvent("level_status", {{"action_name", std::string("_start")}, {"value", 0.5}});
  log.SetUserProperty("unlock_level", "1");
  // The file may already exist as long as it is empty; what matters is that nothing has been
  // written yet.
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl") && fs::file_size(dir / "analytics.jsonl") > 0) << "buffered";
  log.Flush();
  std::vector<nlohmann::json> lines = Lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "level_status");
  EXPECT_EQ(lines[0]["user"], "u1");
  // Parameters are written as an array of name and value pairs, not as an object, so their order
  // is kept.
  EXPECT_EQ(lines[0]["params"], nlohmann::json::parse(R"([["action_name", "_start"], ["value", 0.5]])"));
  EXPECT_EQ(lines[1]["property"], "unlock_level");
  EXPECT_EQ(lines[1]["value"], "1");
  fs::remove_all(dir);
}

TEST(AnalyticsLog, TheFileStaysBoundedAndRotatesAndMemoryKeepsOnlyTheLatest) {
  fs::path dir = FreshDir("analytics-rotate");
  constexpr std::uintmax_t kMax = 8192;
  {
    AnalyticsLog log(JsonLinesFile(dir / "analytics.jsonl", kMax, 2));
    for (int i = 0; i < 3000; ++i) {
      // The 40 characters alone make 3000 events at least 120,000 bytes, more than 14 times the
      // limit, so the file has to rotate repeatedly.
      log.LogEvent("e" + std::to_string(i), {{"k", std::string(40, 'x')}});
      // The last of these flushes comes at 2950. The 49 events after it rely on the buffer and the
      // destructor to reach the file.
      if (i % 50 == 0) log.Flush();
    }
    EXPECT_EQ(log.RecentEvents().size(), AnalyticsLog::kRecentEvents);
    EXPECT_EQ(log.RecentEvents().back().name, "e2999");
    EXPECT_EQ(log.eventCount(), 3000u);
  }  // the destructor flushes
  for (const char* name : {"analytics.jsonl", "analytics.jsonl.1", "analytics.jsonl.2"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    // A file may pass the limit by up to one buffer, so the bound is the sum of both.
    EXPECT_LE(fs::file_size(dir / name), kMax + JsonLinesFile::kMaxBuffer) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl.3")) << "only two rotated files are kept";
  // The name without a number is the file being written, so the newest event is its last line.
  EXPECT_EQ(Lines(dir / "analytics.jsonl").back()["event"], "e2999");
  fs::remove_all(dir);
}

TEST(EventUploader, BatchesWaitInTheOutboxUntilTheCollectorTakesThem) {
  std::mutex m;
  std::vector<std::string> received;
  std::atomic<int> refusals{2};  // the collector is "down" for its first two requests
  httplib::Server server;
  server.Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    // fetch_sub returns the value before the subtraction: 2 and 1 are refused, then 0 and the
    // negative values are accepted.
    if (refusals.fetch_sub(1) > 0) {
      res.status = 503;
      return;
    }
    // The handler runs on a server thread while the test thread polls the same vector.
    std::lock_guard<std::mutex> lock(m);
    received.push_back(req.body);
  });
  // The system picks a free port. Binding comes before the serving thread starts because the
  // uploader's URL needs the number.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  fs::path dir = FreshDir("analytics-upload");
  {
    auto uploader = std::make_shared<EventUploader>("http://127.0.0.1:" + std::to_string(port) + "/collect",
                                                    dir / "outbox");
    AnalyticsLog log(JsonLinesFile(dir / "analytics.jsonl", 1 << 20, 3), uploader);
    log.LogEvent("first", {});
    // A flush after each event puts the two into separate batches, so their order of arrival can
    // be checked.
    log.Flush();
    log.LogEvent("second", {});
    log.Flush();
    // Two refusals wait 2 and 4 s before the next try; both batches then go out, oldest first. A batch
    // leaves the outbox only once its answer is read, a moment after the collector has taken it.
    for (int i = 0; i < 300; ++i) {
      std::size_t got = 0;
      {
        std::lock_guard<std::mutex> lock(m);
        got = received.size();
      }
      if (got == 2 && uploader->PendingBatches() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(uploader->PendingBatches(), 0u);
    EXPECT_GE(uploader->failedAttempts(), 2u);
  }
  server.stop();
  // After the join no handler can run, so received is read below without the lock.
  serving.join();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_NE(received[0].find("\"first\""), std::string::npos);
  EXPECT_NE(received[1].find("\"second\""), std::string::npos);
  MainThread::Clear();  // the failure's log line
  fs::remove_all(dir);
}

TEST(EventUploader, BatchesLeftByAnEarlierRunGoFirst) {
  fs::path dir = FreshDir("analytics-outbox");
  {
    // No collector listening: the batch stays.
    EventUploader offline("http://127.0.0.1:9/collect", dir / "outbox");
    // Enqueue takes finished JSON lines, so no AnalyticsLog is needed. The batch must outlive this
    // uploader in the outbox directory.
    offline.Enqueue("{\"event\":\"kept\"}\n");
    EXPECT_EQ(offline.PendingBatches(), 1u);
  }
  std::vector<std::string> received;
  std::mutex m;
  httplib::Server server;
  server.Post("/collect", [&](const httplib::Request& req, httplib::Response&) {
    std::lock_guard<std::mutex> lock(m);
    received.push_back(req.body);
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  {
    // Nothing is enqueued here: the uploader finds the batch through the shared outbox directory
    // and sends it to its own URL, not the one it was queued under.
    EventUploader online("http://127.0.0.1:" + std::to_string(port) + "/collect", dir / "outbox");
    // The wait ends as soon as the outbox is empty, or after about 5 s.
    for (int i = 0; i < 50 && online.PendingBatches() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(online.PendingBatches(), 0u);
  }
  server.stop();
  serving.join();
  ASSERT_EQ(received.size(), 1u);
  // The body is compared whole, with its newline: a stored batch is sent on unchanged.
  EXPECT_EQ(received[0], "{\"event\":\"kept\"}\n");
  MainThread::Clear();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace db

/*
 * Stores batches of analytics lines as numbered files in an outbox directory and posts them to a
 * URL from a worker thread, oldest first. Enqueue writes a file and wakes the worker, which
 * deletes it once the post succeeds. The directory is the queue itself, so unsent batches survive
 * a restart. One mutex guards the directory and the counters, and is released during the post.
 */
#include "platform/services/event_uploader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/services/http_client.h"

namespace db {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Batches(const fs::path& outbox) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(outbox, ec)) {
    if (e.is_regular_file(ec) && e.path().extension() == ".jsonl") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());  // names are zero-padded sequence numbers: oldest first
  return out;
}

// For the worker thread: the line is logged from the main thread's queue.
void LogOnMainThread(std::string line) {
  MainThread::Post([line = std::move(line)] { Log::Warning(line); });
}

}  // namespace

EventUploader::EventUploader(std::string url, fs::path outbox) : url_(std::move(url)), outbox_(std::move(outbox)) {
  std::error_code ec;
  fs::create_directories(outbox_, ec);
  // Continues after the highest number left from an earlier run: with 7 and 9 in the outbox the
  // next batch is 10. This must precede the worker's start, as no lock is held here.
  for (const fs::path& p : Batches(outbox_)) {
    std::uint64_t n = std::strtoull(p.stem().c_str(), nullptr, 10);
    sequence_ = std::max(sequence_, n);
  }
  worker_ = std::thread([this] { Run(); });
}

EventUploader::~EventUploader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Waits for a post in progress to return, which kTimeoutSeconds is there to bound. Batches still
  // queued stay on disk.
  if (worker_.joinable()) worker_.join();
}

void EventUploader::Enqueue(const std::string& batch) {
  if (batch.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    char name[32];
    std::snprintf(name, sizeof name, "%016llu.jsonl", static_cast<unsigned long long>(++sequence_));
    // Written under a ".part" name, which Batches skips, then renamed, so a half-written batch is
    // not picked up for upload.
    fs::path tmp = outbox_ / (std::string(name) + ".part");
    {
      std::ofstream out(tmp, std::ios::binary);
      out << batch;
      if (!out) {
        Log::Warning("cannot store an analytics batch in " + outbox_.string());
        return;
      }
    }
    std::error_code ec;
    fs::rename(tmp, outbox_ / name, ec);
    std::vector<fs::path> all = Batches(outbox_);
    // Adding on the left avoids unsigned wrap-around when there are fewer than kMaxBatches files.
    // With two too many, indexes 0 and 1 go, the oldest.
    for (std::size_t i = 0; i + kMaxBatches < all.size(); ++i) {
      fs::remove(all[i], ec);
      Log::Warning("analytics outbox full: dropped the oldest batch " + all[i].filename().string());
    }
  }
  wake_.notify_all();
}

std::size_t EventUploader::PendingBatches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Batches(outbox_).size();
}

// Call with mutex_ held; it takes no lock itself because Run already holds it.
fs::path EventUploader::OldestBatch() const {
  std::vector<fs::path> all = Batches(outbox_);
  return all.empty() ? fs::path() : all.front();
}

void EventUploader::Run() {
  int attempt = 0;
  auto nextTry = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    fs::path batch = OldestBatch();
    if (batch.empty()) {
      // Each wait goes back to the loop's top, so a stop, a new batch or a spurious wake-up is
      // sorted out there. A new batch does not cut a back-off short.
      wake_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < nextTry) {
      wake_.wait_until(lock, nextTry);
      continue;
    }
    std::string body;
    {
      std::ifstream in(batch, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      body = s.str();
    }
    // Unlocked so that Enqueue need not wait for the network. It may drop this very batch
    // meanwhile; the remove below then finds nothing, which is harmless.
    lock.unlock();
    HttpResponse r = HttpClient::Post(url_, body, "application/x-ndjson", kTimeoutSeconds);
    lock.lock();
    if (r.Ok() && r.status != 0) {
      std::error_code ec;
      fs::remove(batch, ec);
      ++uploaded_;
      attempt = 0;
    } else {
      ++failures_;
      ++attempt;
      // Doubles from 2 seconds: 2, 4, 8 and so on up to kMaxBackoffSeconds.
      double wait = std::min(kMaxBackoffSeconds, std::pow(2.0, attempt));
      nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(wait * 1000));
      // Only the first failure in a row is logged; a success resets the count.
      if (attempt == 1) {
        LogOnMainThread("analytics upload to " + url_ + " failed (" +
                        (r.transportOk ? "HTTP " + std::to_string(r.status) : r.error) +
                        "); the batches wait in the outbox");
      }
    }
  }
}

}  // namespace db

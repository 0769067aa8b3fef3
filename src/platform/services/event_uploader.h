// Uploads analytics batches to a collector URL, off by default. Every batch the analytics log writes is
// first stored as a file in an outbox folder (<data-dir>/analytics-outbox/), so nothing is lost while the
// collector cannot be reached, nor when the game quits before a batch went out: a worker thread POSTs
// the oldest file (as application/x-ndjson) and deletes it only after a 2xx answer. A failure waits
// 2^n seconds (n = consecutive failures, at most kMaxBackoffSeconds) before the next try; batches left
// from earlier runs go first. The outbox keeps at most kMaxBatches files: past that the oldest is dropped
// and the drop is logged, so a machine that is offline for good does not fill its disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace db {

class EventUploader {
 public:
  static constexpr std::size_t kMaxBatches = 64;
  static constexpr double kMaxBackoffSeconds = 300.0;
  static constexpr double kTimeoutSeconds = 5.0;

  EventUploader(std::string url, std::filesystem::path outbox);
  ~EventUploader();
  EventUploader(const EventUploader&) = delete;
  EventUploader& operator=(const EventUploader&) = delete;

  // Stores the batch in the outbox and wakes the worker.
  void Enqueue(const std::string& batch);

  std::size_t PendingBatches() const;
  std::uint64_t uploadedBatches() const { return uploaded_; }
  std::uint64_t failedAttempts() const { return failures_; }
  const std::string& url() const { return url_; }

 private:
  void Run();
  std::filesystem::path OldestBatch() const;

  std::string url_;
  std::filesystem::path outbox_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::uint64_t sequence_ = 0;
  std::atomic<std::uint64_t> uploaded_{0};
  std::atomic<std::uint64_t> failures_{0};
  std::thread worker_;
};

}  // namespace db

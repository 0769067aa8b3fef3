/*
 * Shares indices among the calling thread and its helpers through one atomic counter, so a thread
 * that finishes early simply takes the next index. The first exception is kept and rethrown after
 * the joins.
 */
#include "platform/core/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace db {

void ParallelFor(std::size_t count, std::size_t perThread, std::size_t maxThreads,
                 const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  // Rounds up, treating zero perThread as one: 10 pieces at 4 per thread want (10 + 3) / 4 = 3
  // threads.
  const std::size_t wanted = (count + std::max<std::size_t>(perThread, 1) - 1) / std::max<std::size_t>(perThread, 1);
  const std::size_t threads = std::max<std::size_t>(1, std::min({hardware, std::max<std::size_t>(maxThreads, 1), wanted}));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstLock;
  auto run = [&] {
    for (std::size_t i = next++; i < count && !failed; i = next++) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(firstLock);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  // Starts at one because the calling thread is itself a worker.
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there are (this one at least) do the rest
    }
  }
  run();
  // The helpers use this function's locals by reference, so they must end before it returns or
  // throws.
  for (std::thread& t : helpers) t.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace db

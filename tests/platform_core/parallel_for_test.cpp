/*
 * Checks that ParallelFor runs each index exactly once and passes on a piece's exception after its
 * threads have finished.
 */
#include "platform/core/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace db {
namespace {

TEST(ParallelFor, RunsEveryPieceOnceWhateverTheCountAndThreads) {
  struct Case {
    std::size_t count, perThread, maxThreads;
  };
  // Covers no pieces at all, fewer pieces than one thread's share, a single thread, and zero for
  // both limits, which must still run all 33 pieces.
  const Case cases[] = {{0, 1, 8}, {1, 8, 8}, {7, 1, 1}, {100, 1, 8}, {1000, 8, 4}, {33, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " pieces, " << c.perThread << " per thread, " << c.maxThreads);
    // One atomic counter per piece shows skipped and repeated pieces alike.
    std::vector<std::atomic<int>> runs(c.count);
    ParallelFor(c.count, c.perThread, c.maxThreads, [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "piece " << i;
  }
}

TEST(ParallelFor, AThrowingPieceIsThrownAgainOnceEveryThreadIsDone) {
  std::atomic<int> running{0};
  EXPECT_THROW(ParallelFor(200, 1, 8,
                           [&](std::size_t i) {
                             ++running;
                             if (i == 50) {
                               // The throwing piece counts itself out first, so a remainder would
                               // mean another piece was still running.
                               --running;
                               throw std::runtime_error("piece 50");
                             }
                             --running;
                           }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0) << "no piece is still running when the call returns";
}

}  // namespace
}  // namespace db

// Independent pieces of one job run on a few threads at once: start-up decoding every image, reading
// every picture file. The caller waits until all are done; nothing outlives the call.
#pragma once

#include <cstddef>
#include <functional>

namespace db {

// Calls work(0) .. work(count - 1), each once, on up to `maxThreads` threads (the calling one among
// them, and never more than the machine's hardware threads or one per `perThread` pieces). The order in
// which pieces run is not fixed: `work` must only touch its own piece's data. When a piece throws, the
// pieces not started yet are left out and the first exception is thrown again here, after every thread
// has finished.
void ParallelFor(std::size_t count, std::size_t perThread, std::size_t maxThreads,
                 const std::function<void(std::size_t)>& work);

}  // namespace db

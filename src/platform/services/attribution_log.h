// Revenue attribution of the game: each ad-revenue record is appended as one JSON line to
// <data-dir>/attribution.jsonl (size-bounded, rotated). Memory-only (nothing kept) without a file.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/services/attribution_sdk.h"
#include "platform/services/json_lines_file.h"

namespace db {

class AttributionLog : public AttributionSdk {
 public:
  AttributionLog() = default;
  explicit AttributionLog(JsonLinesFile file) : file_(std::move(file)) {}
  ~AttributionLog() override { Flush(); }

  void TrackAdRevenue(const AdRevenueRecord& record) override;
  void Flush() override;
  std::uint64_t recordCount() const { return count_; }

 private:
  std::optional<JsonLinesFile> file_;
  std::uint64_t count_ = 0;
};

}  // namespace db

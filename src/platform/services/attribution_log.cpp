/*
 * Counts each ad-revenue record and, when there is a file, appends it as a timestamped JSON line.
 * Without a file only the count changes, and Flush does nothing.
 */
#include "platform/services/attribution_log.h"

#include "platform/services/analytics_log.h"

namespace db {

void AttributionLog::TrackAdRevenue(const AdRevenueRecord& r) {
  ++count_;
  if (!file_) return;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["time"] = UtcTimestamp();
  line["source"] = r.source;
  line["revenue"] = r.revenue;
  line["currency"] = r.currency;
  line["network"] = r.network;
  line["adUnit"] = r.adUnit;
  line["placement"] = r.placement;
  file_->Append(line);
}

void AttributionLog::Flush() {
  if (file_) file_->Flush();
}

}  // namespace db

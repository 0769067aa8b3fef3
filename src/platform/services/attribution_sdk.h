// Revenue attribution as the ad manager reports to it: one record per paid ad impression.
#pragma once

#include <string>

namespace db {

struct AdRevenueRecord {
  std::string source;
  double revenue = 0.0;
  std::string currency;
  std::string network;
  std::string adUnit;
  std::string placement;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
  virtual void Flush() = 0;
};

}  // namespace db

// The main() of every benchmark program: runs the benchmarks and prints each one as a ratio to its
// baseline, measured in the same run. Names follow "GROUP/VARIANT[/ARGS...]": "tweens_10000/manager" is
// compared with "tweens_10000/baseline", and "triangulate/fast/1/1000" with "triangulate/plain..." only
// when that is the baseline, i.e. with "triangulate/baseline/1/1000".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions the median stands for the name; without, the single run does.
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      std::string name = run.run_name.str();
      if (!median && medians_.count(name)) continue;
      if (median) medians_.insert(name);
      times_[name] = run.GetAdjustedRealTime();
      units_[name] = benchmark::GetTimeUnitString(run.time_unit);
      if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
    }
  }

  void PrintRatios() const {
    std::printf("\nRatios to the baseline of the same group (same run, real time per iteration):\n");
    for (const std::string& name : order_) {
      std::size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      std::size_t end = name.find('/', slash + 1);
      std::string variant = name.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
      if (variant == "baseline") continue;
      std::string rest = end == std::string::npos ? std::string() : name.substr(end);
      auto base = times_.find(name.substr(0, slash) + "/baseline" + rest);
      // Options such as "/iterations:5" belong to one run only; then the plain baseline stands.
      if (base == times_.end()) base = times_.find(name.substr(0, slash) + "/baseline");
      if (base == times_.end() || base->second <= 0.0) continue;
      double t = times_.at(name);
      if (units_.at(name) != units_.at(base->first)) continue;
      const char* unit = units_.at(name).c_str();
      std::printf("  %-44s %12.1f %s vs %12.1f %s  ratio %.3g\n", name.c_str(), t, unit, base->second, unit,
                  t / base->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, std::string> units_;
  std::set<std::string> medians_;
  std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

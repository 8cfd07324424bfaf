#include "take_timeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace orvinta::standin::app {
namespace {

constexpr double kDefaultFrameTime = 1.0 / 30.0;
// A second counts as steady when its count is this close to the typical one.
constexpr double kSteadyShare = 0.25;
constexpr int kSteadySecondsNeeded = 2;

double mean_frame_time(const std::vector<BodySample>& samples) {
  if (samples.size() < 2) return kDefaultFrameTime;
  const double span = samples.back().time_s - samples.front().time_s;
  return span > 0 ? span / static_cast<double>(samples.size() - 1) : kDefaultFrameTime;
}

// The samples of one whole second of the take.
struct Second {
  int count = 0;
  double first = 0, last = 0;
};

// Every second the samples touch, by its number, leaving out the first and
// the last, which they may fill only in part.
std::map<long, Second> inner_seconds(const std::vector<BodySample>& samples) {
  std::map<long, Second> seconds;
  for (const BodySample& sample : samples) {
    Second& second = seconds[std::lround(std::floor(sample.time_s))];
    if (second.count++ == 0) second.first = sample.time_s;
    second.last = sample.time_s;
  }
  if (seconds.size() <= 2) return {};
  seconds.erase(seconds.begin());
  seconds.erase(std::prev(seconds.end()));
  return seconds;
}

}  // namespace

double frame_time(const std::vector<BodySample>& samples) {
  const std::map<long, Second> seconds = inner_seconds(samples);
  if (seconds.empty()) return mean_frame_time(samples);
  std::vector<int> counts;
  for (const auto& [number, second] : seconds) counts.push_back(second.count);
  std::nth_element(counts.begin(), counts.begin() + counts.size() / 2, counts.end());
  const double typical = counts[counts.size() / 2];
  // The steady seconds in runs of neighbours: within a run the samples'
  // spacing is measured from its first to its last, whatever the clumps.
  int steady_seconds = 0;
  long intervals = 0;
  double span = 0;
  std::optional<long> run_end;
  Second run;
  const auto close_run = [&] {
    if (run.count > 1) intervals += run.count - 1, span += run.last - run.first;
    run = {};
  };
  for (const auto& [number, second] : seconds) {
    if (std::abs(second.count - typical) > kSteadyShare * typical) continue;
    ++steady_seconds;
    if (run_end && *run_end + 1 != number) close_run();
    if (run.count == 0) run.first = second.first;
    run.count += second.count;
    run.last = second.last;
    run_end = number;
  }
  close_run();
  if (steady_seconds < kSteadySecondsNeeded || intervals == 0 || !(span > 0))
    return mean_frame_time(samples);
  return span / static_cast<double>(intervals);
}

BodyTimeline body_timeline(const std::vector<BodySample>& samples) {
  BodyTimeline timeline{frame_time(samples), {}};
  auto& frames = timeline.frames;
  const auto clock = [&] { return static_cast<double>(frames.size()) * timeline.frame_time; };
  for (const BodySample& sample : samples) {
    // Late for its place: the pose before it (or, from the take's start,
    // this first one) holds until the clock reaches it.
    while (sample.time_s - clock() > kTimelineSlack)
      frames.push_back(frames.empty() ? &sample : frames.back());
    // Early for its place: it arrived in a burst, and shows instead of the
    // older pose the clock had no room for.
    if (!frames.empty() && clock() - sample.time_s > kTimelineSlack)
      frames.back() = &sample;
    else
      frames.push_back(&sample);
  }
  return timeline;
}

}  // namespace orvinta::standin::app

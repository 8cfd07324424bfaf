#include "take_timeline.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace orvinta::standin::logic {
namespace {

constexpr double kDefaultFrameTime = 1.0 / 30.0;
// More frames a second than any capture device sends: a faster stream keeps
// the newest pose of each frame, so that a pose held over a gap costs no more
// than a device's own rate.
constexpr double kShortestFrameTime = 1.0 / 240.0;
// A second counts as steady when its count is this close to the typical one.
constexpr double kSteadyShare = 0.25;
constexpr int kSteadySecondsNeeded = 2;

double mean_frame_time(const std::vector<BodySample>& samples) {
  if (samples.size() < 2) return kDefaultFrameTime;
  const double span = samples.back().time_s - samples.front().time_s;
  return span > 0 ? span / static_cast<double>(samples.size() - 1) : kDefaultFrameTime;
}

long second_of(const BodySample& sample) {
  return std::lround(std::floor(sample.time_s));
}

// Samples per second the samples touch, leaving out the first and the last,
// which they may fill only in part.
std::map<long, int> inner_second_counts(const std::vector<BodySample>& samples) {
  std::map<long, int> counts;
  for (const BodySample& sample : samples) counts[second_of(sample)]++;
  if (counts.size() <= 2) return {};
  counts.erase(counts.begin());
  counts.erase(std::prev(counts.end()));
  return counts;
}

// The slope of time over sample number, fitted by least squares within each
// run of steady seconds: clumps of frames read at once even out, where the
// span from a run's first to its last sample would not.
class PooledSlope {
 public:
  void add(long run, double time) {
    if (run != run_) close_run(), run_ = run;
    times_.push_back(time);
  }
  double slope() {
    close_run();
    return spread_ > 0 ? covariance_ / spread_ : 0;
  }

 private:
  void close_run() {
    const auto n = static_cast<double>(times_.size());
    if (n >= 2) {
      const double mean_index = (n - 1) / 2;
      double mean_time = 0;
      for (double t : times_) mean_time += t / n;
      for (std::size_t i = 0; i < times_.size(); ++i) {
        const double di = static_cast<double>(i) - mean_index;
        covariance_ += di * (times_[i] - mean_time);
        spread_ += di * di;
      }
    }
    times_.clear();
  }
  long run_ = -1;
  std::vector<double> times_;
  double covariance_ = 0, spread_ = 0;
};

double steady_frame_time(const std::vector<BodySample>& samples) {
  const std::map<long, int> counts = inner_second_counts(samples);
  if (counts.empty()) return mean_frame_time(samples);
  std::vector<int> sorted;
  for (const auto& [second, count] : counts) sorted.push_back(count);
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double typical = sorted[sorted.size() / 2];
  // Steady seconds, numbered by the run of neighbours they belong to.
  std::map<long, long> run_of;
  long run = -1, last_second = 0;
  for (const auto& [second, count] : counts) {
    if (std::abs(count - typical) > kSteadyShare * typical) continue;
    if (run < 0 || second != last_second + 1) ++run;
    run_of[second] = run;
    last_second = second;
  }
  if (run_of.size() < static_cast<std::size_t>(kSteadySecondsNeeded))
    return mean_frame_time(samples);
  PooledSlope slope;
  for (const BodySample& sample : samples)
    if (const auto it = run_of.find(second_of(sample)); it != run_of.end())
      slope.add(it->second, sample.time_s);
  const double fitted = slope.slope();
  return fitted > 0 ? fitted : mean_frame_time(samples);
}

}  // namespace

double frame_time(const std::vector<BodySample>& samples) {
  return std::max(steady_frame_time(samples), kShortestFrameTime);
}

BodyTimeline body_timeline(const std::vector<BodySample>& samples) {
  BodyTimeline timeline{frame_time(samples), {}};
  auto& frames = timeline.frames;
  const double half_frame = timeline.frame_time / 2;
  const auto clock = [&] { return static_cast<double>(frames.size()) * timeline.frame_time; };
  // Once the clock has had to win, it is brought back to the stream's own
  // time, so that the files do not stay a slack apart after a stall.
  bool catching_up = false;
  for (const BodySample& sample : samples) {
    // Late for its place: the pose before it (or, from the take's start,
    // this first one) holds until the clock reaches it.
    if (sample.time_s - clock() > kTimelineSlack)
      while (sample.time_s - clock() > half_frame)
        frames.push_back(frames.empty() ? &sample : frames.back());
    // Early for its place: it arrived in a burst, and shows instead of the
    // older pose the clock had no room for.
    const double early = clock() - sample.time_s;
    catching_up =
        !frames.empty() && (early > kTimelineSlack || (catching_up && early > half_frame));
    if (catching_up)
      frames.back() = &sample;
    else
      frames.push_back(&sample);
  }
  return timeline;
}

}  // namespace orvinta::standin::logic

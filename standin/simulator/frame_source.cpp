/*
 * Hands out a client's frames one at a time, each with its due time, either by merging tracks or
 * by replaying a shared list. Nothing here waits: the caller does the pacing.
 */
#include "simulator/frame_source.h"

namespace orvinta::sim {

MergedSource::MergedSource(std::vector<Track> tracks)
    : tracks_(std::move(tracks)), next_index_(tracks_.size(), 0) {}

std::optional<TimedFrame> MergedSource::next() {
  int best = -1;
  double best_time = 0.0;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    if (!(tracks_[i].rate > 0.0)) continue;
    // Computed from the index, not summed, so rounding errors do not build up.
    const double due = static_cast<double>(next_index_[i]) / tracks_[i].rate;
    if (best < 0 || due < best_time) {
      best = static_cast<int>(i);
      best_time = due;
    }
  }
  if (best < 0) return std::nullopt;
  const auto b = static_cast<std::size_t>(best);
  std::optional<std::string> line = tracks_[b].frame(next_index_[b]);
  // The index stays put at the end, so a further call asks the same track again.
  if (!line) return std::nullopt;
  ++next_index_[b];
  return TimedFrame{best_time, tracks_[b].kind, std::move(*line)};
}

ReplaySource::ReplaySource(std::shared_ptr<const std::vector<RecordedLine>> lines, double rate,
                           bool loop)
    : lines_(std::move(lines)), rate_(rate), loop_(loop) {}

std::optional<TimedFrame> ReplaySource::next() {
  if (lines_->empty() || !(rate_ > 0.0)) return std::nullopt;
  if (!loop_ && index_ >= lines_->size()) return std::nullopt;
  const RecordedLine& line = (*lines_)[index_ % lines_->size()];
  const double due = static_cast<double>(index_) / rate_;
  ++index_;
  return TimedFrame{due, line.kind, line.text};
}

}  // namespace orvinta::sim

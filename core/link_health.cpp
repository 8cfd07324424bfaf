/*
 * Counts a link's events as they come and turns them into a snapshot on request. Adding a time
 * trims its deque, while stats() is const and searches past expired times instead. Both rely on
 * times that do not run backwards between calls.
 */
#include "core/link_health.h"

#include <algorithm>

namespace orvinta::core {

void LinkHealth::Kind::count(double now) {
  ++total;
  // The time just added lies inside the window, so the trimming stops there at the latest and
  // front() has an element to read.
  recent.push_back(now);
  while (recent.front() <= now - kRateWindow) recent.pop_front();
}

double LinkHealth::Kind::rate(double now) const {
  // A time exactly one window old is left out: at 5.0, a frame from 4.0 no longer counts.
  const auto first_recent = std::upper_bound(recent.begin(), recent.end(), now - kRateWindow);
  return static_cast<double>(recent.end() - first_recent) / kRateWindow;
}

void LinkHealth::count_frame(FrameKind kind, double now) {
  (kind == FrameKind::Face ? face_ : body_).count(now);
  last_frame_ = now;
  last_arrival_ = now;
}

void LinkHealth::count_drop(const Drop& drop) {
  ++dropped_;
  last_drop_ = describe(drop);
}

void LinkHealth::count_drop(const Drop& drop, double now) {
  count_drop(drop);
  recent_drops_.push_back(now);
  while (recent_drops_.front() <= now - kRateWindow) recent_drops_.pop_front();
}

void LinkHealth::count_host_refusal(std::uint64_t line, std::string_view error, double now) {
  // last_frame_ stays as it was, so seconds_since_frame keeps growing.
  ++host_refused_;
  last_host_refusal_ = "line " + std::to_string(line) + ": " + describe_host_refusal(error);
  // The server is not silent when the host refuses what it sends.
  last_arrival_ = now;
}

void LinkHealth::note_item(std::string_view item, double now) {
  const auto line_end = item.rfind('\n');
  if (line_end == std::string_view::npos) {
    if (!unended_) unended_ = UnendedLine{now, now, 0};
    unended_->bytes += item.size();
    unended_->last_growth = now;
    return;
  }
  // For `ab\ncde`, line_end is 2 and 3 bytes remain; they replace whatever line was open before.
  const std::size_t after = item.size() - line_end - 1;
  if (after == 0)
    unended_.reset();
  else
    unended_ = UnendedLine{now, now, after};
}

LinkStats LinkHealth::stats(double now) const {
  LinkStats s;
  s.body_frames = body_.total;
  s.face_frames = face_.total;
  s.dropped_lines = dropped_;
  s.last_drop = last_drop_;
  s.host_refused_frames = host_refused_;
  s.last_host_refusal = last_host_refusal_;
  s.body_fps = body_.rate(now);
  s.face_fps = face_.rate(now);
  if (last_frame_) s.seconds_since_frame = std::max(0.0, now - *last_frame_);
  s.seconds_silent = std::max(0.0, now - last_arrival_.value_or(came_up_));
  s.recent_drops = recent_drops_.end() -
                   std::upper_bound(recent_drops_.begin(), recent_drops_.end(), now - kRateWindow);
  // A line begun at 2.0 that last grew at 2.75 is reported from 3.0 to 3.75.
  if (unended_ && now - unended_->since >= kRateWindow &&
      now - unended_->last_growth <= kRateWindow)
    s.unended_line_bytes = unended_->bytes;
  return s;
}

}  // namespace orvinta::core

// What one recording (a take) held, counted from its start to its end: the
// device calls the host took, the frames it refused, the lines dropped and
// why, the longest wait between applied frames, the links lost, and how it
// ended. Pure: the caller passes the time in (seconds on any steady clock).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/drop_reason.h"
#include "core/frame_kind.h"

namespace orvinta::core {

// How a take ended. RefusedCall: the host refused a call of the avatar's
// set-up, so the devices drive no avatar.
enum class TakeEnd { Stop, Disconnect, LinkLost, AvatarDeleted, RefusedCall };

// "Stop", "Disconnect", "lost link", "deleted avatar", "refused call": what
// scripts read.
std::string_view take_end_name(TakeEnd end);

struct TakeReport {
  double seconds = 0;
  long body_frames = 0;  // body device calls the host took
  long face_frames = 0;  // face device calls the host took
  long refused_frames = 0;
  long dropped_lines = 0;
  std::map<std::string, long> drop_reasons;  // drop_cause_name() -> lines
  double longest_gap = 0;                    // seconds between two applied frames of one kind
  long link_losses = 0;
  TakeEnd ended_by = TakeEnd::Stop;
};

class TakeTally {
 public:
  // A take starts: everything counts from zero. Nothing counts before.
  void begin(double now);
  bool running() const { return started_.has_value(); }

  // Each counts only while a take runs.
  void count_applied(FrameKind kind, double now);
  void count_refused();
  void count_drop(const DropReason& reason);
  void count_link_loss();

  // The report of the take that ends now; the tally stops counting.
  // Nothing when no take ran.
  std::optional<TakeReport> finish(double now, TakeEnd end);

 private:
  struct KindGaps {
    std::optional<double> last;
    double longest = 0;
  };
  std::optional<double> started_;
  TakeReport report_;
  KindGaps body_, face_;
};

// "Take: 12.4 s · body 1488 · face 744 · 2 lines dropped (not JSON) ·
// longest gap 0.12 s · ended by Stop"
std::string take_report_text(const TakeReport& report);

}  // namespace orvinta::core

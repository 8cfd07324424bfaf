// The host window's status bar: messages on the left, kept apart from the
// permanent fields on the right (link, capture, frame rates, link counts).
#pragma once

#include <QStatusBar>
#include <QString>

#include "frame_tally.h"
#include "host_link_stats.h"
#include "mocap_manager.h"
#include "rate_meter.h"

namespace orvinta::standin::app {

class ElidedLabel;

// What the capture field shows besides the state.
struct CaptureField {
  MocapState state = MocapState::Idle;
  double elapsed_s = 0;  // while recording
  QString take_name;     // while recording
};

class HostStatusBar : public QStatusBar {
 public:
  explicit HostStatusBar(QWidget* parent);

  // Replaces the message; it stays until the next one.
  void show_message(const QString& message, bool error = false);
  QString message() const;
  // The message as the bar shows it: whole, or ending in an ellipsis.
  QString shown_message() const;
  void refresh(const HostLinkStats& link, const CaptureField& capture, const FrameTally& tally);

  QString counts_text() const;

 private:
  ElidedLabel* add_field(const char* object_name);

  ElidedLabel *message_, *link_, *capture_, *rates_, *counts_;
  // Frames of each kind as they arrive, driven devices or not.
  logic::RateMeter body_rate_, face_rate_;
};

}  // namespace orvinta::standin::app

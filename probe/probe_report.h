// What the probe prints: as text for a person, or one JSON object per line for
// a script. Every line goes to the sink whole.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/drop_reason.h"
#include "core/link_health.h"
#include "probe/stream_lint.h"

namespace orvinta::probe {

// kNoFrames: the link came up, but nothing came over it. kWarned: with
// --strict, a clean stream that gave a warning.
enum ExitCode {
  kClean = 0,
  kDropped = 1,
  kNoConnection = 2,
  kBadCommandLine = 3,
  kNoFrames = 4,
  kWarned = 5,
};

struct ProbeSummary {
  double seconds = 0;  // since the link came up
  std::uint64_t lines = 0;
  core::LinkStats stats;
  std::vector<std::pair<std::string, long>> reasons;  // lines dropped per reason, first seen first
  std::vector<std::string> warnings;                  // names, first warned first
  std::uint64_t unended_bytes = 0;  // many bytes at the end without a line end, or 0
  int exit_code = 0;
};

// "420 KB", "1.3 MB": a byte count as a person reads it.
QString byte_amount(std::uint64_t bytes);

// The first characters of a line for a report, control characters escaped.
QString line_excerpt(std::string_view text, int characters = 80);

class ProbeReport {
 public:
  using Sink = std::function<void(const QString& line)>;
  ProbeReport(bool json, Sink sink) : json_(json), sink_(std::move(sink)) {}

  void connected(const QString& server);
  void connect_failed(const QString& server, const QString& error);
  void rates(double seconds, const core::LinkStats& stats);
  // Once a second while bytes come without a line end.
  void receiving_without_line_end(std::uint64_t bytes);
  // The link ended by the server's side: closed, or broken with `error`.
  void link_closed(double seconds, const QString& error);
  // A reason not seen before in this run.
  void new_drop(const core::Drop& drop);
  void warning(const LintWarning& warning);
  void summary(const ProbeSummary& summary);

 private:
  bool json_;
  Sink sink_;
};

}  // namespace orvinta::probe

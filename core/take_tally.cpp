/*
 * Counts what happens during one take and turns the result into a line of text. A take runs while
 * started_ holds a time: begin() wipes the tally and sets it, the count functions do nothing
 * without it, and finish() hands out the report and wipes everything again. Counts gather in
 * report_ as they come, while its length, longest gap and ending are filled in only by finish().
 * take_report_text() works from a finished report alone and needs no tally.
 */
#include "core/take_tally.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace orvinta::core {
namespace {

struct EndName {
  TakeEnd end;
  std::string_view name;    // for scripts
  std::string_view phrase;  // after "ended by"
};

constexpr EndName kEndNames[] = {
    {TakeEnd::Stop, "Stop", "Stop"},
    {TakeEnd::Disconnect, "Disconnect", "Disconnect"},
    {TakeEnd::LinkLost, "lost link", "a lost link"},
    {TakeEnd::AvatarDeleted, "deleted avatar", "a deleted avatar"},
    {TakeEnd::RefusedCall, "refused call", "a refused call"},
};

const EndName& end_name(TakeEnd end) {
  for (const auto& entry : kEndNames)
    if (entry.end == end) return entry;
  // A value missing from the table reads as Stop, so the callers get a valid entry either way.
  return kEndNames[0];
}

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string lines(long count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// "2 lines dropped (not JSON)", "3 lines dropped (2 not JSON, 1 not valid UTF-8)":
// the most frequent cause first.
std::string dropped_text(const TakeReport& report) {
  // Copied out of the map, whose order is by name, to be sorted by count; the stable sort leaves
  // causes with equal counts in name order.
  std::vector<std::pair<std::string, long>> causes(report.drop_reasons.begin(),
                                                   report.drop_reasons.end());
  std::stable_sort(causes.begin(), causes.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text = lines(report.dropped_lines) + " dropped";
  if (causes.empty()) return text;
  text += " (";
  for (std::size_t i = 0; i < causes.size(); ++i) {
    if (i > 0) text += ", ";
    // A lone cause goes without its count, which the total in front already gives.
    if (causes.size() > 1) text += std::to_string(causes[i].second) + " ";
    text += causes[i].first;
  }
  return text + ")";
}

}  // namespace

std::string_view take_end_name(TakeEnd end) {
  return end_name(end).name;
}

void TakeTally::begin(double now) {
  *this = TakeTally{};
  started_ = now;
}

void TakeTally::count_applied(FrameKind kind, double now) {
  if (!running()) return;
  auto& gaps = kind == FrameKind::Face ? face_ : body_;
  // The first frame of a kind only sets the mark, so the wait since begin() is no gap. Body frames
  // at 2.0, 2.1 and 2.5 s give a longest gap of 0.4, whatever face frames came between.
  if (gaps.last) gaps.longest = std::max(gaps.longest, now - *gaps.last);
  gaps.last = now;
  ++(kind == FrameKind::Face ? report_.face_frames : report_.body_frames);
}

void TakeTally::count_refused() {
  if (running()) ++report_.refused_frames;
}

void TakeTally::count_drop(const DropReason& reason) {
  if (!running()) return;
  ++report_.dropped_lines;
  ++report_.drop_reasons[std::string(drop_cause_name(reason.cause))];
}

void TakeTally::count_link_loss() {
  if (running()) ++report_.link_losses;
}

std::optional<TakeReport> TakeTally::finish(double now, TakeEnd end) {
  if (!running()) return std::nullopt;
  TakeReport report = report_;
  report.seconds = std::max(0.0, now - *started_);
  // A gap is measured only when a frame arrives, so the silence between the last frame and now is
  // not in it.
  report.longest_gap = std::max(body_.longest, face_.longest);
  report.ended_by = end;
  *this = TakeTally{};
  return report;
}

std::string take_report_text(const TakeReport& report) {
  std::string text = "Take: " + fixed(report.seconds, 1) + " s · body " +
                     std::to_string(report.body_frames) + " · face " +
                     std::to_string(report.face_frames);
  if (report.refused_frames > 0)
    text += " · " + std::to_string(report.refused_frames) + " refused by the host";
  if (report.dropped_lines > 0) text += " · " + dropped_text(report);
  text += " · longest gap " + fixed(report.longest_gap, 2) + " s";
  if (report.link_losses > 0)
    text += " · link lost " + std::to_string(report.link_losses) +
            (report.link_losses == 1 ? " time" : " times");
  return text + " · ended by " + std::string(end_name(report.ended_by).phrase);
}

}  // namespace orvinta::core

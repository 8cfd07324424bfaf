// A take's tally: what counts from its start to its end, and the line the
// panel logs for it.
#include "core/take_tally.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvinta::core {
namespace {

// One step of a scripted take. `at` reaches the tally only for Body and Face; the other kinds are
// counted without a time, so theirs only shows the order to the reader.
struct Event {
  double at;
  enum { Body, Face, Refused, NotJson, NotUtf8, WrongCount, LinkLoss } what;
};

// Plays the events into the tally in list order. It neither begins nor finishes a take, so the
// same helper serves for events before, during and after one.
void feed(TakeTally& tally, const std::vector<Event>& events) {
  for (const Event& e : events) {
    switch (e.what) {
      case Event::Body:
        tally.count_applied(FrameKind::Body, e.at);
        break;
      case Event::Face:
        tally.count_applied(FrameKind::Face, e.at);
        break;
      case Event::Refused:
        tally.count_refused();
        break;
      case Event::NotJson:
        tally.count_drop(DropReason{DropCause::NotJson});
        break;
      case Event::NotUtf8:
        tally.count_drop(DropReason{DropCause::NotUtf8});
        break;
      case Event::WrongCount:
        // The two numbers travel with the reason, but the expected report names the cause without
        // them, so that drops with different numbers would still fall under one heading.
        tally.count_drop(DropReason{DropCause::WrongCount, 353, 354});
        break;
      case Event::LinkLoss:
        tally.count_link_loss();
        break;
    }
  }
}

// One take from script to report: `text` is the whole logged line, and `reasons` holds the dropped
// lines by cause, empty when none were dropped.
struct TakeCase {
  const char* name;
  std::vector<Event> before;  // before the take's start: never counted
  std::vector<Event> during;
  double start, end;
  TakeEnd ended_by;
  std::string text;
  std::map<std::string, long> reasons;
};

TEST(take_tally, counts_from_start_to_end_and_says_so_in_one_line) {
  // In the stalled face case the gap is 0.37 - 0.01 = 0.36 s between two face frames; the body's
  // own widest is 0.34, and mixing both kinds would give 0.33. Time after the last frame is no
  // gap: a take ending at 13.4 with its last frame at 1.2 still reports 0.20. A single cause of
  // drops stands without a count in the brackets, while several are listed with theirs, largest
  // first. Drops, refusals and link losses are left out of the line when there were none.
  const TakeCase cases[] = {
      {"empty_take",
       {},
       {},
       2.0,
       2.5,
       TakeEnd::Stop,
       "Take: 0.5 s · body 0 · face 0 · longest gap 0.00 s · ended by Stop",
       {}},
      {"frames_before_the_start_are_not_the_takes",
       {{0.5, Event::Body}, {0.6, Event::NotJson}, {0.7, Event::Refused}, {0.8, Event::LinkLoss}},
       {{1.0, Event::Body}, {1.1, Event::Face}, {1.2, Event::Body}},
       1.0,
       13.4,
       TakeEnd::Stop,
       "Take: 12.4 s · body 2 · face 1 · longest gap 0.20 s · ended by Stop",
       {}},
      // The face stalls while the body goes on: the gap is the face's.
      {"longest_gap_is_of_one_kind",
       {},
       {{0.00, Event::Body},
        {0.01, Event::Face},
        {0.02, Event::Body},
        {0.04, Event::Body},
        {0.37, Event::Face},
        {0.38, Event::Body}},
       0.0,
       1.0,
       TakeEnd::Disconnect,
       "Take: 1.0 s · body 4 · face 2 · longest gap 0.36 s · ended by Disconnect",
       {}},
      {"one_cause_of_drops",
       {},
       {{0.1, Event::Body}, {0.2, Event::NotJson}, {0.3, Event::NotJson}},
       0.0,
       0.3,
       TakeEnd::Stop,
       "Take: 0.3 s · body 1 · face 0 · 2 lines dropped (not JSON) · longest gap 0.00 s · "
       "ended by Stop",
       {{"not JSON", 2}}},
      {"several_causes_the_most_first_and_counts_without_their_numbers",
       {},
       {{0.1, Event::NotUtf8}, {0.2, Event::WrongCount}, {0.3, Event::WrongCount}},
       0.0,
       1.0,
       TakeEnd::Stop,
       "Take: 1.0 s · body 0 · face 0 · 3 lines dropped (2 wrong number of values, 1 not valid "
       "UTF-8) · longest gap 0.00 s · ended by Stop",
       {{"wrong number of values", 2}, {"not valid UTF-8", 1}}},
      {"refused_frames_and_a_lost_link",
       {},
       {{0.1, Event::Body}, {0.2, Event::Refused}, {0.3, Event::LinkLoss}},
       0.0,
       0.4,
       TakeEnd::LinkLost,
       "Take: 0.4 s · body 1 · face 0 · 1 refused by the host · longest gap 0.00 s · link lost 1 "
       "time · ended by a lost link",
       {}},
      {"one_line_dropped",
       {},
       {{0.1, Event::NotJson}},
       0.0,
       0.1,
       TakeEnd::AvatarDeleted,
       "Take: 0.1 s · body 0 · face 0 · 1 line dropped (not JSON) · longest gap 0.00 s · ended "
       "by a deleted avatar",
       {{"not JSON", 1}}},
  };
  for (const TakeCase& c : cases) {
    // A new tally for each case, so only the `before` events can leak into the take.
    TakeTally tally;
    feed(tally, c.before);
    tally.begin(c.start);
    feed(tally, c.during);
    const auto report = tally.finish(c.end, c.ended_by);
    // The report is optional and is dereferenced next, so a missing one must end the test here.
    ASSERT_TRUE(report) << c.name;
    EXPECT_EQ(take_report_text(*report), c.text) << c.name;
    EXPECT_EQ(report->drop_reasons, c.reasons) << c.name;
    EXPECT_EQ(report->ended_by, c.ended_by) << c.name;
  }
}

// Covers the three states outside a take: before the first begin, after a finish, and between two
// takes. In each, finish returns nothing or the events leave no trace in the next report.
TEST(take_tally, counts_nothing_outside_a_take) {
  TakeTally tally;
  EXPECT_FALSE(tally.finish(1.0, TakeEnd::Stop)) << "no take ran";
  tally.begin(0.0);
  feed(tally, {{0.1, Event::Body}, {0.2, Event::NotJson}});
  ASSERT_TRUE(tally.finish(1.0, TakeEnd::Stop));
  // These arrive after the finish and must neither reopen the old take nor carry over into the
  // next one.
  feed(tally, {{1.1, Event::Body}, {1.2, Event::NotJson}});
  EXPECT_FALSE(tally.finish(2.0, TakeEnd::Stop)) << "a finished take stays finished";
  // The next take starts from zero, with no gap back to the last one's frames.
  tally.begin(5.0);
  feed(tally, {{5.1, Event::Body}});
  // A single body frame leaves the gap at 0: neither the 0.1 s since the start nor the 4.0 s since
  // the stray frame at 1.1 counts, as a gap needs two frames of one kind within the take.
  const auto next = tally.finish(6.0, TakeEnd::Stop);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body_frames, 1);
  EXPECT_EQ(next->dropped_lines, 0);
  EXPECT_EQ(next->longest_gap, 0.0);
}

}  // namespace
}  // namespace orvinta::core

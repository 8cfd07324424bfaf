/*
 * Covers two pieces of logic that need no window: the parser that turns a command script into
 * ordered steps, and the meter that turns a running frame count into a rate. Refused scripts are
 * checked by the exact text of the exception. The meter gets made-up time stamps, so its results
 * do not depend on the clock.
 */
#include <gtest/gtest.h>

#include "command_script.h"
#include "rate_meter.h"

namespace orvinta::standin::app {
namespace {

TEST(host_script, default_script_runs_the_whole_session) {
  const auto steps = logic::parse_command_script(logic::kDefaultCommandScript);
  std::vector<logic::Verb> verbs;
  for (const auto& step : steps) verbs.push_back(step.verb);
  EXPECT_EQ(verbs,
            (std::vector<logic::Verb>{logic::Verb::Menu, logic::Verb::Connect, logic::Verb::Preview,
                                      logic::Verb::Record, logic::Verb::Stop,
                                      logic::Verb::Screenshot, logic::Verb::Quit}));
  EXPECT_TRUE(steps[1].args.empty()) << "connects to --server, else 127.0.0.1:8765";
  EXPECT_EQ(steps[2].seconds, 3.0);
}

TEST(host_script, separators_and_comments) {
  const auto steps =
      logic::parse_command_script("connect 10.0.0.2:9000 ; wait 0.5 # settle\n\n  # nothing\nquit");
  // Ends the test on a wrong count, as the indexes below would reach past the end of the list.
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1].seconds, 0.5);
  EXPECT_EQ(steps[2].line, 5);
  // A ';' in a comment is the comment's: the step after it is not run.
  std::vector<logic::Verb> verbs;
  for (const auto& step : logic::parse_command_script("wait 1 # then; quit\nstop"))
    verbs.push_back(step.verb);
  EXPECT_EQ(verbs, (std::vector<logic::Verb>{logic::Verb::Wait, logic::Verb::Stop}));
}

TEST(host_script, rejects_bad_steps_naming_them) {
  const std::pair<const char*, const char*> cases[] = {
      {"jump", "step 1: unknown command 'jump'"},
      {"quit\npreview", "step 2: 'preview' takes 1 argument(s), got 0"},
      {"wait -1", "step 1: '-1' is not a duration in seconds"},
      {"record 3s", "step 1: '3s' is not a duration in seconds"},
      {"stop now", "step 1: 'stop' takes 0 argument(s), got 1"},
  };
  for (const auto& [text, message] : cases) {
    try {
      logic::parse_command_script(text);
      // Reached when nothing was thrown; without it a bad script that parses would pass unnoticed.
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(rate_meter, counts_frames_per_second_and_restarts_on_a_new_device) {
  logic::RateMeter meter(std::chrono::seconds(1));
  const auto t0 = logic::RateMeter::Clock::time_point{};
  EXPECT_EQ(meter.rate(), 0.0);
  // The count grows by 3 every 100 ms, so a full one-second window gives 30 frames a second.
  for (int i = 0; i <= 20; ++i) meter.sample(i * 3, t0 + std::chrono::milliseconds(100 * i));
  EXPECT_NEAR(meter.rate(), 30.0, 1e-9);
  // The count drops from 60 to 5, which reads as a new device: the old samples no longer count,
  // and one sample alone gives no rate.
  meter.sample(5, t0 + std::chrono::milliseconds(2100));
  EXPECT_EQ(meter.rate(), 0.0);
}

}  // namespace
}  // namespace orvinta::standin::app

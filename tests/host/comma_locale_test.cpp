// The host's take files and script in a session whose C library locale writes
// a decimal comma (QApplication takes the locale from the environment).
#include "comma_locale.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "bvh_writer.h"
#include "command_script.h"
#include "face_csv_writer.h"
#include "take_fixture.h"

namespace orvinta::standin::app {
namespace {

struct TakeText {
  std::string bvh, csv;
};

TakeText take_text(const Take& take) {
  std::ostringstream bvh, csv;
  logic::write_bvh(bvh, take);
  logic::write_face_csv(csv, take);
  return {bvh.str(), csv.str()};
}

TEST(comma_locale, a_take_is_written_byte_for_byte_as_in_the_c_locale) {
  const Take take = test::capture_take(6);
  // Written before CommaLocale is built, so that the reference can't pick up its decimal commas;
  // taken later, both texts could be wrong alike and still match.
  const TakeText c_locale = take_text(take);
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << test::kNoCommaLocale;
  const TakeText written = take_text(take);
  EXPECT_EQ(written.bvh, c_locale.bvh);
  EXPECT_EQ(written.csv, c_locale.csv);
}

TEST(comma_locale, script_durations_keep_their_decimal_point) {
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << test::kNoCommaLocale;
  // The last two steps add an exponent and a leading plus sign to the plain decimals: 2e-1 is 0.2
  // and +3 is 3.
  const auto steps = logic::parse_command_script("record 1.5; wait 0.25; preview 2e-1; wait +3");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].seconds, 1.5);
  EXPECT_EQ(steps[1].seconds, 0.25);
  EXPECT_EQ(steps[2].seconds, 0.2);
  EXPECT_EQ(steps[3].seconds, 3.0);
  // A decimal comma is refused even while the locale writes one, so a script reads the same under
  // both.
  EXPECT_THROW(logic::parse_command_script("record 1,5"), std::invalid_argument);
}

}  // namespace
}  // namespace orvinta::standin::app

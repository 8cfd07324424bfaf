// The device lists the bridge fills again frame after frame: what a device
// got must never change behind its back, and what it let go must read as
// the new frame, to the bit.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/host_api.h"

namespace py = pybind11;

namespace orvinta::host {
namespace {

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

void expect_holds(const py::list& list, const std::vector<double>& values) {
  ASSERT_EQ(list.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(PyFloat_CheckExact(list[i].ptr())) << i;
    EXPECT_EQ(bits(PyFloat_AS_DOUBLE(list[i].ptr())), bits(values[i])) << i;
  }
}

const std::vector<std::vector<double>> kFrames = {
    {1.5, 0.0, 7.25, std::numeric_limits<double>::quiet_NaN()},
    {1.5, -0.0, 8.0, std::numeric_limits<double>::quiet_NaN()},  // -0.0 is not 0.0
    {2.5, -0.0, 8.0, 1.0},
    {2.5, 3.0, 8.0, 1.0},
};

TEST(number_list, a_list_let_go_reads_as_each_new_frame) {
  NumberListCache cache;
  PyObject* first = nullptr;
  for (const auto& frame : kFrames) {
    const py::list list = cache.build(frame);
    expect_holds(list, frame);
    if (!first) first = list.ptr();
    EXPECT_EQ(list.ptr(), first) << "the list let go is filled again";
  }
}

TEST(number_list, what_a_device_keeps_never_changes) {
  NumberListCache cache;
  std::vector<py::list> recorded;  // whole lists kept, as a recording does
  for (const auto& frame : kFrames) recorded.push_back(cache.build(frame));
  for (std::size_t i = 0; i < kFrames.size(); ++i) expect_holds(recorded[i], kFrames[i]);
  recorded.clear();
  // One number kept from a list let go: the list is refilled around it.
  const py::object number = cache.build(kFrames[0])[2];
  for (const auto& frame : kFrames) expect_holds(cache.build(frame), frame);
  EXPECT_EQ(PyFloat_AS_DOUBLE(number.ptr()), kFrames[0][2]);
}

TEST(number_list, a_list_the_device_changed_is_mended) {
  NumberListCache cache;
  {
    py::list list = cache.build(kFrames[0]);
    list[0] = py::str("not a number");
    list.append(py::float_(9.0));
  }
  expect_holds(cache.build(kFrames[1]), kFrames[1]);
  {
    py::list list = cache.build(kFrames[2]);
    list[1] = py::str("not a number");
  }
  expect_holds(cache.build(kFrames[2]), kFrames[2]);
  expect_holds(cache.build({}), {});
  expect_holds(cache.build(kFrames[3]), kFrames[3]);
}

}  // namespace
}  // namespace orvinta::host

int main(int argc, char** argv) {
  py::scoped_interpreter python;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

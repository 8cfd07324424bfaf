/*
 * Checks run from coarse to fine and stop at the first fault: presence and list shape, then the
 * count, then the elements in index order, so a single reason comes back even when several hold.
 * Both entry points share the shape and finiteness checks; body values must also match a count
 * exactly and keep their angles below a limit.
 */
#include "core/frame_faults.h"

#include <cmath>
#include <limits>

#include "core/skeleton_tables.h"

namespace orvinta::core {
namespace {

bool is_angle(std::size_t index) {
  // Remainders 0, 1 and 2 within a block are not angles, so the range check passes over them.
  return index % kBlockSize >= 3;
}

std::optional<DropReason> list_fault(const FrameValues& values) {
  if (!values.present) return DropReason{DropCause::NoValues};
  if (!values.is_array) return DropReason{DropCause::ValuesNotList};
  return std::nullopt;
}

std::optional<DropReason> first_not_number(const std::vector<double>& numbers,
                                           DropReason::Element element) {
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (!std::isfinite(numbers[i]))
      return DropReason{.cause = DropCause::NotNumber, .index = i, .element = element};
  return std::nullopt;
}

}  // namespace

std::optional<DropReason> body_values_fault(const FrameValues& values) {
  if (auto fault = list_fault(values)) return fault;
  const auto& numbers = values.numbers;
  if (numbers.size() != kBodyValueCount)
    return DropReason{
        .cause = DropCause::WrongCount, .count = numbers.size(), .expected = kBodyValueCount};
  if (auto fault = first_not_number(numbers, DropReason::Element::BodyValue)) return fault;
  // A magnitude equal to kFloatLimit is refused too, whatever its sign.
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (is_angle(i) && !(std::fabs(numbers[i]) < kFloatLimit))
      return DropReason{.cause = DropCause::AngleOutOfRange,
                        .index = i,
                        .element = DropReason::Element::BodyValue};
  return std::nullopt;
}

std::optional<DropReason> face_values_fault(const FrameValues& values, std::size_t max_weights) {
  if (auto fault = list_fault(values)) return fault;
  const auto& numbers = values.numbers;
  // Fewer weights than the maximum, even none, are no fault.
  if (numbers.size() > max_weights)
    return DropReason{.cause = DropCause::WrongCount,
                      .count = numbers.size(),
                      .expected = max_weights,
                      .at_most = true};
  return first_not_number(numbers, DropReason::Element::FaceWeight);
}

}  // namespace orvinta::core

/*
 * Turns the reason a line was dropped into text, and sharpens a vague reason by looking at the
 * line's own bytes. Callers pass a parse failure through name_cause first, which may swap its
 * cause for a closer one; describe and drop_cause_name then look the cause up, with its numbers or
 * without. Causes that need no numbers share one table, so both give them the same words. Nothing
 * here keeps state between calls.
 */
#include "core/drop_reason.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/byte_order_mark.h"
#include "core/face_weight_tables.h"
#include "core/json_blank.h"
#include "core/skeleton_tables.h"

namespace orvinta::core {
namespace {

struct CauseText {
  DropCause cause;
  std::string_view text;
};

// The causes whose text carries no number.
constexpr CauseText kFixedTexts[] = {
    {DropCause::NotUtf8, "not valid UTF-8"},
    {DropCause::NotJson, "not JSON"},
    {DropCause::NotOneValue, "not exactly one value"},
    {DropCause::NotObject, "not an object"},
    {DropCause::NoType, "no \"type\""},
    {DropCause::NoValues, "no \"values\""},
    {DropCause::ValuesNotList, "\"values\" not a list"},
    {DropCause::LineTooLong, "line over 1 MiB"},
    {DropCause::CutOff, "no line feed before the link closed"},
    {DropCause::EndNeverCame, "cut off: its end never came"},
    {DropCause::StartsInsideFrame,
     "starts inside a frame: data lost before it reached the plug-in"},
    {DropCause::Utf16, "UTF-16 text, not UTF-8"},
    {DropCause::NulByte, "a NUL byte"},
};

// The code units looked at to tell UTF-16 text: enough for a frame's start.
constexpr std::size_t kUtf16UnitsLooked = 32;

std::string_view without_utf16_mark(std::string_view line) {
  // The mark is two non-NUL bytes, so left in place it would fail the first pair of the NUL
  // pattern.
  if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF")) line.remove_prefix(2);
  return line;
}

// ASCII text written as UTF-16, either byte order: one byte of each pair NUL,
// the other not. A UTF-16 line feed leaves its NUL at the start of the next
// line, so a line may begin at either byte of a pair.
bool looks_like_utf16(std::string_view line) {
  line = without_utf16_mark(line);
  const std::size_t units = std::min(line.size() / 2, kUtf16UnitsLooked);
  // Fewer than four bytes are too little to show a pattern; an odd last byte is ignored by the
  // halving above.
  if (units < 2) return false;
  // Where char is signed, a byte of 0x80 or more would be negative and pass the ASCII test without
  // this cast.
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(line[at]); };
  for (const std::size_t nul_at : {std::size_t{0}, std::size_t{1}}) {
    bool all = true;
    for (std::size_t unit = 0; unit < units && all; ++unit) {
      const unsigned char nul = byte(2 * unit + nul_at), ascii = byte(2 * unit + 1 - nul_at);
      all = nul == 0 && ascii != 0 && ascii < 0x80;
    }
    if (all) return true;
  }
  return false;
}

bool names_bytes(DropCause cause) {
  return cause == DropCause::NotJson || cause == DropCause::NotOneValue ||
         cause == DropCause::NotUtf8 || cause == DropCause::CutOff;
}

bool starts_inside_frame(std::string_view line) {
  const auto first = first_non_json_blank(line);
  if (first == std::string_view::npos || line[first] == '{') return false;
  // A byte-order mark before the frame is the server's own mistake.
  if (starts_with_byte_order_mark(line.substr(first))) return false;
  // A tail such as `0.5, 1]}` counts, while `[1, 2]` does not, as it holds no closing brace.
  return line.find('}', first) != std::string_view::npos;
}

// " (rightarm, rotation about z)", " (jawOpen)", or nothing.
std::string element_name(const DropReason& reason) {
  using Element = DropReason::Element;
  if (reason.element == Element::FaceWeight && reason.index < kFaceWeightCount)
    return " (" + std::string(face_weight_names[reason.index]) + ")";
  // A face weight index past the table lands here too and gets no name, so the lookups below stay
  // in range.
  if (reason.element != Element::BodyValue || reason.index >= kBodyValueCount) return {};
  constexpr const char* kOffsets[kBlockSize] = {"position x",       "position y",
                                                "position z",       "rotation about x",
                                                "rotation about y", "rotation about z"};
  // The quotient picks the bone and the remainder the axis: in blocks of six, index 89 is block
  // 14, offset 5, "rotation about z".
  const auto& bone = bone_records[reason.index / kBlockSize];
  return " (" + std::string(bone.name) + ", " + kOffsets[reason.index % kBlockSize] + ")";
}

}  // namespace

std::string describe(const DropReason& reason) {
  switch (reason.cause) {
    case DropCause::WrongCount:
      return std::to_string(reason.count) + " values, " + (reason.at_most ? "at most " : "") +
             std::to_string(reason.expected) + " expected";
    case DropCause::NotNumber:
      return "not a number at index " + std::to_string(reason.index) + element_name(reason);
    case DropCause::AngleOutOfRange:
      return "angle out of range at index " + std::to_string(reason.index) + element_name(reason);
    default:
      break;
  }
  for (const auto& entry : kFixedTexts)
    if (entry.cause == reason.cause) return std::string(entry.text);
  // Reached only by a cause that has neither a case above nor a row in the table.
  return "dropped";
}

// The view points at text with static lifetime, so it outlives the call.
std::string_view drop_cause_name(DropCause cause) {
  switch (cause) {
    case DropCause::WrongCount:
      return "wrong number of values";
    case DropCause::NotNumber:
      return "not a number";
    case DropCause::AngleOutOfRange:
      return "angle out of range";
    default:
      break;
  }
  for (const auto& entry : kFixedTexts)
    if (entry.cause == cause) return entry.text;
  return "dropped";
}

std::string describe(const Drop& drop) {
  return "line " + std::to_string(drop.line) + ": " + describe(drop.reason);
}

DropReason name_cause(const DropReason& reason, std::string_view line) {
  if (!names_bytes(reason.cause)) return reason;
  // Must come first: a UTF-16 mark is itself invalid UTF-8, and ASCII as UTF-16 is full of NULs,
  // so either check below would claim the line.
  if (looks_like_utf16(line)) return DropReason{DropCause::Utf16};
  if (reason.cause == DropCause::NotUtf8) return reason;
  if (line.find('\0') != std::string_view::npos) return DropReason{DropCause::NulByte};
  // A line ended by the link keeps CutOff even if it also starts inside a frame.
  if (reason.cause != DropCause::CutOff && starts_inside_frame(line))
    return DropReason{DropCause::StartsInsideFrame};
  return reason;
}

std::string describe_host_refusal(std::string_view error) {
  auto first_line = error.substr(0, error.find('\n'));
  if (first_line.size() > kDropTextBytes) {
    // Cut before a character, never inside one: the text goes to Python as UTF-8.
    std::size_t cut = kDropTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(first_line[cut]) & 0xC0) == 0x80) --cut;
    // If a three-byte character starts at byte 319, the cut steps back from 320 to 319 and drops
    // it whole.
    first_line = first_line.substr(0, cut);
  }
  return "host refused the frame: " + std::string(first_line);
}

}  // namespace orvinta::core

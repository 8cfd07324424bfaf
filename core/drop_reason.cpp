#include "core/drop_reason.h"

#include "core/byte_order_mark.h"
#include "core/expression_tables.h"
#include "core/json_blank.h"
#include "core/skeleton_tables.h"

namespace orvinta::stream {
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
    {DropCause::StartsInsideFrame,
     "starts inside a frame: data lost before it reached the plug-in"},
};

// " (rightarm, rotation about z)", " (jawOpen)", or nothing.
std::string element_name(const DropReason& reason) {
  using Element = DropReason::Element;
  if (reason.element == Element::FaceWeight && reason.index < tables::kExpressionCount)
    return " (" + std::string(tables::face_weight_names[reason.index]) + ")";
  if (reason.element != Element::BodyValue || reason.index >= tables::kBodyValueCount) return {};
  constexpr const char* kOffsets[tables::kBlockSize] = {"position x",       "position y",
                                                        "position z",       "rotation about x",
                                                        "rotation about y", "rotation about z"};
  const auto& bone = tables::bone_records[reason.index / tables::kBlockSize];
  return " (" + std::string(bone.name) + ", " + kOffsets[reason.index % tables::kBlockSize] + ")";
}

std::string describe_cause(const DropReason& reason) {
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
  return "dropped";
}

}  // namespace

std::string describe(const DropReason& reason) {
  std::string text = describe_cause(reason);
  if (!reason.joined_items) return text;
  return text + "; joined from two data items: data the host lost between them may be the cause";
}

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

DropReason blame_lost_start(const DropReason& reason, std::string_view line) {
  if (reason.cause != DropCause::NotJson && reason.cause != DropCause::NotOneValue) return reason;
  const auto first = first_non_json_blank(line);
  if (first == std::string_view::npos || line[first] == '{') return reason;
  // A byte-order mark before the frame is the server's own mistake.
  if (starts_with_byte_order_mark(line.substr(first))) return reason;
  if (line.find('}', first) == std::string_view::npos) return reason;
  return DropReason{DropCause::StartsInsideFrame};
}

std::string describe_host_refusal(std::string_view error) {
  auto first_line = error.substr(0, error.find('\n'));
  if (first_line.size() > kDropTextBytes) {
    // Cut before a character, never inside one: the text goes to Python as UTF-8.
    std::size_t cut = kDropTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(first_line[cut]) & 0xC0) == 0x80) --cut;
    first_line = first_line.substr(0, cut);
  }
  return "host refused the frame: " + std::string(first_line);
}

}  // namespace orvinta::stream

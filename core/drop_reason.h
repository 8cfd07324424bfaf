// Why a received line gave the devices nothing: one short text per cause, for
// the panel's status line and the stream probe. Worked out only for lines that
// already failed, so good frames pay nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvinta::core {

enum class DropCause {
  NotUtf8,
  NotJson,
  NotOneValue,
  NotObject,
  NoType,
  NoValues,
  ValuesNotList,
  WrongCount,
  NotNumber,
  AngleOutOfRange,
  LineTooLong,
  CutOff,
  EndNeverCame,
  StartsInsideFrame,
  Utf16,
  NulByte,
};

struct DropReason {
  DropCause cause = DropCause::NotJson;
  std::size_t count = 0;     // WrongCount: the values received
  std::size_t expected = 0;  // WrongCount: the values a frame of its kind holds
  bool at_most = false;      // WrongCount: fewer than `expected` would do
  std::size_t index = 0;     // NotNumber, AngleOutOfRange: the first bad element
  // NotNumber, AngleOutOfRange: what the element is, so the reason can name
  // the bone and axis, or the face weight.
  enum class Element { Unknown, BodyValue, FaceWeight } element = Element::Unknown;
};

// "not JSON", "353 values, 354 expected",
// "not a number at index 89 (rightshoulder, rotation about z)"...
std::string describe(const DropReason& reason);

// The line's start as kept for a report: enough bytes for 80 characters.
inline constexpr std::size_t kDropTextBytes = 320;

struct Drop {
  std::uint64_t line = 0;  // counted from 1 since the decoder was made or reset
  DropReason reason;
  std::string_view text;  // the line's first bytes (at most kDropTextBytes), lent for the call
};

// "line 1204: 353 values, 354 expected"
std::string describe(const Drop& drop);

// The cause alone, without the line's numbers: "not JSON", "wrong number of
// values", "not a number"... Lines of one cause add up under it.
std::string_view drop_cause_name(DropCause cause);

// The reason of a line that is not JSON (or not UTF-8, or ended by the link),
// told closer where its bytes show why: UTF-16 text, a NUL byte, or, for a
// line that begins not at a frame's "{" but holds a frame's end, the tail of
// a frame whose start was lost before the plug-in got it (the plug-in keeps
// every byte of a line it was given). Any other reason is returned as it is.
DropReason name_cause(const DropReason& reason, std::string_view line);

// "host refused the frame: RuntimeError: device busy": the first line of the
// host's error, which a traceback may follow.
std::string describe_host_refusal(std::string_view error);

}  // namespace orvinta::core

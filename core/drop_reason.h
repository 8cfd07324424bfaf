// Why a received line gave the devices nothing: one short text per cause, for
// the panel's status line and the stream probe. Worked out only for lines that
// already failed, so good frames pay nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvinta::stream {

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
  StartsInsideFrame,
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
  // The plug-in joined the line from two of the host's data items while the
  // host's client was discarding data: what it lost between them may be the
  // fault, not the server.
  bool joined_items = false;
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

// A line that is no JSON and begins not at a frame's "{" but holds a frame's
// end: the tail of a frame whose start was lost on the way (the host's client
// discarded data, or the server lost its own). `reason` is the line's own.
DropReason blame_lost_start(const DropReason& reason, std::string_view line);

// "host refused the frame: RuntimeError: device busy": the first line of the
// host's error, which a traceback may follow.
std::string describe_host_refusal(std::string_view error);

}  // namespace orvinta::stream

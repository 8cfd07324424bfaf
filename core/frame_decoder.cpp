#include "core/frame_decoder.h"

#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "core/byte_order_mark.h"
#include "core/json_rewrite.h"
#include "core/plain_frame_reader.h"

namespace orvinta::core {

namespace dom = simdjson::dom;

struct FrameDecoder::Impl {
  dom::parser parser;
  std::vector<char> padded;  // the line plus simdjson's padding

  simdjson::simdjson_result<dom::element> parse(std::string_view line);
  // Once the elements of a long line are read: a rare long line must not
  // pin its memory for good.
  void shrink_after(std::string_view line);
  // Reads the padded copy of the last line parsed.
  bool holds_more_than_one_value(std::size_t length);
};

void FrameDecoder::Impl::shrink_after(std::string_view line) {
  if (line.size() <= kKeptBufferBytes) return;
  parser = dom::parser{};
  std::vector<char>().swap(padded);
}

simdjson::simdjson_result<dom::element> FrameDecoder::Impl::parse(std::string_view line) {
  std::size_t needed = line.size() + simdjson::SIMDJSON_PADDING;
  if (padded.size() < needed) padded.resize(needed);
  std::memcpy(padded.data(), line.data(), line.size());
  // Python's json refuses a text that begins with a byte-order mark, and so
  // did simdjson before 3.6; later ones skip it. Refused here, what is a frame
  // does not depend on simdjson's version.
  if (starts_with_byte_order_mark(line)) return simdjson::TAPE_ERROR;
  auto doc = parser.parse(padded.data(), line.size(), false);
  // What simdjson refuses but Python's json reads (huge numbers, lone
  // surrogates, NaN and Infinity) gets a second chance; a line without any
  // such token that failed is not one JSON value.
  if (!doc.error()) return doc;
  if (!rewrite_refused_tokens(std::span<char>(padded.data(), line.size()))) return doc;
  return parser.parse(padded.data(), line.size(), false);
}

namespace {

double element_number(dom::element value) {
  double number = 0;
  if (value.get_double().get(number)) return kNotANumber;  // not a number at all
  return frame_number(number);
}

void read_values(std::optional<dom::element> values, FrameValues& out) {
  out.present = values.has_value();
  out.is_array = out.present && values->is_array();
  out.numbers.clear();
  if (!out.is_array) return;
  dom::array array;
  if (values->get_array().get(array)) return;
  for (dom::element element : array) out.numbers.push_back(element_number(element));
}

bool has_type(dom::object object) {
  for (dom::key_value_pair field : object)
    if (field.key == "type") return true;
  return false;
}

// A "type" that is not a text makes a body frame.
FrameKind kind_of(dom::element type) {
  std::string_view text;
  return type.is_string() && !type.get_string().get(text) ? frame_kind_of(text) : FrameKind::Body;
}

}  // namespace

FrameDecoder::FrameDecoder() : impl_(std::make_unique<Impl>()) {}
FrameDecoder::~FrameDecoder() = default;

LineStatus FrameDecoder::read_line(std::string_view line, Frame& out) {
  // Most lines are frames in the servers' plain layout, read without the full
  // parse; the full parse decides everything else.
  FrameKind kind{};
  if (read_plain_frame(line, kind, out.values)) {
    out.kind = kind;
    return LineStatus::Frame;
  }
  const LineStatus status = read_parsed(line, out);
  impl_->shrink_after(line);
  return status;
}

std::size_t FrameDecoder::retained_bytes() const {
  return impl_->padded.capacity() + impl_->parser.capacity();
}

LineStatus FrameDecoder::read_parsed(std::string_view line, Frame& out) {
  dom::element root;
  if (impl_->parse(line).get(root)) return LineStatus::Invalid;
  dom::object object;
  if (root.get_object().get(object)) return LineStatus::NotFrame;
  // Like a Python dict: where a key occurs twice, the last one counts.
  std::optional<dom::element> type, values;
  for (dom::key_value_pair field : object) {
    if (field.key == "type")
      type = field.value;
    else if (field.key == "values")
      values = field.value;
  }
  if (!type) return LineStatus::NotFrame;
  out.kind = kind_of(*type);
  read_values(values, out.values);
  return LineStatus::Frame;
}

// A first value that parses, and then more: two frames without a line feed
// between them, most often (the second may be cut off by the item's end).
bool FrameDecoder::Impl::holds_more_than_one_value(std::size_t length) {
  dom::document_stream values;
  if (parser.parse_many(reinterpret_cast<const std::uint8_t*>(padded.data()), length, length)
          .get(values))
    return false;
  auto value = values.begin();
  if (!(value != values.end()) || (*value).error()) return false;
  ++value;
  return value != values.end();
}

std::optional<DropReason> FrameDecoder::refusal(std::string_view line) {
  if (!simdjson::validate_utf8(line.data(), line.size())) return DropReason{DropCause::NotUtf8};
  if (starts_with_byte_order_mark(line)) return DropReason{DropCause::NotJson};
  dom::element root;
  const auto error = impl_->parse(line).get(root);
  std::optional<DropReason> reason;
  if (error == simdjson::EMPTY || (error && impl_->holds_more_than_one_value(line.size())))
    reason = DropReason{DropCause::NotOneValue};
  else if (error)
    reason = DropReason{DropCause::NotJson};
  else if (!root.is_object())
    reason = DropReason{DropCause::NotObject};
  else if (!has_type(root.get_object().value_unsafe()))
    reason = DropReason{DropCause::NoType};
  impl_->shrink_after(line);
  return reason;
}

bool FrameDecoder::decode(std::string_view line, Frame& out) {
  return read_line(line, out) == LineStatus::Frame;
}

}  // namespace orvinta::core

/*
 * Cuts a recording into lines and labels each one as a frame or a fault. split_recording passes
 * the lines that hold text to classify_line, which checks UTF-8 before JSON, so a line that fails
 * both counts as BadUtf8. The text is copied into the result, which may outlive the contents it
 * came from.
 */
#include "simulator/recorded_stream.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvinta::sim {

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80           ? 0
                      : (c >> 5) == 0x6  ? 1
                      : (c >> 4) == 0xE  ? 2
                      : (c >> 3) == 0x1E ? 3
                                         : -1;
    // The lead bytes 0xC0 and 0xC1 could only spell ASCII in two bytes, so they are refused here.
    // The last test refuses a sequence cut off by the end of the text, before the loop below reads
    // past it.
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + static_cast<std::size_t>(extra) >= text.size())
      return false;
    // Keeps the payload bits of the lead byte: for E2 82 AC the mask is 0x0F, and the code grows
    // from 0x2 to 0x82 to 0x20AC.
    std::uint32_t code = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Refuses longer spellings than a code needs, UTF-16 surrogates, and codes above the end of
    // Unicode.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

LineKind classify_line(std::string_view line) {
  if (!valid_utf8(line)) return FaultLine::BadUtf8;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray::fromRawData(line.data(), static_cast<int>(line.size())), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return FaultLine::Malformed;
  const QJsonObject object = doc.object();
  if (!object.contains("type")) return FaultLine::Malformed;
  const QJsonValue type = object.value("type");
  // A type that is not a string still makes a body frame; only a missing one makes the line
  // malformed.
  return type.isString() ? core::frame_kind_of(type.toString().toStdString())
                         : core::FrameKind::Body;
}

std::vector<RecordedLine> split_recording(std::string_view contents) {
  std::vector<RecordedLine> lines;
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    const std::string_view line = contents.substr(0, end);
    if (!line.empty()) lines.push_back({classify_line(line), std::string(line)});
    // The last line counts even without a line feed behind it.
    if (end == std::string_view::npos) break;
    contents.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace orvinta::sim

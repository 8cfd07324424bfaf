// Reading frames back the way a receiver would, for the simulator's tests.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string_view>
#include <vector>

namespace orvinta::sim::testing {

// Check `ok` first: after a failure, `type` and `values` may still hold whatever was read before
// it.
struct ParsedFrame {
  bool ok = false;
  QString type;
  std::vector<double> values;
};

// A missing or non-array `values` reads as an empty list and still gives ok, so callers check the
// count themselves.
inline ParsedFrame parse_frame(std::string_view line) {
  QJsonParseError error;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(line.data(), static_cast<int>(line.size())), &error);
  ParsedFrame out;
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return out;
  const QJsonObject object = doc.object();
  out.type = object.value("type").toString();
  for (const QJsonValue& v : object.value("values").toArray()) {
    if (!v.isDouble()) return out;
    out.values.push_back(v.toDouble());
  }
  out.ok = true;
  return out;
}

// Every body block's angles inside QQuaternion::toEulerAngles' ranges.
inline bool angles_in_range(const std::vector<double>& body) {
  // Blocks are six values with the angles at offsets 3 to 5, so 354 values put the last block at
  // 348. An incomplete tail is skipped.
  for (std::size_t b = 0; b + 5 < body.size(); b += 6) {
    if (body[b + 3] < -90.0 || body[b + 3] > 90.0) return false;
    for (int k = 4; k <= 5; ++k)
      if (body[b + k] < -180.0 || body[b + k] > 180.0) return false;
  }
  return true;
}

}  // namespace orvinta::sim::testing

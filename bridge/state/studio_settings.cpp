#include "state/studio_settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <memory>
#include <optional>

#include "core/face_parts.h"
#include "state/bridge_state.h"

namespace orvinta::state::settings {
namespace {

constexpr const char* kServer = "server/address";
constexpr const char* kRecentServers = "server/recent";
constexpr const char* kSensitivity = "sensitivity";
constexpr const char* kFaceCapture = "face/capture";
constexpr const char* kBodyPart = "body/part";
constexpr const char* kCaptureMode = "capture/mode";

// The body part box's rows: full body, upper body, head.
constexpr long kBodyPartCount = 3;
// The slider's tenths: there is no 0, which would hold the avatar still.
constexpr double kLeastSensitivity = 0.1;

// "face/brow", "face/eye"...: by the part's name, so a part added to the
// table is kept too.
QString face_part_key(std::size_t part) {
  const auto name = core::face_parts[part].name;
  return "face/" + QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// Named in full: the host's own application and organisation names are not ours.
std::unique_ptr<QSettings> studio() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("Orvinta"), QStringLiteral("MoCap"));
}

void write(const char* key, const QVariant& value) {
  const auto stored = studio();
  stored->setValue(key, value);
  stored->sync();
}

// The INI file keeps every value as text, the registry as its own kind; only
// a value that reads back exactly as the kind it should be counts.
std::optional<bool> read_flag(const QVariant& value) {
  if (value.type() == QVariant::Bool) return value.toBool();
  if (value.type() != QVariant::String) return std::nullopt;
  const QString text = value.toString();
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::optional<double> read_number(const QVariant& value) {
  if (!value.isValid() || value.type() == QVariant::Bool) return std::nullopt;
  bool is_number = false;
  const double number = value.toDouble(&is_number);
  if (!is_number || !std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<long> read_whole(const QVariant& value) {
  bool is_whole = false;
  const long long whole = value.toLongLong(&is_whole);
  if (!is_whole || value.type() == QVariant::Bool) return std::nullopt;
  return static_cast<long>(whole);
}

// "host:port", as a Connect reads it: one colon and a port of TCP's range.
bool is_address(const QString& text) {
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0 || text.indexOf(QLatin1Char(':'), colon + 1) >= 0) return false;
  bool is_whole = false;
  const int port = text.mid(colon + 1).trimmed().toInt(&is_whole);
  return is_whole && port >= 0 && port <= 65535;
}

std::optional<std::string> read_address(const QVariant& value) {
  if (value.type() != QVariant::String || !is_address(value.toString())) return std::nullopt;
  return value.toString().toStdString();
}

QStringList stored_recent(const QSettings& stored) {
  const QVariant value = stored.value(kRecentServers);
  QStringList recent;
  // One address reads back from the INI file as text, several as a list.
  const QStringList listed =
      value.type() == QVariant::String ? QStringList{value.toString()} : value.toStringList();
  if (value.type() != QVariant::String && value.type() != QVariant::StringList) return recent;
  for (const QString& address : listed)
    if (is_address(address) && !recent.contains(address)) recent << address;
  return recent.mid(0, static_cast<int>(kRecentServerCount));
}

}  // namespace

void restore_studio_setup(BridgeState& st) {
  const auto owned = studio();
  const QSettings& stored = *owned;
  if (const auto address = read_address(stored.value(kServer))) st.server_tried = *address;
  if (const auto sensitivity = read_number(stored.value(kSensitivity));
      sensitivity && *sensitivity >= kLeastSensitivity && *sensitivity <= 1.0)
    st.sensitivity = *sensitivity;
  if (const auto on = read_flag(stored.value(kFaceCapture))) st.do_facecap = *on;
  for (std::size_t part = 0; part < core::kFacePartCount; ++part)
    if (const auto on = read_flag(stored.value(face_part_key(part))))
      st.strengths[part] = *on ? 1 : 0;
  if (const auto index = read_whole(stored.value(kBodyPart));
      index && *index >= 0 && *index < kBodyPartCount)
    st.part_index = *index;
  const QString mode = stored.value(kCaptureMode).toString();
  if (mode == "preview" || mode == "record") st.preview_mode = mode == "preview";
}

void keep_server(const std::string& address) {
  const QString text = QString::fromStdString(address);
  const auto stored = studio();
  QStringList recent = stored_recent(*stored);
  recent.removeAll(text);
  recent.prepend(text);
  stored->setValue(kServer, text);
  stored->setValue(kRecentServers,
                   QVariant(QStringList(recent.mid(0, static_cast<int>(kRecentServerCount)))));
  stored->sync();
}

std::vector<std::string> recent_servers() {
  std::vector<std::string> addresses;
  for (const QString& address : stored_recent(*studio()))
    addresses.push_back(address.toStdString());
  return addresses;
}

void keep_sensitivity(double sensitivity) {
  write(kSensitivity, sensitivity);
}

void keep_face_capture(bool on) {
  write(kFaceCapture, on);
}

void keep_face_part(int part_id, bool on) {
  if (part_id < 0 || part_id >= static_cast<int>(core::kFacePartCount)) return;
  const auto stored = studio();
  stored->setValue(face_part_key(static_cast<std::size_t>(part_id)), on);
  stored->sync();
}

void keep_body_part(long index) {
  write(kBodyPart, static_cast<qlonglong>(index));
}

void keep_capture_mode(bool preview) {
  write(kCaptureMode, preview ? "preview" : "record");
}

}  // namespace orvinta::state::settings

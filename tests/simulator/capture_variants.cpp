#include "capture_variants.h"

#include <QFile>
#include <algorithm>

namespace orvinta::sim::testing {

std::string cmu_capture(const char* file) {
  QFile in(QString(kCmuModels) + file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return in.readAll().toStdString();
}

std::size_t motion_row_line(const std::string& text, std::size_t row) {
  const auto header = text.begin() + static_cast<std::ptrdiff_t>(text.find("Frame Time:"));
  return static_cast<std::size_t>(std::count(text.begin(), header, '\n')) + 2 + row;
}

QString write_file(const QTemporaryDir& dir, const QString& name, const std::string& text) {
  const QString path = dir.filePath(name);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(text.data(), static_cast<qint64>(text.size()));
  return path;
}

}  // namespace orvinta::sim::testing

// The Python console: a dock with a read-only view of everything the plug-in
// writes to Python's sys.stdout and sys.stderr.
#pragma once

#include <QDockWidget>
#include <string_view>

class QPlainTextEdit;

namespace orvinta::standin::app {

class PythonConsole : public QDockWidget {
 public:
  explicit PythonConsole(QWidget* parent);
  // Errors show in red; text is shown as written, line breaks included.
  void write(std::string_view text, bool error);
  QString text() const;

 private:
  QPlainTextEdit* view_;
};

}  // namespace orvinta::standin::app

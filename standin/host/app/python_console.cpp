/*
 * Shows text in a read-only view inside a dock, appending through a cursor of its own so that the
 * user's selection does not decide where it lands.
 */
#include "python_console.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace orvinta::standin::app {

PythonConsole::PythonConsole(QWidget* parent)
    : QDockWidget("Python Console", parent), view_(new QPlainTextEdit(this)) {
  setObjectName("host_python_console");
  view_->setObjectName("host_console_text");
  view_->setReadOnly(true);
  view_->setMaximumBlockCount(5000);  // a long session must not grow without bound
  view_->setFont(QFont("Monospace", 9));
  setWidget(view_);
}

void PythonConsole::write(std::string_view text, bool error) {
  QTextCharFormat format;
  format.setForeground(error ? QColor(220, 60, 60) : view_->palette().text().color());
  QTextCursor cursor(view_->document());
  // A new cursor starts at position 0; without this move the text would go in at the top.
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromUtf8(text.data(), static_cast<int>(text.size())), format);
  // Jumps to the newest line, even if the user had scrolled up.
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

QString PythonConsole::text() const {
  return view_->toPlainText();
}

}  // namespace orvinta::standin::app

#include "panel/log_view.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace orvinta::panel {
namespace {

// The last lines a long session logged; older ones go, so the log's memory
// stays bounded however long the host runs.
constexpr int kKeptLogLines = 5000;

}  // namespace

void append_log_entry(QTextEdit& log, const std::string& message) {
  if (log.document()->maximumBlockCount() != kKeptLogLines)
    log.document()->setMaximumBlockCount(kKeptLogLines);
  // Inserted as plain text: a name such as "<b>" stays what it is.
  QTextCursor cursor(log.document());
  cursor.movePosition(QTextCursor::End);
  if (!log.document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(message));
  log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
}

}  // namespace orvinta::panel

#include "panel/status_area.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QSizePolicy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <cmath>

namespace orvinta::panel {
namespace {

constexpr int kStatusLines = 2;
const QString kSeparator = QStringLiteral(" · ");
const QChar kEllipsis(0x2026);
const QChar kNoBreakSpace(0x00A0);

int line_count(const QTextDocument& doc) {
  doc.documentLayout()->documentSize();  // lays the document out
  int lines = 0;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    lines += block.layout()->lineCount();
  return lines;
}

// Where the text of line `wanted` (from 0) ends; the document's end if it
// has fewer lines.
int end_of_line(const QTextDocument& doc, int wanted) {
  int seen = 0;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i, ++seen) {
      if (seen == wanted) {
        const QTextLine line = layout->lineAt(i);
        return block.position() + line.textStart() + line.textLength();
      }
    }
  }
  return doc.characterCount() - 1;
}

// A piece between separators that fits on a line wraps only as a whole:
// "body 60 fps" never leaves "fps" alone on the next line.
void glue_pieces(QTextDocument& doc, const QFontMetrics& metrics, int width) {
  const QString text = doc.toRawText();
  int start = 0;
  while (start < text.size()) {
    int end = text.indexOf(kSeparator, start);
    if (end < 0) end = text.size();
    if (metrics.horizontalAdvance(text.mid(start, end - start)) <= width) {
      for (int at = start; at < end; ++at) {
        if (text[at] != QLatin1Char(' ')) continue;
        QTextCursor space(&doc);
        space.setPosition(at);
        space.setPosition(at + 1, QTextCursor::KeepAnchor);
        space.insertText(QString(kNoBreakSpace));
      }
    }
    start = end + kSeparator.size();
  }
}

// Cuts the document after `max_lines` lines and ends it in "…", taking back
// characters (and a dangling separator) until the "…" fits.
void elide(QTextDocument& doc, int max_lines) {
  if (line_count(doc) <= max_lines) return;
  QTextCursor cut(&doc);
  cut.setPosition(end_of_line(doc, max_lines - 1));
  cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cut.removeSelectedText();
  cut.insertText(QString(kEllipsis));
  const auto dangling = [&doc](int at) {
    const QChar c = doc.characterAt(at);
    return c.isSpace() || c == QChar(0x00B7);
  };
  for (;;) {
    const int before = doc.characterCount() - 3;  // the character before "…"
    if (before < 0) break;
    if (line_count(doc) <= max_lines && !dangling(before)) break;
    QTextCursor back(&doc);
    back.setPosition(before);
    back.deleteChar();
  }
}

void append(QTextCursor& cursor, const QString& html) {
  cursor.insertFragment(QTextDocumentFragment::fromHtml(html));
}

// As the label lays rich text out, descenders of the last line included:
// a font's line spacing alone cuts them off.
int height_of_lines(const QFont& font, int lines) {
  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setDefaultFont(font);
  QString text = QStringLiteral("Xy");
  for (int line = 1; line < lines; ++line) text += QStringLiteral("\nXy");
  doc.setPlainText(text);
  return static_cast<int>(std::ceil(doc.size().height()));
}

}  // namespace

QString elided_rich_text(const QString& html, const QFont& font, int width, int max_lines) {
  if (width <= 0) return html;
  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setDefaultFont(font);
  doc.setHtml(html);
  doc.setTextWidth(width);
  glue_pieces(doc, QFontMetrics(font), width);
  elide(doc, max_lines);
  return doc.toHtml();
}

void fix_status_place(QLabel& label) {
  const QMargins margins = label.contentsMargins();
  label.setFixedHeight(height_of_lines(label.font(), kStatusLines) + margins.top() +
                       margins.bottom() + 2 * label.margin());
  label.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  label.setMinimumWidth(0);
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void draw_status(QLabel& label, const QString& link_html, const QString& take_text) {
  const int width = label.contentsRect().width() - 2 * label.margin();
  const QString take_html = take_text.toHtmlEscaped();
  QTextDocument shown;
  shown.setDefaultFont(label.font());
  QTextCursor cursor(&shown);
  if (take_text.isEmpty()) {
    append(cursor, elided_rich_text(link_html, label.font(), width, kStatusLines));
  } else {
    append(cursor, elided_rich_text(link_html, label.font(), width, 1));
    cursor.insertBlock();
    append(cursor, elided_rich_text(take_html, label.font(), width, 1));
  }
  label.setText(shown.toHtml());
  label.setToolTip(take_text.isEmpty() ? link_html : link_html + "<br>" + take_html);
}

}  // namespace orvinta::panel

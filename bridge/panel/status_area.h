// The status line's fixed place in the panel: two lines high whatever it
// says, each line elided to the width the panel gives it, the whole text in
// the tooltip, so that nothing below it moves as the link turns.
#pragma once

#include <QLabel>
#include <QString>

namespace orvinta::panel {

// Gives `label` its fixed height of two lines and lets the panel, not the
// text, decide its width.
void fix_status_place(QLabel& label);

// Draws the link's state (rich text) on up to two lines; with a take's
// report (plain text), the link's state on the first line and the report
// on the second.
void draw_status(QLabel& label, const QString& link_html, const QString& take_text);

// `html` laid out at `width` pixels in `font`, as HTML of at most
// `max_lines` lines: a " · " piece that fits on a line is never broken, and
// text beyond the last line ends in "…".
QString elided_rich_text(const QString& html, const QFont& font, int width, int max_lines);

}  // namespace orvinta::panel

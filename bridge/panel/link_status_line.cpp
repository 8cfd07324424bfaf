#include "panel/link_status_line.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "host/python_runtime.h"
#include "panel/link_status_text.h"
#include "state/bridge_state.h"

namespace orvinta::panel {
namespace {

// Four times a second: fresh enough to read, cheap beside the frames.
constexpr int kRefreshMs = 250;

void refresh(QLabel& label) {
  const auto& link = state().link;
  const double now = link_clock();
  label.setText(link_status_text(link, link.health.stats(now), now, state().set_up));
  // A dock does not ask its panel's layout for the height of wrapped text at
  // the width it has, so the label asks for it itself, or its last line is cut.
  const int wrapped_height = label.heightForWidth(label.width());
  if (wrapped_height > 0) label.setMinimumHeight(wrapped_height);
}

}  // namespace

void start_link_status_line(QLabel& label) {
  label.setTextFormat(Qt::RichText);
  refresh(label);
  // Goes with the label it draws.
  auto* timer = new QTimer(&label);
  QObject::connect(timer, &QTimer::timeout, timer, [shown = QPointer<QLabel>(&label)] {
    host::run_slot([&] {
      if (shown) refresh(*shown);
    });
  });
  timer->start(kRefreshMs);
}

}  // namespace orvinta::panel

#include "panel/link_status_line.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/take_tally.h"
#include "host/python_runtime.h"
#include "panel/link_status_text.h"
#include "panel/status_area.h"
#include "state/bridge_state.h"

namespace orvinta::panel {
namespace {

// Four times a second: fresh enough to read, cheap beside the frames.
constexpr int kRefreshMs = 250;

void refresh(QLabel& label) {
  const auto& st = state();
  const double now = link_clock();
  const QString take = st.take_on_show && st.last_take
                           ? QString::fromStdString(stream::take_report_text(*st.last_take))
                           : QString();
  draw_status(label, link_status_text(st.link, st.link.health.stats(now), now, st.set_up), take);
}

}  // namespace

void start_link_status_line(QLabel& label) {
  label.setTextFormat(Qt::RichText);
  fix_status_place(label);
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

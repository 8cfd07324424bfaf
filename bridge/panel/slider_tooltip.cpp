#include "panel/slider_tooltip.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <cmath>

#include "core/follow_time.h"
#include "core/link_life.h"
#include "host/python_runtime.h"
#include "state/bridge_state.h"

namespace orvinta::panel {
namespace {

// The rates are over the last second: twice a second follows them closely enough.
constexpr int kTooltipRefreshMs = 500;

void refresh_tooltip(QAbstractSlider& slider) {
  const auto& st = state::bridge();
  const auto stats = st.link.health().stats(core::link_clock());
  const int value = static_cast<int>(std::lround(st.sensitivity * 10));
  slider.setToolTip(
      QString::fromStdString(core::slider_tooltip(value, {stats.body_fps, stats.face_fps})));
}

}  // namespace

void start_slider_tooltip(QAbstractSlider& slider) {
  refresh_tooltip(slider);
  const QPointer<QAbstractSlider> shown(&slider);
  const auto refresh_shown = [shown] {
    host::run_slot([&] {
      if (shown) refresh_tooltip(*shown);
    });
  };
  // After the handler set the sensitivity: connected after it.
  QObject::connect(&slider, &QAbstractSlider::valueChanged, &slider, refresh_shown);
  auto* timer = new QTimer(&slider);
  QObject::connect(timer, &QTimer::timeout, timer, refresh_shown);
  timer->start(kTooltipRefreshMs);
}

}  // namespace orvinta::panel

// The host's mocap manager: the devices it holds, the run it is in (idle,
// preview or record), and the take a record run leaves.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_models.h"

namespace orvinta::standin {

enum class MocapState { Idle, Preview, Record };

// "idle", "preview" or "record".
inline const char* mocap_state_name(MocapState state) {
  switch (state) {
    case MocapState::Preview:
      return "preview";
    case MocapState::Record:
      return "record";
    case MocapState::Idle:
      break;
  }
  return "idle";
}

class MocapManagerModel {
 public:
  static MocapManagerModel& instance();

  MocapState state() const { return state_; }
  // Devices the manager holds now (null when it holds none of that kind; the
  // latest added when it holds several).
  const BodyDeviceModel* body_device() const;
  const FacialDeviceModel* facial_device() const;
  std::size_t device_count() const;
  // The take of the last record run, if one has ended.
  const Take* last_take() const { return last_take_ ? &*last_take_ : nullptr; }

  // Called with the take when Stop ends a record run.
  std::function<void(const Take&)> on_take_finished;
  // Called after every ProcessData of either device (the viewport repaints).
  std::function<void()> on_frame;
  // Called after Start or Stop changed the state (after on_take_finished).
  std::function<void(MocapState)> on_state_changed;

  // The operations the Python surface binds (journaling happens there).
  void remove_all_devices();
  std::size_t add_body_device(const std::string& name);    // returns a device id
  std::size_t add_facial_device(const std::string& name);  // returns a device id
  // A device stays usable after it was removed, but the manager no longer
  // holds it: these answer null, and its frames are not recorded.
  BodyDeviceModel* body(std::size_t id);
  FacialDeviceModel* facial(std::size_t id);
  // The device by id whether held or not (null for an id never handed out).
  std::shared_ptr<BodyDeviceModel> body_by_id(std::size_t id) const;
  std::shared_ptr<FacialDeviceModel> facial_by_id(std::size_t id) const;
  void body_process(std::size_t id, std::vector<double> values);
  void facial_process(std::size_t id, std::vector<double> weights);
  // Idle stops; a new run while one goes ends the old one first.
  void start(MocapState state);
  void stop();
  // Stops, throwing the record run's take away (the user chose to discard it).
  void discard_take();

 private:
  template <class Model>
  struct Slot {
    std::size_t id;
    std::shared_ptr<Model> model;
  };
  double seconds_since_start() const;
  void notify_frame() const;
  void finish_run();
  void begin_take();

  MocapState state_ = MocapState::Idle;
  std::size_t next_id_ = 1;
  std::vector<Slot<BodyDeviceModel>> bodies_;  // held now, in order added
  std::vector<Slot<FacialDeviceModel>> facials_;
  // Every device handed out, held or not; the Python handles own them.
  std::map<std::size_t, std::weak_ptr<BodyDeviceModel>> all_bodies_;
  std::map<std::size_t, std::weak_ptr<FacialDeviceModel>> all_facials_;
  Clock::time_point started_at_{};
  std::optional<Take> take_;  // the record run in progress
  std::optional<Take> last_take_;
};

}  // namespace orvinta::standin

/*
 * Frames are routed to mocap devices by id, and a take is collected while a record run goes on.
 * Each device sits in two places: a slot that owns it while the manager holds it, and a registry
 * of weak references that still finds it after removal. A frame is looked up through the registry,
 * stored in the device, added to the take if the device is still held, and then announced through
 * on_frame. Starting and stopping runs creates the take and hands it out.
 */
#include "mocap_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "body_part.h"

namespace orvinta::standin {

namespace {

// The cast gives both returns one pointer type, as the deduced return type requires.
template <class Slots>
auto* held(Slots& slots, std::size_t id) {
  for (auto& s : slots)
    if (s.id == id) return s.model.get();
  return static_cast<decltype(slots.front().model.get())>(nullptr);
}

template <class Registry>
void forget_expired(Registry& registry) {
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
}

// Null covers both an unknown id and a device that no longer exists, since lock() on an expired
// entry gives an empty pointer.
template <class Model, class Registry>
auto find_any(const Registry& registry, std::size_t id) {
  const auto it = registry.find(id);
  return it == registry.end() ? std::shared_ptr<Model>() : it->second.lock();
}

// A new device, held by the manager and known by its id.
template <class Model, class Slots, class Registry>
std::size_t add_device(Slots& slots, Registry& registry, std::size_t id, const std::string& name) {
  forget_expired(registry);
  auto model = std::make_shared<Model>();
  model->name = name;
  slots.push_back({id, model});
  registry[id] = model;
  return id;
}

// A device cannot drive an avatar deleted from the scene: the host refuses.
template <class Model>
void refuse_deleted_avatar(const Model& device, const char* call) {
  if (device.avatar_model && !device.avatar_model->in_scene)
    throw std::runtime_error(std::string(call) + ": the avatar " + device.avatar +
                             " was deleted from the scene");
}

template <class Model, class Sample>
void land_frame(Model& device, std::vector<double> values, std::vector<Sample>* take_samples,
                double time_s) {
  device.frames_received++;
  device.last_frame_time = Clock::now();
  // The take gets its copy first, because the next line moves the values away.
  if (take_samples) take_samples->push_back({time_s, values});
  device.latest = std::move(values);
}

}  // namespace

MocapManagerModel& MocapManagerModel::instance() {
  static MocapManagerModel* manager = new MocapManagerModel;  // outlives static teardown
  return *manager;
}

const BodyDeviceModel* MocapManagerModel::body_device() const {
  return bodies_.empty() ? nullptr : bodies_.back().model.get();
}

const FacialDeviceModel* MocapManagerModel::facial_device() const {
  return facials_.empty() ? nullptr : facials_.back().model.get();
}

std::size_t MocapManagerModel::device_count() const {
  return bodies_.size() + facials_.size();
}

// Only the owning slots go; ids still resolve while something else owns the device, and a run in
// progress continues.
void MocapManagerModel::remove_all_devices() {
  bodies_.clear();
  facials_.clear();
}

// Both kinds of device draw from one rising counter, so a body and a facial device never share an
// id.
std::size_t MocapManagerModel::add_body_device(const std::string& name) {
  return add_device<BodyDeviceModel>(bodies_, all_bodies_, next_id_++, name);
}

std::size_t MocapManagerModel::add_facial_device(const std::string& name) {
  return add_device<FacialDeviceModel>(facials_, all_facials_, next_id_++, name);
}

BodyDeviceModel* MocapManagerModel::body(std::size_t id) {
  return held(bodies_, id);
}

FacialDeviceModel* MocapManagerModel::facial(std::size_t id) {
  return held(facials_, id);
}

std::shared_ptr<BodyDeviceModel> MocapManagerModel::body_by_id(std::size_t id) const {
  return find_any<BodyDeviceModel>(all_bodies_, id);
}

std::shared_ptr<FacialDeviceModel> MocapManagerModel::facial_by_id(std::size_t id) const {
  return find_any<FacialDeviceModel>(all_facials_, id);
}

double MocapManagerModel::seconds_since_start() const {
  return std::chrono::duration<double>(Clock::now() - started_at_).count();
}

void MocapManagerModel::notify_frame() const {
  if (on_frame) on_frame();
}

void MocapManagerModel::body_process(std::size_t id, std::vector<double> values) {
  const auto device = body_by_id(id);
  if (!device) return;
  // Throws before anything is counted or stored, so a refused frame leaves the device unchanged.
  refuse_deleted_avatar(*device, "RIBodyDevice.ProcessData");
  // Done before landing, so the latest frame and the take both carry the held pose.
  hold_unmoved_bones(*device, values);
  // Only a device the manager holds is recorded.
  land_frame(*device, std::move(values), take_ && body(id) ? &take_->body : nullptr,
             seconds_since_start());
  notify_frame();
}

void MocapManagerModel::facial_process(std::size_t id, std::vector<double> weights) {
  const auto device = facial_by_id(id);
  if (!device) return;
  refuse_deleted_avatar(*device, "RIFacialDevice.ProcessData");
  land_frame(*device, std::move(weights), take_ && facial(id) ? &take_->face : nullptr,
             seconds_since_start());
  notify_frame();
}

void MocapManagerModel::start(MocapState state) {
  // Going from Record to Preview hands out the take here; on_state_changed then reports Preview,
  // with no Idle in between.
  if (state_ != MocapState::Idle) finish_run();
  state_ = state;
  started_at_ = Clock::now();
  if (state == MocapState::Record) begin_take();
  if (on_state_changed) on_state_changed(state_);
}

// Setup is copied as the run starts, so later changes to a device do not reach the take. The
// facial device's avatar is used only if the body device gave none.
void MocapManagerModel::begin_take() {
  take_.emplace();
  if (const BodyDeviceModel* b = body_device()) {
    take_->avatar = b->avatar;
    take_->bones = b->bones;
    take_->t_pose = b->t_pose;
    take_->settings = b->settings;
  }
  if (const FacialDeviceModel* f = facial_device()) {
    if (take_->avatar.empty()) take_->avatar = f->avatar;
    take_->expression_names = f->expression_names;
  }
}

void MocapManagerModel::finish_run() {
  state_ = MocapState::Idle;
  if (!take_) return;
  last_take_ = std::move(take_);
  // A moved-from optional still counts as engaged; without the reset, frames would go on being
  // recorded after the run.
  take_.reset();
  if (on_take_finished) on_take_finished(*last_take_);
}

void MocapManagerModel::stop() {
  finish_run();
  if (on_state_changed) on_state_changed(state_);
}

void MocapManagerModel::discard_take() {
  // With the take gone first, finish_run returns early: on_take_finished is not called and
  // last_take_ keeps the previous recording.
  take_.reset();
  stop();
}

}  // namespace orvinta::standin

// RTcpCallback (overridable from Python) and RTcpClient over TcpClient.
#include <cstring>
#include <memory>

#include "binding_support.h"
#include "host/python_errors.h"
#include "tcp_client.h"

namespace orvinta::standin {

namespace {

// The three methods do nothing here, so a Python subclass overrides just the notifications it
// cares about.
class RTcpCallback {
 public:
  virtual ~RTcpCallback() = default;
  virtual void OnStatusChanged(bool) {}
  virtual void OnFailMessageReceived(const std::string&) {}
  virtual void OnDataReceived() {}
};

// Lets C++ calls to the virtual methods reach a Python subclass: each override looks for a Python
// method of the same name and falls back to the empty base version. The notifications sent by
// dispatch take another route, by attribute name on the Python object.
class PyRTcpCallback : public RTcpCallback {
 public:
  void OnStatusChanged(bool is_connected) override {
    PYBIND11_OVERRIDE(void, RTcpCallback, OnStatusChanged, is_connected);
  }
  void OnFailMessageReceived(const std::string& message) override {
    PYBIND11_OVERRIDE(void, RTcpCallback, OnFailMessageReceived, message);
  }
  // The comma before the closing bracket stands for an empty argument list, which the macro needs
  // for a method without parameters.
  void OnDataReceived() override { PYBIND11_OVERRIDE(void, RTcpCallback, OnDataReceived, ); }
};

// Any object with the three methods serves. They are looked up by name, as
// the host does: pybind11's override lookup skips methods that are C++
// functions, which is what a callback class made by an extension module holds.
void dispatch(const py::object& callback, const TcpNotification& n) {
  // A notification has one kind, so at most one of the three calls is made. A callback without the
  // named method raises AttributeError as a C++ exception, which leaves through the lambda in
  // deliver.
  if (n.kind == TcpNotification::Status) callback.attr("OnStatusChanged")(n.connected);
  if (n.kind == TcpNotification::Fail)
    callback.attr("OnFailMessageReceived")(n.message.toStdString());
  if (n.kind == TcpNotification::Data) callback.attr("OnDataReceived")();
}

// Owns the client and a reference to the Python callback. The client's lambda holds this object's
// address, so the handle can be neither copied nor moved.
class TcpClientHandle {
 public:
  TcpClientHandle() {
    ensure_application();
    client_ = std::make_unique<TcpClient>([this](const TcpNotification& n) { deliver(n); });
  }
  // It may go inside its own callback, within the socket's read: the client
  // falls silent now and is deleted once that has returned.
  ~TcpClientHandle() {
    if (!client_) return;
    // Detaching comes first because the client's lambda still points at this handle, whose memory
    // goes when the destructor ends.
    client_->detach();
    // release() gives up ownership, so that unique_ptr does not delete the client on the spot;
    // Qt's event loop does so later.
    client_.release()->deleteLater();
  }
  TcpClientHandle(const TcpClientHandle&) = delete;
  TcpClientHandle& operator=(const TcpClientHandle&) = delete;
  // client_ is set in the constructor and given up in the destructor, so the dereference holds for
  // the whole life of the handle.
  TcpClient& client() { return *client_; }
  // Replaces the earlier callback, even from within one that is running, since deliver holds its
  // own reference. None turns delivery off.
  void set_callback(py::object callback) { callback_ = std::move(callback); }

 private:
  // Entered from the event loop: a slot, so it takes the GIL and lets nothing
  // escape into Qt.
  void deliver(const TcpNotification& n) {
    orvinta::host::run_slot([&] {
      // With no callback registered, or None, the notification is dropped; it is not kept for a
      // later callback.
      if (!callback_ || callback_.is_none()) return;
      // The callback may drop the last outside reference to this client or register another
      // callback. These two references keep both objects alive until dispatch returns. The cast
      // finds the Python object that already wraps this handle and does not take ownership of the
      // C++ side.
      py::object keep_self = py::cast(this, py::return_value_policy::reference);
      py::object keep_callback = callback_;
      dispatch(keep_callback, n);
    });
  }

  std::unique_ptr<TcpClient> client_;
  py::object callback_;
};

// The sign is tested before the conversion, as -1 would turn into a huge unsigned index. Python's
// counting from the end is not offered.
std::size_t index_arg(const py::object& index) {
  const long i = index.cast<long>();
  if (i < 0) throw py::index_error("a data item index is 0 or more");
  return static_cast<std::size_t>(i);
}

// The index arrives as a plain object so that the call is journaled before index_arg can reject
// it.
std::size_t get_data_size(TcpClientHandle& h, py::object index) {
  record("RTcpClient.GetDataSize", index);
  try {
    return h.client().data_size(index_arg(index));
  } catch (const std::out_of_range& e) {
    throw py::index_error(e.what());
  }
}

// Copies one item into the caller's buffer. The size is compared before take_item is called, so a
// buffer that is too small raises ValueError without the item having been taken.
void get_data_at(TcpClientHandle& h, py::object index, py::object buffer) {
  // The test stands here as well as in record because arguments are evaluated first: without it,
  // buffer_summary would run with the journal off.
  if (journal_enabled()) record("RTcpClient.GetDataAt", index, buffer_summary(buffer));
  const std::size_t i = index_arg(index);
  py::buffer_info view = py::buffer(buffer).request(true);  // writable
  // view.size counts elements, not bytes: an array('d') of 3 elements gives 3 * 8 = 24 bytes.
  const std::size_t capacity = static_cast<std::size_t>(view.size * view.itemsize);
  try {
    if (capacity < h.client().data_size(i))
      throw py::value_error("RTcpClient.GetDataAt: the buffer holds " + std::to_string(capacity) +
                            " bytes, the item " + std::to_string(h.client().data_size(i)));
    const QByteArray bytes = h.client().take_item(i);
    // Only the item's own bytes are written; whatever lies beyond them in a larger buffer keeps
    // its old content.
    std::memcpy(view.ptr, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  } catch (const std::out_of_range& e) {
    throw py::index_error(e.what());
  }
}

void set_maximum_data_count(TcpClientHandle& h, py::object count) {
  record("RTcpClient.SetMaximumDataCount", count);
  const long n = count.cast<long>();
  // Tested while still signed: 0 and negative counts are refused before the conversion to size_t.
  if (n < 1) throw py::value_error("RTcpClient.SetMaximumDataCount: the count is 1 or more");
  h.client().set_maximum_data_count(static_cast<std::size_t>(n));
}

}  // namespace

void bind_tcp(py::module_& m) {
  py::class_<RTcpCallback, PyRTcpCallback>(m, "RTcpCallback")
      .def(py::init([] {
        record("RTcpCallback");
        // Returns the overriding class, not the base, because pybind11 needs that type for
        // instances of Python subclasses.
        return std::make_unique<PyRTcpCallback>();
      }))
      .def("OnStatusChanged", &RTcpCallback::OnStatusChanged)
      .def("OnFailMessageReceived", &RTcpCallback::OnFailMessageReceived)
      .def("OnDataReceived", &RTcpCallback::OnDataReceived);

  py::class_<TcpClientHandle>(m, "RTcpClient")
      .def(py::init([] {
        record("RTcpClient");
        return std::make_unique<TcpClientHandle>();
      }))
      .def("IsConnected",
           [](TcpClientHandle& h) {
             record("RTcpClient.IsConnected");
             return h.client().is_connected();
           })
      .def("Disconnect",
           [](TcpClientHandle& h) {
             record("RTcpClient.Disconnect");
             h.client().disconnect_link();
           })
      .def("SetMaximumDataCount", &set_maximum_data_count)
      .def("RegisterCallback",
           [](TcpClientHandle& h, py::object callback) {
             record("RTcpClient.RegisterCallback", callback);
             h.set_callback(callback);
           })
      .def("Connect",
           [](TcpClientHandle& h, py::object host, py::object port) {
             record("RTcpClient.Connect", host, port);
             h.client().connect_to(QString::fromStdString(host.cast<std::string>()),
                                   port.cast<long>());
           })
      .def("GetDataSize", &get_data_size)
      .def("GetDataAt", &get_data_at);
}

}  // namespace orvinta::standin

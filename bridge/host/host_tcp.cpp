// The TCP client and the byte buffer it fills (RLPy.RTcpClient).
#include "host/host_tcp.h"

#include <algorithm>

#include "host/python_calls.h"

namespace orvinta::host {

ByteBuffer ByteBuffer::zeros(std::size_t size) {
  PyObject* buffer = PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
  if (!buffer) throw py::error_already_set();
  if (size) std::fill_n(PyByteArray_AS_STRING(buffer), size, '\0');
  return ByteBuffer(py::reinterpret_steal<py::object>(buffer));
}

std::span<const std::uint8_t> ByteBuffer::bytes() const {
  if (is_none()) return {};
  // Read with the unchecked macros below: anything but a bytearray would be
  // read as one.
  if (!PyByteArray_Check(obj_.ptr())) throw py::type_error("the data buffer is not a bytearray");
  auto* data = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(obj_.ptr()));
  return {data, static_cast<std::size_t>(PyByteArray_GET_SIZE(obj_.ptr()))};
}

TcpClient TcpClient::create() {
  return TcpClient(rlpy_attr("RTcpClient")());
}
bool TcpClient::IsConnected() const {
  return py::bool_(call("IsConnected"));
}
void TcpClient::Disconnect() const {
  call("Disconnect");
}
void TcpClient::SetMaximumDataCount(long count) const {
  call("SetMaximumDataCount", count);
}
void TcpClient::RegisterCallback(const TcpCallbackObject& callback) const {
  call("RegisterCallback", callback.object());
}
void TcpClient::Connect(const std::string& host, long port) const {
  call("Connect", host, port);
}
long TcpClient::GetDataSize() const {
  // Asked once per notification: by an interned name, like ProcessData.
  static PyObject* const method = interned("GetDataSize");
  // Whatever the host answers must serve as a size, as Python's int() sees it.
  const auto size = py::int_(call_interned(method, py::int_(kDataItem))).cast<long>();
  if (size < 0) throw py::value_error("negative data size");
  return size;
}
void TcpClient::GetDataAt(const ByteBuffer& buffer) const {
  static PyObject* const method = interned("GetDataAt");
  call_interned(method, py::int_(kDataItem), buffer.object());
}

}  // namespace orvinta::host

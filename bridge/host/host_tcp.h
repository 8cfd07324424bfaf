// The TCP client, the callback object registered with it and the byte buffer
// it fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/host_object.h"

namespace orvinta::host {

// The Python object registered with the TCP client (a NetworkEventCallback).
class TcpCallbackObject : public HostObject {
 public:
  using HostObject::HostObject;
};

// The byte buffer the TCP client fills (a Python bytearray).
class ByteBuffer : public HostObject {
 public:
  using HostObject::HostObject;
  static ByteBuffer zeros(std::size_t size);
  std::span<const std::uint8_t> bytes() const;
};

class TcpClient : public HostObject {
 public:
  using HostObject::HostObject;
  static TcpClient create();  // RLPy.RTcpClient()
  bool IsConnected() const;
  void Disconnect() const;
  void SetMaximumDataCount(long count) const;
  void RegisterCallback(const TcpCallbackObject& callback) const;
  void Connect(const std::string& host, long port) const;
  long GetDataSize(long index) const;
  void GetDataAt(long index, const ByteBuffer& buffer) const;
  // Whether the client holds an item at `index`: GetDataSize answers, with a
  // size, or with an error for an item it does not hold.
  bool holds_item(long index) const;
};

}  // namespace orvinta::host

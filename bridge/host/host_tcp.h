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
  // Of item 0, the one received item the client's interface speaks of: the
  // plug-in asks of no other, and so knows nothing of items held behind it.
  static constexpr long kDataItem = 0;
  long GetDataSize() const;                        // GetDataSize(0)
  void GetDataAt(const ByteBuffer& buffer) const;  // GetDataAt(0, buffer)
};

}  // namespace orvinta::host

#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "storage/thread_annotations.h"
#include "web/transport.h"

namespace vantrel {

// The transport of each open connection, found by its socket: the server's hooks name a
// connection by its socket alone.
class CTransportTable {
  public:
    void Put(int32_t socket, std::unique_ptr<CTransport> transport) EXCLUDES(lock_);
    // The socket's transport, or null. It stays valid until Remove, which only the thread
    // serving the connection calls.
    CTransport* Find(int32_t socket) EXCLUDES(lock_);
    // Ends the socket's transport, if it has one.
    void Remove(int32_t socket) EXCLUDES(lock_);

  private:
    Mutex lock_;
    std::vector<std::pair<int32_t, std::unique_ptr<CTransport>>> entries_ GUARDED_BY(lock_);
};

}  // namespace vantrel

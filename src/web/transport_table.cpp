/*
 * Keeps a mutex-guarded list of socket and transport pairs: Put appends one, Find scans for the
 * first with the socket, and Remove takes that one out.
 */
#include "web/transport_table.h"

#include <algorithm>

namespace vantrel {

void CTransportTable::Put(int32_t socket, std::unique_ptr<CTransport> transport) {
    MutexLock guard(lock_);
    // A repeated socket adds a second entry; Find and Remove reach only the first.
    entries_.emplace_back(socket, std::move(transport));
}

CTransport* CTransportTable::Find(int32_t socket) {
    MutexLock guard(lock_);
    for (const auto& [owner, transport] : entries_) {
        if (owner == socket)
            return transport.get();
    }
    return nullptr;
}

void CTransportTable::Remove(int32_t socket) {
    // Ended outside the lock: a TLS session says farewell with a send.
    std::unique_ptr<CTransport> ended;
    {
        MutexLock guard(lock_);
        const auto entry =
            std::find_if(entries_.begin(), entries_.end(),
                         [socket](const auto& item) { return item.first == socket; });
        // An unknown socket leaves the table unchanged.
        if (entry == entries_.end())
            return;
        ended = std::move(entry->second);
        entries_.erase(entry);
    }
}

}  // namespace vantrel

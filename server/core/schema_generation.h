#pragma once
// A counter that moves whenever the database may have a new schema: the realtime listener bumps it on each
// 'veloria_schema' notification and on every reconnect (announcements are lost while it is away). Readers
// that keep a copy of the schema compare it with the generation their copy was loaded at.

#include <atomic>
#include <cstdint>

namespace veloria::server::schema_generation {

inline std::atomic<std::uint64_t> counter{0};

inline std::uint64_t current()
{
    return counter.load(std::memory_order_acquire);
}

inline void bump()
{
    counter.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace veloria::server::schema_generation

/*
 * Hands out generational handles from one growing slot array and resolves them back to objects. A
 * released slot joins a free list threaded through nextFree, and the next acquire takes the last
 * one released. Its raised generation makes older handles to that slot resolve to null.
 */
#include "engine/core/Ref.h"

#include "engine/core/Assert.h"

#include <vector>

namespace sw {
namespace {
struct Slot {
    Object* target = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0; // slot index + 1, 0 = none
};
struct Table {
    std::vector<Slot> slots;
    std::uint32_t freeHead = 0;
};
Table& table() {
    static Table* t = new Table(); // outlives every static object that holds a Ref
    return *t;
}
} // namespace

Handle HandleTable::acquire(Object* target) {
    Table& t = table();
    std::uint32_t index;
    if (t.freeHead != 0) {
        index = t.freeHead;
        t.freeHead = t.slots[index - 1].nextFree;
    } else {
        t.slots.push_back({});
        index = static_cast<std::uint32_t>(t.slots.size());
    }
    Slot& s = t.slots[index - 1];
    s.target = target;
    s.nextFree = 0;
    return {index, s.generation};
}

void HandleTable::release(Handle h) {
    if (h.isNull()) return;
    Table& t = table();
    SW_ASSERT(h.index <= t.slots.size(), "handle out of range");
    Slot& s = t.slots[h.index - 1];
    // A repeated release of one handle stops here, so its slot cannot enter the free list twice.
    if (s.generation != h.generation) return;
    s.target = nullptr;
    ++s.generation;
    // Skips 0 on wrap-around, the generation a default Handle carries.
    if (s.generation == 0) s.generation = 1;
    s.nextFree = t.freeHead;
    t.freeHead = h.index;
}

Object* HandleTable::lookup(Handle h) {
    if (h.isNull()) return nullptr;
    Table& t = table();
    if (h.index > t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index - 1];
    return s.generation == h.generation ? s.target : nullptr;
}

} // namespace sw

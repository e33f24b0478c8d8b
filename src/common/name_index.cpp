// Linear probing over a power-of-two table, at most half full.
#include "common/name_index.h"

#include <cstring>

namespace marfin {

namespace {

// Whether the n bytes at a and b agree, compared eight at a time; the last word read
// overlaps the one before, so nothing outside the n bytes is read.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    // Shorter names cannot use the last-word read, which would start before a and b.
    if (n < 8) return std::memcmp(a, b, n) == 0;
    std::uint64_t differ = 0;
    // Stops short of the final one to eight bytes. For n = 13 it compares bytes 0 to 7, and the
    // last word covers 5 to 12.
    for (std::size_t i = 0; i + 8 < n; i += 8) differ |= LoadWord(a + i, 8) ^ LoadWord(b + i, 8);
    return (differ | (LoadWord(a + n - 8, 8) ^ LoadWord(b + n - 8, 8))) == 0;
}

}  // namespace

bool NameIndex::Holds(std::uint32_t entry, std::string_view name) const {
    const char* cell = cells_.data() + std::size_t{entry} * kCell;
    auto length = static_cast<unsigned char>(cell[0]);
    // A first byte above kInline is no length but the mark Insert sets for a name kept in arena_,
    // whose offset and size follow.
    if (length <= kInline) return length == name.size() && SameBytes(cell + 1, name.data(), length);
    std::uint64_t offset = LoadWord(cell + 1, 8), size = LoadWord(cell + 9, 8);
    return size == name.size() && std::memcmp(arena_.data() + offset, name.data(), size) == 0;
}

std::uint32_t NameIndex::Value(std::uint32_t entry) const {
    return static_cast<std::uint32_t>(
        LoadWord(cells_.data() + std::size_t{entry} * kCell + kValue, 4));
}

void NameIndex::Reserve(std::size_t names) {
    // names is the total expected, not an addition. Doubling keeps the power of two that the probe
    // mask needs: 100 names take a table of 16 slots to 256.
    std::size_t slots = slots_.size();
    while (slots < 2 * names) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
    cells_.reserve(names * kCell);
    hashes_.reserve(names);
}

void NameIndex::SetValue(std::uint32_t entry, std::uint32_t value) {
    std::memcpy(cells_.data() + std::size_t{entry} * kCell + kValue, &value, 4);
}

// Compares tags only, so a hit must go through Confirm, while kAbsent is final. The probe ends
// because at least half the slots stay empty.
std::uint32_t NameIndex::Candidate(std::uint64_t hash) const {
    for (std::size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& s = slots_[i];
        if (s.entry == 0) return kAbsent;
        if (s.tag == Tag(hash)) return s.entry - 1;
    }
}

std::uint32_t NameIndex::Confirm(std::uint32_t entry, std::string_view name,
                                 std::uint64_t hash) const {
    if (entry == kAbsent) return kAbsent;
    if (Holds(entry, name)) return Value(entry);
    // Starts again from the home slot, as the wanted name may lie further along.
    return Find(name, hash);  // two names with one tag: the rare long way
}

std::uint32_t NameIndex::Find(std::string_view name, std::uint64_t hash) const {
    for (std::size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& s = slots_[i];
        if (s.entry == 0) return kAbsent;
        if (s.tag == Tag(hash) && Holds(s.entry - 1, name)) return Value(s.entry - 1);
    }
}

// Places entries by their saved hashes, without reading names. Entry numbers stay the same; slots
// hold them plus one, so 0 means empty.
void NameIndex::Rehash(std::size_t slots) {
    slots_.assign(slots, Slot{});
    for (std::uint32_t e = 0; e < hashes_.size(); ++e) {
        std::size_t i = Home(hashes_[e]);
        while (slots_[i].entry != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {Tag(hashes_[e]), e + 1};
    }
}

// A name already present keeps its old value, which is returned. Storing kAbsent as a value would
// make the name look missing to Find.
std::uint32_t NameIndex::Insert(std::string_view name, std::uint32_t value) {
    std::uint64_t hash = Hash(name);
    if (std::uint32_t found = Find(name, hash); found != kAbsent) return found;
    // Must come before the slot is chosen, since Rehash moves everything. With 16 slots the ninth
    // name gives 18 > 16 and doubles the table.
    if (2 * (hashes_.size() + 1) > slots_.size()) Rehash(2 * slots_.size());
    auto entry = static_cast<std::uint32_t>(hashes_.size());
    std::size_t i = Home(hash);
    while (slots_[i].entry != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {Tag(hash), entry + 1};
    char cell[kCell] = {};
    if (name.size() <= kInline) {
        cell[0] = static_cast<char>(name.size());
        name.copy(cell + 1, name.size());
    } else {
        cell[0] = static_cast<char>(0xFF);
        // An offset stays valid when arena_ grows and moves; a pointer would not.
        std::uint64_t offset = arena_.size(), size = name.size();
        std::memcpy(cell + 1, &offset, 8);
        std::memcpy(cell + 9, &size, 8);
        arena_ += name;
    }
    std::memcpy(cell + kValue, &value, 4);
    cells_.append(cell, kCell);
    hashes_.push_back(hash);
    return value;
}

}  // namespace marfin

// Linear probing over a power-of-two table.
#include "common/name_index.h"

#include <functional>

namespace marfin {

std::uint64_t NameIndex::Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

std::size_t NameIndex::Probe(std::string_view name, std::uint64_t hash) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.used) return i;
        if (s.hash == hash && s.length == name.size() && NameOf(s) == name) {
            return i;
        }
    }
}

void NameIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.used) continue;
        std::size_t i = static_cast<std::size_t>(s.hash) & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

std::uint32_t NameIndex::Insert(std::string_view name, std::uint32_t value) {
    if (4 * (size_ + 1) > 3 * slots_.size()) Grow();  // at most three quarters full
    std::uint64_t hash = Hash(name);
    Slot& s = slots_[Probe(name, hash)];
    if (s.used) return s.value;
    s.hash = hash;
    s.value = value;
    s.length = static_cast<std::uint32_t>(name.size());
    s.used = true;
    if (name.size() <= kInline) {
        name.copy(s.name, name.size());
    } else {
        s.offset = static_cast<std::uint32_t>(arena_.size());
        arena_ += name;
    }
    ++size_;
    return value;
}

const std::uint32_t* NameIndex::Find(std::string_view name, std::uint64_t hash) const {
    const Slot& s = slots_[Probe(name, hash)];
    return s.used ? &s.value : nullptr;
}

}  // namespace marfin

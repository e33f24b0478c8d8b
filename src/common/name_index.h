// An index from names (byte strings) to small numbers, for the lookups made once per
// detail line of the import log: open addressing in one array of cache-line slots that
// hold names of up to 40 bytes themselves (longer ones in an arena), so a lookup
// usually costs one memory access and never an allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marfin {

class NameIndex {
public:
    // The number stored for name, storing value first when the name is new.
    std::uint32_t Insert(std::string_view name, std::uint32_t value);
    // The number stored for name, or nullptr.
    const std::uint32_t* Find(std::string_view name) const { return Find(name, Hash(name)); }
    const std::uint32_t* Find(std::string_view name, std::uint64_t hash) const;

    // For a batch of lookups: the hash of a name, and a hint to bring its slot into the
    // cache while other work goes on.
    static std::uint64_t Hash(std::string_view name);
    void Prefetch(std::uint64_t hash) const {
        __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
    }
    std::size_t Size() const { return size_; }

private:
    static constexpr std::size_t kInline = 40;
    struct alignas(64) Slot {
        std::uint64_t hash = 0;
        std::uint32_t value = 0;
        std::uint32_t length = 0;
        std::uint32_t offset = 0;  // in the arena, for a name longer than kInline
        bool used = false;
        char name[kInline] = {};
    };
    std::string_view NameOf(const Slot& s) const {
        return {s.length <= kInline ? s.name : arena_.data() + s.offset, s.length};
    }
    std::size_t Probe(std::string_view name, std::uint64_t hash) const;
    void Grow();

    std::vector<Slot> slots_ = std::vector<Slot>(16);
    std::string arena_;
    std::size_t size_ = 0;
};

}  // namespace marfin

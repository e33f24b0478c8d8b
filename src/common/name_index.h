// An index from names (byte strings) to small numbers, for the lookups made once per
// detail line of the import log. The probed table holds only a tag and a number per
// slot (8 bytes, so the table of a large configuration fits the second-level cache);
// the names themselves are checked in a separate array of fixed cells. A lookup never
// allocates, and a batch of lookups can bring their slots and cells in together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace marfin {

// n (up to 8) bytes at p as a little-endian word, the rest zero.
inline std::uint64_t LoadWord(const char* p, std::size_t n) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    return word;
}

class NameIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

    // The number stored for name, storing value first when the name is new (value must
    // not be kAbsent).
    std::uint32_t Insert(std::string_view name, std::uint32_t value);
    // The number stored for name, or kAbsent.
    std::uint32_t Find(std::string_view name) const { return Find(name, Hash(name)); }
    std::uint32_t Find(std::string_view name, std::uint64_t hash) const;

    // For a batch of lookups, in three steps: the hash of a name, whose slot can be
    // brought into the cache while other work goes on; the entry the slot names (the
    // first with the name's tag, or kAbsent), whose cell can then be brought in; and the
    // number, once the name in the cell has been compared.
    static std::uint64_t Hash(std::string_view name) {
        // Each word of eight bytes is folded by a 64 x 64 -> 128 bit multiply with a key
        // of its own position; the products do not wait on each other. The last part is
        // read with loads of fixed width that may overlap what came before (the length
        // is in the hash, so the bytes are still told apart).
        constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15, kOdd = 0xD6E8FEB86659FD93;
        constexpr std::uint64_t kKeys[8] = {
            0xA0761D6478BD642F, 0xE7037ED1A0B428DB, 0x8EBC6AF09C88C6E3, 0x589965CC75374CC3,
            0x1D8E4E27C47D124F, 0x72BE5D74F27B3AD5, 0x2D358DCCAA6C78A5, 0x8BB84B93962EACC9};
        const char* p = name.data();
        std::size_t n = name.size();
        std::uint64_t h = kSeed ^ n;
        if (n >= 8) {
            std::size_t k = 0;
            for (std::size_t i = 0; i + 8 < n; i += 8)
                h ^= Mix(LoadWord(p + i, 8) ^ kKeys[k++ & 7], kOdd);
            return Mix(h ^ Mix(LoadWord(p + n - 8, 8) ^ kSeed, kOdd), kSeed);
        }
        std::uint64_t tail = 0;
        if (n >= 4) {
            tail = LoadWord(p, 4) | LoadWord(p + n - 4, 4) << 32;
        } else if (n > 0) {
            tail = std::uint64_t{static_cast<unsigned char>(p[0])} |
                   std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
                   static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        return Mix(Mix(h ^ tail, kOdd), kSeed);
    }
    void PrefetchSlot(std::uint64_t hash) const { __builtin_prefetch(&slots_[Home(hash)]); }
    std::uint32_t Candidate(std::uint64_t hash) const;
    void PrefetchCell(std::uint32_t entry) const {
        const char* cell = cells_.data() + std::size_t{entry} * kCell;
        __builtin_prefetch(cell);
        __builtin_prefetch(cell + kCell - 1);
    }
    std::uint32_t Confirm(std::uint32_t entry, std::string_view name, std::uint64_t hash) const;

    // Makes room for names, so that building the index never grows it again.
    void Reserve(std::size_t names);

    // Entries are numbered 0, 1, 2, ... in order of insertion; this stores a new number
    // for one.
    void SetValue(std::uint32_t entry, std::uint32_t value);

    std::size_t Size() const { return hashes_.size(); }

private:
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
        __uint128_t product = static_cast<__uint128_t>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    // A cell: the name's length, the name itself when it fits (else its place in the
    // arena), and the number stored for it in the last 4 bytes.
    static constexpr std::size_t kCell = 48, kValue = kCell - 4, kInline = kValue - 1;
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;  // entry number + 1; 0: the slot is free
    };
    std::size_t Home(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash) & (slots_.size() - 1);
    }
    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    bool Holds(std::uint32_t entry, std::string_view name) const;
    std::uint32_t Value(std::uint32_t entry) const;
    void Rehash(std::size_t slots);  // a table of that many slots (a power of two)

    std::vector<Slot> slots_ = std::vector<Slot>(16);
    std::string cells_;                  // kCell bytes per entry
    std::string arena_;                  // names longer than kInline
    std::vector<std::uint64_t> hashes_;  // for growing
};

}  // namespace marfin

// An open-addressed table of 64-bit keys that are never 0 (packed names: a name is never
// empty), each with a value. Naming a large folder asks it several times a file, mostly
// for keys that are not there, so a look-up is a multiply and a few adjacent slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

template <typename Value>
class PackedTable {
public:
    explicit PackedTable(std::size_t expected = 0) { rehash(slotsFor(expected)); }

    std::size_t size() const { return size_; }

    const Value* find(std::uint64_t key) const {
        for (std::size_t at = slotOf(key);; at = (at + 1) & mask_) {
            if (keys_[at] == key) return &values_[at];
            if (keys_[at] == 0) return nullptr;
        }
    }
    bool contains(std::uint64_t key) const { return find(key) != nullptr; }

    // The key's value, a new one (Value{}) when the key was not there; `added` says so.
    Value& at(std::uint64_t key, bool& added) {
        if (2 * (size_ + 1) > keys_.size()) rehash(2 * keys_.size());
        std::size_t at = slotOf(key);
        for (; keys_[at] != 0; at = (at + 1) & mask_) {
            if (keys_[at] == key) {
                added = false;
                return values_[at];
            }
        }
        keys_[at] = key;
        values_[at] = Value{};
        ++size_;
        added = true;
        return values_[at];
    }
    // Room for `expected` keys in all, so that adding up to them never grows the table.
    void reserve(std::size_t expected) {
        if (slotsFor(expected) > keys_.size()) rehash(slotsFor(expected));
    }
    // False when the key was there already.
    bool insert(std::uint64_t key) {
        bool added = false;
        at(key, added);
        return added;
    }

private:
    static std::size_t slotsFor(std::size_t expected) {
        std::size_t slots = 16;
        while (slots < 2 * expected) slots *= 2;
        return slots;
    }
    // Packed names differ in a few bytes only: the multiply spreads them over the slots.
    std::size_t slotOf(std::uint64_t key) const {
        key ^= key >> 29;
        key *= 0xbf58476d1ce4e5b9ull;
        key ^= key >> 32;
        return static_cast<std::size_t>(key) & mask_;
    }
    void rehash(std::size_t slots) {
        std::vector<std::uint64_t> keys(slots, 0);
        std::vector<Value> values(slots);
        keys.swap(keys_);
        values.swap(values_);
        mask_ = slots - 1;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) continue;
            std::size_t at = slotOf(keys[i]);
            while (keys_[at] != 0) at = (at + 1) & mask_;
            keys_[at] = keys[i];
            values_[at] = values[i];
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<Value> values_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace platform

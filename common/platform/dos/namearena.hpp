// Host names, each stored once as a record: its listed attributes, its length, the
// name and a NUL. Blocks are never moved, so names can be referred to by a 32-bit
// handle (block and offset) and handed to the host as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::dosview {

class NameArena {
public:
    static constexpr unsigned OffsetBits = 16;
    static constexpr std::size_t BlockSize = std::size_t{1} << OffsetBits;

    std::uint32_t add(std::string_view name, std::uint8_t attr) {
        // A host file name holds at most 255 bytes.
        if (name.size() > 255) name = name.substr(0, 255);
        const std::size_t need = name.size() + 3;
        if (blocks_.empty() || used_ + need > BlockSize) {
            blocks_.emplace_back(new char[BlockSize]);
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        at[0] = static_cast<char>(attr);
        at[1] = static_cast<char>(static_cast<unsigned char>(name.size()));
        std::memcpy(at + 2, name.data(), name.size());
        at[2 + name.size()] = '\0';
        const auto handle = static_cast<std::uint32_t>(((blocks_.size() - 1) << OffsetBits) | used_);
        used_ += need;
        return handle;
    }
    // A record's first byte, the attributes, may change; its name never does.
    void setAttr(std::uint32_t handle, std::uint8_t attr) {
        blocks_[handle >> OffsetBits][handle & (BlockSize - 1)] = static_cast<char>(attr);
    }
    const char* record(std::uint32_t handle) const {
        return blocks_[handle >> OffsetBits].get() + (handle & (BlockSize - 1));
    }
    std::string_view name(std::uint32_t handle) const {
        const char* rec = record(handle);
        return {rec + 2, static_cast<unsigned char>(rec[1])};
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
};

}  // namespace platform::dosview

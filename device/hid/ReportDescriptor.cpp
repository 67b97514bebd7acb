#include "ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace korvanel::hid {

namespace {

// Item types and tags of the short items that matter for report lengths.
constexpr unsigned TypeMain = 0;
constexpr unsigned TypeGlobal = 1;
constexpr unsigned MainInput = 0x8;
constexpr unsigned MainOutput = 0x9;
constexpr unsigned GlobalReportSize = 0x7;
constexpr unsigned GlobalReportId = 0x8;
constexpr unsigned GlobalReportCount = 0x9;
constexpr unsigned GlobalPush = 0xA;
constexpr unsigned GlobalPop = 0xB;
constexpr std::uint8_t LongItemPrefix = 0xFE;

// Real descriptors nest Push a few levels at most; the bound keeps hostile ones cheap.
constexpr std::size_t MaxPushDepth = 16;
constexpr std::size_t ReportIds = 256;

struct Globals {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// Feature reports are never used, so they are not counted.
enum Kind : std::size_t { Input, Output, KindCount };

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// The report length of a kind with this many bits: whole bytes plus the report-ID byte.
std::uint16_t byteLength(std::uint64_t bits)
{
    if (bits == 0) {
        return 0;
    }
    const std::uint64_t bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0) + 1;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(bytes, 0xFFFF));
}

class Walker {
  public:
    // False when the descriptor is malformed.
    bool walk(std::span<const std::uint8_t> bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::uint8_t prefix = bytes[at];
            if (prefix == LongItemPrefix) {
                // Long items carry no report layout; skip them whole.
                if (bytes.size() - at < 3 || bytes.size() - at - 3 < bytes[at + 1]) {
                    return false;
                }
                at += 3 + std::size_t{bytes[at + 1]};
                continue;
            }
            const std::size_t dataSize = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
            if (bytes.size() - at - 1 < dataSize) {
                return false;
            }
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < dataSize; ++i) {
                value |= std::uint32_t{bytes[at + 1 + i]} << (8 * i);
            }
            if (!item((prefix >> 2) & 0x3, prefix >> 4, value)) {
                return false;
            }
            at += 1 + dataSize;
        }
        return true;
    }

    Capabilities capabilities() const
    {
        Capabilities caps;
        caps.inputReportByteLength = longest(Input);
        caps.outputReportByteLength = longest(Output);
        caps.numbered = numbered_;
        return caps;
    }

  private:
    bool item(unsigned type, unsigned tag, std::uint32_t value)
    {
        if (type == TypeMain) {
            if (tag == MainInput) {
                addBits(Input);
            } else if (tag == MainOutput) {
                addBits(Output);
            }
            return true;
        }
        if (type != TypeGlobal) {
            return true;
        }
        switch (tag) {
        case GlobalReportSize:
            globals_.reportSize = value;
            return true;
        case GlobalReportCount:
            globals_.reportCount = value;
            return true;
        case GlobalReportId:
            if (value == 0 || value >= ReportIds) {
                return false;
            }
            globals_.reportId = static_cast<std::uint8_t>(value);
            numbered_ = true;
            return true;
        case GlobalPush:
            if (depth_ == stack_.size()) {
                return false;
            }
            stack_[depth_++] = globals_;
            return true;
        case GlobalPop:
            if (depth_ == 0) {
                return false;
            }
            globals_ = stack_[--depth_];
            return true;
        default:
            return true;
        }
    }

    void addBits(Kind kind)
    {
        // Both factors are 32-bit, so the product fits; only the running sum can overflow.
        const std::uint64_t bits = std::uint64_t{globals_.reportSize} * globals_.reportCount;
        std::uint64_t &sum = bits_[kind][globals_.reportId];
        sum = saturatingAdd(sum, bits);
    }

    std::uint16_t longest(Kind kind) const
    {
        const auto &perId = bits_[kind];
        return byteLength(*std::max_element(perId.begin(), perId.end()));
    }

    Globals globals_;
    std::array<Globals, MaxPushDepth> stack_{};
    std::size_t depth_ = 0;
    bool numbered_ = false;
    std::array<std::array<std::uint64_t, ReportIds>, KindCount> bits_{};
};

} // namespace

Capabilities parseReportDescriptor(std::span<const std::uint8_t> descriptor)
{
    Walker walker;
    if (!walker.walk(descriptor)) {
        return {};
    }
    return walker.capabilities();
}

} // namespace korvanel::hid

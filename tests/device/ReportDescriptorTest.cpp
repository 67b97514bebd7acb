#include "ReportDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace korvanel::hid {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A boot keyboard: an 8-byte input report, a 1-byte LED output report.
const Bytes Keyboard = {
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x06, // Usage (Keyboard)
    0xA1, 0x01, // Collection (Application)
    0x05, 0x07, //   Usage Page (Keyboard/Keypad)
    0x19, 0xE0, //   Usage Minimum (224)
    0x29, 0xE7, //   Usage Maximum (231)
    0x15, 0x00, //   Logical Minimum (0)
    0x25, 0x01, //   Logical Maximum (1)
    0x75, 0x01, //   Report Size (1)
    0x95, 0x08, //   Report Count (8)
    0x81, 0x02, //   Input (Data, Variable, Absolute): modifier keys
    0x95, 0x01, //   Report Count (1)
    0x75, 0x08, //   Report Size (8)
    0x81, 0x01, //   Input (Constant): reserved byte
    0x95, 0x05, //   Report Count (5)
    0x75, 0x01, //   Report Size (1)
    0x05, 0x08, //   Usage Page (LEDs)
    0x19, 0x01, //   Usage Minimum (1)
    0x29, 0x05, //   Usage Maximum (5)
    0x91, 0x02, //   Output (Data, Variable, Absolute): LEDs
    0x95, 0x01, //   Report Count (1)
    0x75, 0x03, //   Report Size (3)
    0x91, 0x01, //   Output (Constant): padding
    0x95, 0x06, //   Report Count (6)
    0x75, 0x08, //   Report Size (8)
    0x15, 0x00, //   Logical Minimum (0)
    0x25, 0x65, //   Logical Maximum (101)
    0x05, 0x07, //   Usage Page (Keyboard/Keypad)
    0x19, 0x00, //   Usage Minimum (0)
    0x29, 0x65, //   Usage Maximum (101)
    0x81, 0x00, //   Input (Data, Array): key codes
    0xC0,       // End Collection
};

// A boot mouse: three buttons and X/Y in a 3-byte input report.
const Bytes Mouse = {
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x02, // Usage (Mouse)
    0xA1, 0x01, // Collection (Application)
    0x09, 0x01, //   Usage (Pointer)
    0xA1, 0x00, //   Collection (Physical)
    0x05, 0x09, //     Usage Page (Button)
    0x19, 0x01, //     Usage Minimum (1)
    0x29, 0x03, //     Usage Maximum (3)
    0x15, 0x00, //     Logical Minimum (0)
    0x25, 0x01, //     Logical Maximum (1)
    0x95, 0x03, //     Report Count (3)
    0x75, 0x01, //     Report Size (1)
    0x81, 0x02, //     Input (Data, Variable, Absolute): buttons
    0x95, 0x01, //     Report Count (1)
    0x75, 0x05, //     Report Size (5)
    0x81, 0x01, //     Input (Constant): padding
    0x05, 0x01, //     Usage Page (Generic Desktop)
    0x09, 0x30, //     Usage (X)
    0x09, 0x31, //     Usage (Y)
    0x15, 0x81, //     Logical Minimum (-127)
    0x25, 0x7F, //     Logical Maximum (127)
    0x75, 0x08, //     Report Size (8)
    0x95, 0x02, //     Report Count (2)
    0x81, 0x06, //     Input (Data, Variable, Relative)
    0xC0,       //   End Collection
    0xC0,       // End Collection
};

// Vendor-defined, one 8-byte input and one 8-byte output report, no report IDs.
const Bytes Vendor8 = {
    0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,       // Usage (1)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x01,       //   Usage (1)
    0x81, 0x02,       //   Input (Data, Variable, Absolute)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x01,       //   Usage (1)
    0x91, 0x02,       //   Output (Data, Variable, Absolute)
    0xC0,             // End Collection
};

// Numbered reports of different sizes: the longest of each kind counts, ID byte included.
const Bytes Numbered = {
    0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,       // Usage (1)
    0xA1, 0x01,       // Collection (Application)
    0x75, 0x08,       //   Report Size (8)
    0x85, 0x01,       //   Report ID (1)
    0x95, 0x04,       //   Report Count (4)
    0x09, 0x01,       //   Usage (1)
    0x81, 0x02,       //   Input (Data, Variable, Absolute): 4 bytes
    0x95, 0x07,       //   Report Count (7)
    0x09, 0x02,       //   Usage (2)
    0x91, 0x02,       //   Output (Data, Variable, Absolute): 7 bytes
    0x85, 0x02,       //   Report ID (2)
    0x95, 0x10,       //   Report Count (16)
    0x09, 0x03,       //   Usage (3)
    0x81, 0x02,       //   Input (Data, Variable, Absolute): 16 bytes
    0x85, 0x03,       //   Report ID (3)
    0x95, 0x02,       //   Report Count (2)
    0x09, 0x04,       //   Usage (4)
    0xB1, 0x02,       //   Feature (Data, Variable, Absolute): 2 bytes
    0xC0,             // End Collection
};

// Push and Pop keep and restore the globals, the report ID among them.
const Bytes PushPop = {
    0x06, 0x00, 0xFF,       // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,             // Usage (1)
    0xA1, 0x01,             // Collection (Application)
    0x85, 0x01,             //   Report ID (1)
    0x75, 0x08,             //   Report Size (8)
    0x95, 0x02,             //   Report Count (2)
    0xA4,                   //   Push
    0x85, 0x02,             //     Report ID (2)
    0x75, 0x10,             //     Report Size (16)
    0x95, 0x04,             //     Report Count (4)
    0x81, 0x02,             //     Input (Data, Variable, Absolute): 8 bytes, ID 2
    0xB4,                   //   Pop
    0x81, 0x02,             //   Input (Data, Variable, Absolute): 2 bytes, ID 1
    0x81, 0x02,             //   Input (Data, Variable, Absolute): 2 more bytes, ID 1
    0xFE, 0x04, 0x10,       //   Long item (4 data bytes, tag 0x10), skipped whole; its data
    0x95, 0x40, 0x81, 0x02, //     would read as a 64-byte input report
    0xC0,                   // End Collection
};

// Bits that do not fill the last byte round up to it.
const Bytes OddBits = {
    0x75, 0x01, // Report Size (1)
    0x95, 0x0C, // Report Count (12)
    0x81, 0x02, // Input (Data, Variable, Absolute): 12 bits
    0x95, 0x01, // Report Count (1)
    0xB1, 0x02, // Feature (Data, Variable, Absolute): 1 bit
};

struct DescriptorCase {
    std::string name;
    Bytes descriptor;
    Capabilities expected;
};

// Test names say enough; the bytes would only clutter the listing.
void PrintTo(const DescriptorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportDescriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(ReportDescriptor, GivesTheLongestReportOfEachKindWithItsIdByte)
{
    EXPECT_EQ(parseReportDescriptor(GetParam().descriptor), GetParam().expected);
}

Bytes repeated(std::size_t times, Bytes unit, Bytes tail = {})
{
    Bytes bytes;
    for (std::size_t i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The first `size` bytes of a descriptor.
Bytes cut(const Bytes &bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Sums to 2^64 + 7 bits: wrapping would leave one byte.
const Bytes WrappingSizes = {
    0x77, 0xFF, 0xFF, 0xFF, 0xFF, // Report Size (4294967295)
    0x97, 0xFF, 0xFF, 0xFF, 0xFF, // Report Count (4294967295)
    0x81, 0x02,                   // Input: 2^64 - 2^33 + 1 bits
    0x95, 0x02,                   // Report Count (2)
    0x81, 0x02,                   // Input: 2^33 - 2 bits
    0x75, 0x01,                   // Report Size (1)
    0x95, 0x08,                   // Report Count (8)
    0x81, 0x02,                   // Input: 8 bits
};

const Capabilities Zero{};
const Capabilities Vendor8Caps{9, 9, false};

INSTANTIATE_TEST_SUITE_P(
    RealDevices, ReportDescriptor,
    ::testing::Values(DescriptorCase{"BootKeyboard", Keyboard, {9, 2, false}},
                      DescriptorCase{"BootMouse", Mouse, {4, 0, false}},
                      DescriptorCase{"VendorEightInEightOut", Vendor8, Vendor8Caps},
                      DescriptorCase{"NumberedReports", Numbered, {17, 8, true}},
                      DescriptorCase{"PushPopAndLongItem", PushPop, {9, 0, true}},
                      DescriptorCase{"OddBitCounts", OddBits, {3, 0, false}}),
    [](const auto &p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Hostile, ReportDescriptor,
    ::testing::Values(
        DescriptorCase{"Empty", {}, Zero},
        DescriptorCase{"CollectionsOnly", {0xA1, 0x01, 0xC0}, Zero},
        DescriptorCase{"MissingEndCollectionStillReadable", cut(Vendor8, Vendor8.size() - 1),
                       Vendor8Caps},
        // Logical Maximum (0x26) announces two data bytes; only one is there.
        DescriptorCase{"ItemCutShort", cut(Vendor8, 11), Zero},
        DescriptorCase{"FourByteItemCutShort", {0x75, 0x08, 0x97, 0x01, 0x00}, Zero},
        DescriptorCase{
            "LongItemCutShort", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xFE, 0x05, 0x10, 0x00}, Zero},
        DescriptorCase{"LongItemPrefixAlone", {0xFE}, Zero},
        // Bit counts that would wrap to a 1-byte report must saturate instead.
        DescriptorCase{"HugeSizeAndCount", WrappingSizes, {0xFFFF, 0, false}},
        DescriptorCase{"PushTooDeep", repeated(100000, {0xA4}), Zero},
        DescriptorCase{"PushPopBalancedManyTimes",
                       repeated(100000, {0xA4, 0xB4}, {0x75, 0x08, 0x95, 0x01, 0x91, 0x02}),
                       {0, 2, false}},
        DescriptorCase{"PopWithoutPush", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xB4}, Zero},
        DescriptorCase{"ReportIdZero", {0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, Zero},
        DescriptorCase{
            "ReportIdBeyond255", {0x86, 0x00, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, Zero}),
    [](const auto &p) { return p.param.name; });

} // namespace
} // namespace korvanel::hid

// Four-character codes: type tags, registry keys and file type codes. The first character sits
// in the high byte, so 'BUTN' reads as the text "BUTN"; files store the word little-endian.
// The host's readers need them too, so the one helper lives here.
#pragma once

#include <cstdint>

namespace host {

constexpr uint32_t FourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// The four characters of a code, for messages and file names.
struct FourCCText {
    char text[5];
};
constexpr FourCCText FourCCToText(uint32_t code) {
    return FourCCText{{char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0}};
}

} // namespace host

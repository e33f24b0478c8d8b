// The PC's 16-colour text palette: the VGA's red, green and blue of each colour, and the
// colour numbers against ANSI's. The PC numbers its eight base colours blue-first (0 black,
// 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey), ANSI red-first (30 + 0
// black, 1 red, 2 green, 3 yellow, 4 blue ...): the same colours with blue and red, cyan
// and yellow (brown) swapped, so one table maps either way.
#pragma once

#include <array>
#include <cstdint>

namespace marfin {

// The ANSI colour number (0-7) of a PC base colour (0-7), and the other way round.
constexpr int SwapPcAndAnsiColour(int colour) {
    constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kSwapped[colour & 7];
}

struct Rgb {
    std::uint8_t red, green, blue;
};

// The VGA's colours by PC colour number: 0 to 7, then their bright forms 8 to 15.
// clang-format off
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on

}  // namespace marfin

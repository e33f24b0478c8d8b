// The PC's 16-colour text palette against ANSI's colour numbers. The PC numbers its eight
// base colours blue-first (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 grey), ANSI red-first (30 + 0 black, 1 red, 2 green, 3 yellow, 4 blue ...): the same
// colours with blue and red, cyan and yellow (brown) swapped, so one table maps either way.
#pragma once

namespace marfin {

// The ANSI colour number (0-7) of a PC base colour (0-7), and the other way round.
constexpr int SwapPcAndAnsiColour(int colour) {
    constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kSwapped[colour & 7];
}

}  // namespace marfin

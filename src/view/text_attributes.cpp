// Select graphic rendition, as the PC's ANSI driver understands it.
#include "view/text_attributes.h"

#include <vector>

#include "common/pc_palette.h"

namespace marfin::view {

namespace {

// The numbers of a parameter string; an empty one counts as 0 ("ESC [ m" resets).
std::vector<int> Numbers(std::string_view parameters) {
    // Starting with one 0 and adding another at each semicolon gives every empty position the
    // value 0: "" yields 0, and "1;;31" yields 1, 0, 31. The list is therefore never empty, and
    // back() can be used below.
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 1000) {
            // A digit is taken only while the number is below 1000, so it ends at 9999 at most and
            // cannot overflow; "12345" is read as 1234.
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

int Brightened(int colour, bool bold) { return bold && colour < 8 ? colour + 8 : colour; }

}  // namespace

// Bold brightens the foreground before reverse swaps the two. Bold 4 on 1 shows as 12 on 1,
// reversed as 1 on 12, and concealed as well as 12 on 12, since the text takes the background
// actually shown.
int TextAttributes::ShownForeground() const {
    int fg = Brightened(foreground, bold);
    if (reverse) fg = background;
    return concealed ? ShownBackground() : fg;
}

int TextAttributes::ShownBackground() const {
    return reverse ? Brightened(foreground, bold) : background;
}

// Changes the attributes left by earlier sequences, from left to right: "1;0" ends in the
// defaults, "0;1" in bold alone. Numbers with no branch here change nothing.
void ApplyColourSequence(TextAttributes& a, std::string_view parameters) {
    std::vector<int> numbers = Numbers(parameters);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        int n = numbers[i];
        if (n == 0) {
            a = TextAttributes{};
        } else if (n == 1) {
            a.bold = true;
        } else if (n == 22) {
            a.bold = false;
        } else if (n == 5 || n == 6) {
            a.blink = true;
        } else if (n == 25) {
            a.blink = false;
        } else if (n == 7) {
            a.reverse = true;
        } else if (n == 27) {
            a.reverse = false;
        } else if (n == 8) {
            a.concealed = true;
        } else if (n == 28) {
            a.concealed = false;
        } else if (n >= 30 && n <= 37) {
            // The two palettes number their colours differently: red is 1 in ANSI and 4 on the PC.
            a.foreground = SwapPcAndAnsiColour(n - 30);
        } else if (n == 39) {
            a.foreground = 7;
        } else if (n >= 40 && n <= 47) {
            a.background = SwapPcAndAnsiColour(n - 40);
        } else if (n == 49) {
            a.background = 0;
        } else if (n >= 90 && n <= 97) {
            // Brightness set this way is part of the colour, so 22 does not remove it and bold
            // does not add to it.
            a.foreground = SwapPcAndAnsiColour(n - 90) + 8;
        } else if (n >= 100 && n <= 107) {
            a.background = SwapPcAndAnsiColour(n - 100) + 8;
        } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
            // 256-colour and true-colour forms are not PC colours: skip their arguments.
            i += numbers[i + 1] == 5 ? 2 : numbers[i + 1] == 2 ? 4 : 1;
        }
    }
}

}  // namespace marfin::view

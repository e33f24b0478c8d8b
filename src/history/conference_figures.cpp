// Writing the figures' JSON texts digit by digit, and summing texts read back.
#include "history/conference_figures.h"

#include <charconv>

namespace marfin::history {

namespace {

void Put(std::string& text, std::int64_t value) {
    // A 64-bit value takes at most 20 characters, sign included, so to_chars always has room here
    // and its error needs no check.
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end);
}

template <typename Figures, typename Each>
std::string Text(const Figures& figures, Each&& each) {
    std::string text;
    // Two for the outer brackets and a guess of 14 for each figure; longer figures only make the
    // string grow.
    text.reserve(2 + figures.size() * 14);
    text += '[';
    for (const auto& figure : figures) {
        // Before the first figure the text is just "[", so a longer one means that a figure came
        // before and needs a comma after it.
        if (text.size() > 1) text += ',';
        text += '[';
        each(text, figure);
        text += ']';
    }
    text += ']';
    return text;
}

}  // namespace

std::string FiguresText(const ConferenceFigures& figures) {
    return Text(figures, [](std::string& text, const ConferenceFigure& figure) {
        Put(text, figure.id);
        text += ',';
        Put(text, figure.messages);
    });
}

std::string FiguresText(const MonthFigures& figures) {
    return Text(figures, [](std::string& text, const MonthFigure& figure) {
        Put(text, figure.id);
        text += ',';
        Put(text, figure.messages);
        text += ',';
        Put(text, figure.last_day);
    });
}

std::string NotRunFigures(const std::string& stamp) {
    return "the conference figures of the run of " + stamp +
           " are missing or not [[conference_id,messages],...] of conferences it holds";
}

std::string NotMonthFigures(const std::string& month) {
    return "the conference figures of month " + month +
           " are missing or not [[conference_id,messages,day],...] of conferences it holds";
}

bool FigureSums::AddRunText(std::string_view text, std::int64_t sign, std::int64_t day) {
    bool known = true;
    bool read = ReadFigures<2>(text, [&](const std::array<std::int64_t, 2>& figure) {
        // Add stands before known in the &&, so an id out of range does not keep the figures after
        // it from being summed, yet the result stays false.
        known = Add(figure[0], sign * figure[1], day) && known;
    });
    return read && known;
}

bool FigureSums::AddMonthText(std::string_view text) {
    bool known = true;
    bool read = ReadFigures<3>(text, [&](const std::array<std::int64_t, 3>& figure) {
        // A day above 31 stops the && before Add, so that figure is left out of the sums; the ones
        // after it are still tried.
        known = figure[2] <= 31 && Add(figure[0], figure[1], figure[2]) && known;
    });
    return read && known;
}

MonthFigures FigureSums::Figures() const {
    MonthFigures figures;
    for (std::size_t id = 0; id < messages_.size(); ++id) {
        // Ids without messages are skipped, and so are those whose texts cancel out, such as 12
        // added with sign 1 and 12 with sign -1. Index 0 is skipped too, as Add refuses ids below
        // 1.
        if (messages_[id] != 0) {
            figures.push_back({static_cast<std::int64_t>(id), messages_[id], last_days_[id]});
        }
    }
    return figures;
}

}  // namespace marfin::history

// The chart is drawn in a fixed frame of SVG user units that the page scales to its width;
// its colours are the VGA palette's, given as fill attributes (presentation, not style, so
// the page's policy needs nothing for them).
#include "view/mail_chart.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "common/number.h"
#include "view/history_text.h"
#include "view/html_text.h"

namespace marfin::view {

namespace {

// Bright colours first, then the dark ones; never black, the chart's background, nor dark
// grey, the band of the other networks and the grid.
constexpr int kBandColours[] = {9, 10, 11, 12, 13, 14, 15, 3, 2, 6, 5, 4, 1, 7};
constexpr int kOtherColour = 8;
constexpr std::size_t kOwnColours = std::size(kBandColours);

// The frame: the plot between kLeft and kRight, from its top down to the base line, the
// day labels under it.
constexpr double kWidth = 720, kHeight = 280;
constexpr double kLeft = 64, kRight = 688, kTop = 36, kBase = 244, kDayLabels = 270;
constexpr int kTicks = 5;
constexpr double kLabelSlot = 12;  // the narrowest slot a text written up it fits

constexpr std::string_view kNoFigure = "\xE2\x80\x93";  // U+2013: a day without a run

std::string Units(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The smallest step of 1, 2 or 5 times a power of ten that reaches most in kTicks steps.
std::int64_t TickStep(std::int64_t most) {
    std::int64_t need = std::max<std::int64_t>(1, most / kTicks + (most % kTicks != 0));
    for (std::int64_t scale = 1;; scale *= 10) {
        for (std::int64_t m : {1, 2, 5}) {
            if (m * scale >= need) return m * scale;
        }
    }
}

void BandName(TextOutput& out, const ChartBand& band) {
    if (band.others == 0) {
        AppendHistoryText(out, band.network);
    } else {
        out << DecimalText(band.others) << " other networks";
    }
}

// Day labels a week apart (or as many weeks as keep them to five or six), counted back
// from the last day, so that it has one.
bool Labelled(std::size_t day, std::size_t days) {
    std::size_t weeks = (days + 34) / 35;
    return (days - 1 - day) % (7 * weeks) == 0;
}

struct Scale {
    std::int64_t step = 1, top = 1;
    double Y(std::int64_t value) const {
        return kBase - (kBase - kTop) * static_cast<double>(value) / static_cast<double>(top);
    }
};

Scale ScaleOf(const std::vector<ChartBand>& bands, std::size_t days) {
    std::int64_t most = 0;
    for (std::size_t day = 0; day < days; ++day) {
        std::int64_t total = 0;
        for (const ChartBand& band : bands) total += band.messages[day];
        most = std::max(most, total);
    }
    Scale scale;
    scale.step = TickStep(most);
    std::int64_t steps = std::max<std::int64_t>(1, most / scale.step + (most % scale.step != 0));
    scale.top = steps * scale.step;
    return scale;
}

void WriteGrid(const Scale& scale, TextOutput& out) {
    out << "<g stroke=\"" << ColourText(8) << "\" stroke-width=\"1\">";
    for (std::int64_t value = 0; value <= scale.top; value += scale.step) {
        std::string y = Units(scale.Y(value));
        out << "<line x1=\"" << Units(kLeft) << "\" x2=\"" << Units(kRight) << "\" y1=\"" << y
            << "\" y2=\"" << y << "\"/>";
    }
    out << "</g>\n<g text-anchor=\"end\">";
    for (std::int64_t value = 0; value <= scale.top; value += scale.step) {
        out << "<text x=\"" << Units(kLeft - 8) << "\" y=\"" << Units(scale.Y(value) + 5) << "\">"
            << DecimalText(value) << "</text>";
    }
    out << "</g>\n<text x=\"0\" y=\"20\">messages</text>\n";
}

void WriteBars(const history::DailyMail& daily, const std::vector<ChartBand>& bands,
               const Scale& scale, TextOutput& out) {
    auto days = static_cast<std::size_t>(daily.days.Count());
    double slot = (kRight - kLeft) / static_cast<double>(days);
    double gap = std::min(4.0, slot / 5);  // between the bars, of a long window's too
    for (std::size_t day = 0; day < days; ++day) {
        history::Date date = daily.days.first + std::chrono::days{day};
        std::string when = DayText(date);
        std::string x = Units(kLeft + static_cast<double>(day) * slot + gap / 2);
        std::int64_t below = 0;
        for (const ChartBand& band : bands) {
            std::int64_t messages = band.messages[day];
            if (messages == 0) continue;
            double top = scale.Y(below + messages);
            out << "<rect x=\"" << x << "\" y=\"" << Units(top) << "\" width=\""
                << Units(slot - gap) << "\" height=\"" << Units(scale.Y(below) - top)
                << "\" fill=\"" << ColourText(band.colour) << "\"><title>";
            BandName(out, band);
            out << ": " << DecimalText(messages) << " on " << when << "</title></rect>";
            below += messages;
        }
        if (daily.runs[day] == 0 && !daily.BeforeHistory(date) && slot >= kLabelSlot) {
            // A gap that is no quiet day: the day had no run at all, written up its slot
            // (where a slot is wide enough for the text; the table says it of every day).
            std::string middle = Units(kLeft + (static_cast<double>(day) + 0.5) * slot + 4);
            out << "<text x=\"" << middle << "\" y=\"" << Units(kBase - 4) << "\" fill=\""
                << ColourText(8) << "\" transform=\"rotate(-90 " << middle << " "
                << Units(kBase - 4) << ")\">no run</text>";
        }
        if (Labelled(day, days)) {
            out << "<text x=\"" << Units(kLeft + (static_cast<double>(day) + 0.5) * slot)
                << "\" y=\"" << Units(kDayLabels) << "\" text-anchor=\"middle\">" << when.substr(4)
                << "</text>";
        }
        out << '\n';
    }
}

}  // namespace

std::vector<ChartBand> ChartBands(const history::DailyMail& daily) {
    const auto& networks = daily.networks;
    std::size_t own = networks.size() <= kOwnColours ? networks.size() : kOwnColours - 1;
    std::vector<ChartBand> bands;
    ChartBand others{"", 0, kOtherColour,
                     std::vector<std::int64_t>(static_cast<std::size_t>(daily.days.Count()))};
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (i < own) {
            bands.push_back({networks[i].network, 0, kBandColours[i], networks[i].messages});
            continue;
        }
        ++others.others;
        for (std::size_t day = 0; day < others.messages.size(); ++day)
            others.messages[day] += networks[i].messages[day];
    }
    if (others.others > 0) bands.push_back(std::move(others));
    return bands;
}

void WriteMailChart(const history::DailyMail& daily, TextOutput& out) {
    std::vector<ChartBand> bands = ChartBands(daily);
    Scale scale = ScaleOf(bands, static_cast<std::size_t>(daily.days.Count()));
    out << "<figure>\n<svg viewBox=\"0 0 " << Units(kWidth) << " " << Units(kHeight)
        << "\" role=\"img\" aria-label=\"Messages per day and network, "
        << history::DateText(daily.days.first) << " to " << history::DateText(daily.days.last)
        << ": the table below holds the figures\" font-family=\"DejaVu Sans Mono, monospace\" "
           "font-size=\"14\" fill=\""
        << ColourText(7) << "\">\n";
    WriteGrid(scale, out);
    WriteBars(daily, bands, scale, out);
    out << "</svg>\n<figcaption><ul class=\"legend\">";
    for (const ChartBand& band : bands) {
        out << "<li><span class=\"sw b" << DecimalText(band.colour) << "\"></span>";
        BandName(out, band);
        out << "</li>";
    }
    out << "</ul></figcaption>\n</figure>\n";
}

void WriteMailTable(const history::DailyMail& daily, TextOutput& out) {
    out << "<div class=\"wide\"><table>\n<caption>Messages per day and network</caption>\n"
           "<thead><tr><th scope=\"col\" class=\"t\">Day</th><th scope=\"col\">Runs</th>";
    for (const history::NetworkDays& network : daily.networks) {
        out << "<th scope=\"col\">";
        AppendHistoryText(out, network.network);
        out << "</th>";
    }
    out << "<th scope=\"col\">All</th></tr></thead>\n<tbody>\n";
    std::vector<std::int64_t> totals(daily.networks.size() + 1);
    std::size_t day = 0;
    // The days before the history's first run, if the window has any: one row.
    while (day < daily.runs.size() &&
           daily.BeforeHistory(daily.days.first + std::chrono::days{day}))
        ++day;
    if (day > 0) {
        history::Date last = daily.days.first + std::chrono::days{day - 1};
        out << "<tr><th scope=\"row\">" << DayText(daily.days.first)
            << (day > 1 ? " to " + DayText(last) : "") << "</th><td colspan=\""
            << DecimalText(static_cast<std::int64_t>(daily.networks.size()) + 2)
            << "\" class=\"t\">before the history</td></tr>\n";
    }
    for (; day < daily.runs.size(); ++day) {
        bool ran = daily.runs[day] > 0;
        out << "<tr><th scope=\"row\" class=\"d\">"
            << DayText(daily.days.first + std::chrono::days{day}) << "</th><td>"
            << DecimalText(daily.runs[day]) << "</td>";
        std::int64_t all = 0;
        for (std::size_t n = 0; n < daily.networks.size(); ++n) {
            std::int64_t messages = daily.networks[n].messages[day];
            all += messages;
            totals[n] += messages;
            out << "<td>" << (ran ? DecimalText(messages) : std::string(kNoFigure)) << "</td>";
        }
        totals.back() += all;
        out << "<td>" << (ran ? DecimalText(all) : std::string(kNoFigure)) << "</td></tr>\n";
    }
    out << "</tbody>\n<tfoot><tr><th scope=\"row\">" << DecimalText(daily.days.Count())
        << " days</th><td>" << DecimalText(std::accumulate(daily.runs.begin(), daily.runs.end(), 0))
        << "</td>";
    for (std::int64_t total : totals) out << "<td>" << DecimalText(total) << "</td>";
    out << "</tr></tfoot>\n</table></div>\n";
}

}  // namespace marfin::view

// The mail of the window's days on the web page: a stacked bar chart of the messages per
// day and network (inline SVG in the VGA palette, with its legend and axis labels), and
// the same figures as a table for screen readers and text browsers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/trends.h"
#include "view/text_output.h"

namespace marfin::view {

// A band of the chart: one network, or the networks past the chart's colours together.
struct ChartBand {
    std::string network;                 // code page 437; empty for the band of the other networks
    int others = 0;                      // how many networks that band holds
    int colour = 0;                      // PC colour
    std::vector<std::int64_t> messages;  // per day
};

// The networks in the network table's order, each in a colour of its own, up to as many
// as there are colours; with more, the first ones keep their colours and the rest share
// one band in dark grey, stacked last. A network keeps its colour whatever its mail.
std::vector<ChartBand> ChartBands(const history::DailyMail& daily);

// The chart and its legend.
void WriteMailChart(const history::DailyMail& daily, TextOutput& out);

// A row per day: its runs, each network's messages and all of them.
void WriteMailTable(const history::DailyMail& daily, TextOutput& out);

}  // namespace marfin::view

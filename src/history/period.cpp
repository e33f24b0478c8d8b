// The bulletin's period: the network totals and days of the period and the one before it
// from the totals boxes, the conferences of the period from its runs (or its month rows).
#include "history/period.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "history/database.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

PeriodReport History::Period(PeriodKind kind, Date as_of) const {
    Database& database = *database_;
    database.SetAction("cannot read history");
    ReadTransaction transaction(database);
    PeriodReport report;
    report.kind = kind;
    report.as_of = as_of;
    report.current = PeriodOf(kind, as_of);
    report.previous = PeriodBefore(kind, as_of);
    Days counted{report.current.first, as_of};
    auto length = static_cast<std::size_t>(report.current.Count());
    report.daily.assign(length, 0);
    report.runs.assign(length, 0);

    std::map<std::int64_t, PeriodNetwork> networks;
    NetworkOrder order;
    auto network = [&networks, length](std::int64_t id) -> PeriodNetwork& {
        PeriodNetwork& n = networks[id];
        n.daily.resize(length);
        return n;
    };
    for (const WindowRun& run : RunsIn(database, report.previous)) {
        for (const NetworkLine& line : run.totals) {
            network(line.network_id).messages.previous += line.messages;
            report.messages.previous += line.messages;
            order.Saw(line.network_id, run.stamp, line.position);
        }
    }
    std::vector<WindowRun> runs = RunsIn(database, counted);
    for (const WindowRun& run : runs) {
        auto day = static_cast<std::size_t>(run.Index(report.current));
        ++report.runs[day];
        for (const NetworkLine& line : run.totals) {
            PeriodNetwork& n = network(line.network_id);
            n.messages.current += line.messages;
            n.daily[day] += line.messages;
            report.messages.current += line.messages;
            report.daily[day] += line.messages;
            order.Saw(line.network_id, run.stamp, line.position);
        }
    }

    ConferenceSums sums = SumConferences(database, counted);
    report.partial = sums.partial;
    auto conferences = ConferenceNames(database);
    for (std::size_t id = 0; id < sums.messages.size(); ++id) {
        std::int64_t messages = sums.messages[id];
        if (messages <= 0) continue;
        const ConferenceName& c = conferences[static_cast<std::int64_t>(id)];
        bool shown = networks.count(c.network_id) != 0;
        network(c.network_id).conferences.push_back({c.number, c.name, messages});
        if (!shown) order.Saw(c.network_id, "", 0);  // a network of no totals box: last
    }

    auto names = NetworkNames(database);
    for (std::int64_t id : order.Sorted()) {
        PeriodNetwork& n = networks[id];
        n.network = names[id];
        std::sort(n.conferences.begin(), n.conferences.end(), [](const auto& a, const auto& b) {
            return std::tie(a.name, a.number) < std::tie(b.name, b.number);
        });
        report.networks.push_back(std::move(n));
    }
    return report;
}

}  // namespace marfin::history

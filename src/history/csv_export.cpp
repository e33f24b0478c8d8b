// The CSV export: every conference's messages per day, and per month where the history
// has folded them, with names converted from code page 437 to UTF-8 and quoted as RFC 4180
// asks (a field with a comma, a quote or a line end is quoted, its quotes doubled).
#include <algorithm>
#include <map>
#include <tuple>

#include "common/cp437.h"
#include "history/conference_figures.h"
#include "history/database.h"
#include "history/history.h"
#include "history/store.h"
#include "history/window.h"

namespace marfin::history {

namespace {

std::string Field(std::string_view cp437) {
    std::string text = Cp437Text(cp437);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

struct Line {
    std::string network;
    std::int64_t number;
    std::string name;
    std::int64_t messages;
};

// One date's lines (a day, or a folded month), by network, number and name.
class Lines {
public:
    Lines(Database& database)
        : conferences_(ConferenceNames(database)), networks_(NetworkNames(database)) {}

    // False for an id the conferences table does not hold.
    bool Add(std::int64_t conference_id, std::int64_t messages) {
        if (!conferences_.Knows(conference_id)) return false;
        sums_[conference_id] += messages;
        return true;
    }

    void Write(const std::string& date, const std::function<void(std::string_view)>& write) {
        std::vector<Line> lines;
        for (const auto& [id, messages] : sums_) {
            const ConferenceName& c = conferences_[id];
            lines.push_back({networks_[c.network_id], c.number, c.name, messages});
        }
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            return std::tie(a.network, a.number, a.name) < std::tie(b.network, b.number, b.name);
        });
        std::string text;
        for (const Line& line : lines) {
            text += date + "," + Field(line.network) + "," + std::to_string(line.number) + "," +
                    Field(line.name) + "," + std::to_string(line.messages) + "\r\n";
        }
        if (!text.empty()) write(text);
        sums_.clear();
    }

private:
    ConferenceNames conferences_;
    std::unordered_map<std::int64_t, std::string> networks_;
    std::map<std::int64_t, std::int64_t> sums_;
};

}  // namespace

void History::WriteCsv(const std::function<void(std::string_view)>& write) const {
    Database& database = *database_;
    database.SetAction("cannot read history");
    ReadTransaction transaction(database);
    write("date,network,conference,name,messages\r\n");
    Lines lines(database);

    MonthLines folding = ReadMonthLines(database);
    // A text's figures added; false when it is not of the form or names an unknown id.
    auto add = [&lines]<std::size_t N>(std::string_view text) {
        bool known = true;
        bool read = ReadFigures<N>(text, [&lines, &known](const std::array<std::int64_t, N>& f) {
            known = lines.Add(f[0], f[1]) && known;
        });
        return read && known;
    };
    Statement months(database,
                     "SELECT month, conferences FROM month_mail WHERE month < ?1 ORDER BY month");
    months.Bind(1, folding.folded_before);
    std::string month;
    while (months.Step()) {
        std::string next = months.Text(0);
        if (next != month) lines.Write(month, write);
        month = next;
        if (!add.operator()<3>(months.TextView(1))) database.Refuse(NotMonthFigures(month));
    }
    lines.Write(month, write);

    Statement runs(database,
                   "SELECT r.stamp, m.conferences FROM runs r JOIN run_mail m USING (run_id) "
                   "WHERE r.stamp >= ?1 ORDER BY r.stamp");
    runs.Bind(1, folding.folded_before);
    std::string day;
    while (runs.Step()) {
        std::string stamp = runs.Text(0);
        std::string next = stamp.substr(0, 10);
        if (next != day) lines.Write(day, write);
        day = next;
        if (!add.operator()<2>(runs.TextView(1))) database.Refuse(NotRunFigures(stamp));
    }
    lines.Write(day, write);
}

}  // namespace marfin::history

// The CSV export: every conference's messages per day, and per month where the history has
// folded them, names as stored (UTF-8); every text field quoted, so that no stored text
// adds a field or a line or is taken for a spreadsheet's formula. The rows come from SQL in
// date order, read as they lie in the file; a day's lines are put in order by each
// conference's place among all of them, worked out once, so that no statement sorts every
// row.
#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "common/cp437.h"
#include "history/database.h"
#include "history/history.h"

namespace marfin::history {

namespace {

// A text field: quoted, its quotes doubled (RFC 4180); one that a spreadsheet would take
// for a formula (beginning with =, +, -, @, a tab or a CR) with a single quote put first
// inside the quotes, as OWASP's guidance on CSV injection has it.
std::string Field(std::string_view text) {
    constexpr std::string_view kFormulaStarts = "=+-@\t\r";
    std::string quoted = "\"";
    if (!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos) {
        quoted += '\'';
    }
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Each conference's text after the date ("ByteNet",5,"Amiga Users",) and its place in the
// lines' order: by network, number and name, names as their code page 437 bytes.
struct Conference {
    std::string text;
    std::size_t place = 0;
};

std::unordered_map<std::int64_t, Conference> Conferences(Database& database) {
    struct Key {
        std::string network, name;
        std::int64_t number, id;
    };
    std::vector<Key> keys;
    Statement select(database,
                     "SELECT c.conference_id, n.name, c.number, c.name "
                     "FROM conferences c JOIN networks n USING (network_id)");
    while (select.Step()) {
        keys.push_back({Cp437Bytes(select.TextView(1)), Cp437Bytes(select.TextView(3)),
                        select.Int(2), select.Int(0)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.network, a.number, a.name, a.id) <
               std::tie(b.network, b.number, b.name, b.id);
    });
    std::unordered_map<std::int64_t, Conference> conferences;
    for (std::size_t place = 0; place < keys.size(); ++place)
        conferences[keys[place].id].place = place;
    select.Reset();
    while (select.Step()) {
        conferences[select.Int(0)].text = Field(select.TextView(1)) + "," +
                                          std::to_string(select.Int(2)) + "," +
                                          Field(select.TextView(3)) + ",";
    }
    return conferences;
}

// One date's lines (a day, or a folded month): its conferences' messages summed, then
// written in order.
class Lines {
public:
    Lines(Database& database, const std::function<void(std::string_view)>& write)
        : database_(database), write_(write), conferences_(Conferences(database)) {}

    // The figures of rows: date, conference_id, messages, in date order.
    void Add(Statement& rows) {
        while (rows.Step()) {
            std::string_view date = rows.TextView(0);
            if (date != date_) {
                Write();
                date_ = date;
                date_field_ = Field(date);
            }
            auto conference = conferences_.find(rows.Int(1));
            if (conference == conferences_.end()) continue;  // a row of no conference
            auto [at, added] = sums_.try_emplace(conference->second.place, 0, &conference->second);
            std::int64_t& sum = at->second.first;
            if (__builtin_add_overflow(sum, rows.Int(2), &sum)) {
                database_.Refuse("the messages of a conference on " + date_ +
                                 " add up past 64 bits");
            }
        }
        Write();
    }

private:
    void Write() {
        std::vector<std::pair<std::size_t, std::pair<std::int64_t, const Conference*>>> lines(
            sums_.begin(), sums_.end());
        std::sort(lines.begin(), lines.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& [place, sum] : lines) {
            text += date_field_ + "," + sum.second->text + std::to_string(sum.first) + "\r\n";
        }
        if (!text.empty()) write_(text);
        sums_.clear();
    }

    Database& database_;
    const std::function<void(std::string_view)>& write_;
    std::unordered_map<std::int64_t, Conference> conferences_;
    std::string date_, date_field_;  // as stored, and as its field
    std::unordered_map<std::size_t, std::pair<std::int64_t, const Conference*>> sums_;
};

}  // namespace

void History::WriteCsv(const std::function<void(std::string_view)>& write) const {
    Database& database = *database_;
    database.SetAction("cannot read history");
    ReadTransaction transaction(database);
    write("date,network,conference,name,messages\r\n");
    Lines lines(database, write);
    Statement months(database,
                     "SELECT month, conference_id, messages FROM month_conferences ORDER BY month");
    lines.Add(months);
    Statement days(database,
                   "SELECT substr(r.stamp, 1, 10), m.conference_id, m.messages "
                   "FROM runs r JOIN run_conferences m USING (run_id) ORDER BY r.stamp");
    lines.Add(days);
}

}  // namespace marfin::history

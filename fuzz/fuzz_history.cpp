// A history as anyone may have made it, fed to every output of marfin-view (the page, the
// JSON document, the weekly and monthly bulletins, the CSV) and to a recording: either rows
// of the history's own tables built from the input (names, counts, ids, stamps, months,
// every one of them as it comes), or the bytes of a small history changed where the input
// says. Each output is made or refused with a cause; nothing crashes, hangs or grows
// without bound, every name on the page is text and never markup, the JSON's strings are
// escaped, and every line of the CSV is its five fields, the text ones quoted.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "common/error.h"
#include "common/utf8.h"
#include "harness.h"
#include "history/database.h"
#include "history/history.h"
#include "view/history_json.h"
#include "view/history_sections.h"
#include "view/period_files.h"
#include "view/text_output.h"
#include "view/web_page.h"

namespace {

namespace fs = std::filesystem;
using marfin::fuzz::Check;
using marfin::history::Database;
using marfin::history::History;
using marfin::history::Statement;

// A name the page must show as text: its markup never reaches the page as markup.
constexpr std::string_view kMarkup = "<fuzz-tag>";

// The input taken a piece at a time; past its end every piece is 0 or empty.
class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}
    bool Done() const { return input_.empty(); }
    unsigned Byte() {
        if (input_.empty()) return 0;
        auto byte = static_cast<unsigned char>(input_[0]);
        input_.remove_prefix(1);
        return byte;
    }
    // Small figures mostly, and now and then one at either end of 64 bits.
    std::int64_t Figure() {
        switch (Byte() % 8) {
            case 0:
                return -static_cast<std::int64_t>(Byte());
            case 1: {
                std::uint64_t raw = 0;
                for (int i = 0; i < 8; ++i) raw = raw << 8 | Byte();
                std::int64_t figure = 0;
                std::memcpy(&figure, &raw, sizeof figure);
                return figure;
            }
            case 2:
                return std::numeric_limits<std::int64_t>::max() - Byte();
            case 3:
                return std::numeric_limits<std::int64_t>::min() + Byte();
            default:
                return Byte();
        }
    }
    // Any bytes at all, now and then with markup in them.
    std::string Text() {
        std::size_t length = Byte() % 24;
        std::string text(input_.substr(0, length));
        input_.remove_prefix(text.size());
        if (Byte() % 4 == 0) text.insert(text.size() / 2, kMarkup);
        return text;
    }
    // A day of the history's few weeks ("2026-11-20"), or any text.
    std::string Day() {
        unsigned pick = Byte();
        if (pick >= 200) return Text();
        char day[16];
        std::snprintf(day, sizeof day, "2026-%02u-%02u", 10 + pick % 3, 1 + pick / 3 % 28);
        return day;
    }
    std::string Stamp() {
        std::string day = Day();
        unsigned hour = Byte() % 24;
        unsigned minute = Byte() % 60;
        char time[8];
        std::snprintf(time, sizeof time, " %02u:%02u", hour, minute);
        return day + time;
    }
    std::string Month() { return Day().substr(0, 7); }

private:
    std::string_view input_;
};

// A row's values, bound in turn from 1: given in braces, they are read from the input in
// their order.
using Value = std::variant<std::int64_t, std::string>;
void InsertRow(Database& database, const char* sql, std::initializer_list<Value> values) {
    try {
        Statement insert(database, sql);
        int at = 0;
        for (const Value& value : values) {
            std::visit([&](const auto& v) { insert.Bind(++at, v); }, value);
        }
        insert.Run();
    } catch (const marfin::Error&) {
        // a row that breaks a key of the table is left out, as SQLite refuses it
    }
}

// A new history, with rows of every table as the input gives them.
void HistoryOfRows(Reader& in) {
    History::Open("h.db");
    Database database("h.db", SQLITE_OPEN_READWRITE);
    database.Execute("BEGIN");
    std::int64_t runs = 0;
    while (!in.Done() && runs < 200) {
        switch (in.Byte() % 11) {
            case 0:
                InsertRow(database,
                          "INSERT INTO runs (stamp, system_name, log_size, log_hash, repeats) "
                          "VALUES (?1, ?2, ?3, ?4, ?5)",
                          {in.Stamp(), in.Text(), in.Figure(), in.Text(), in.Figure()});
                ++runs;
                break;
            case 1:
                InsertRow(database, "INSERT INTO networks VALUES (?1, ?2)",
                          {in.Figure(), in.Text()});
                break;
            case 2:
                InsertRow(database, "INSERT INTO conferences VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                          {in.Figure(), in.Figure(), in.Text(), in.Figure(), in.Day(), in.Day()});
                break;
            case 3:
                InsertRow(
                    database, "INSERT INTO run_networks VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                    {in.Figure(), in.Figure(), in.Figure(), in.Figure(), in.Figure(), in.Figure()});
                break;
            case 4:
            case 5:
                InsertRow(database, "INSERT INTO run_conferences VALUES (?1, ?2, ?3)",
                          {in.Figure(), in.Figure(), in.Figure()});
                break;
            case 6:
                InsertRow(database, "INSERT INTO month_conferences VALUES (?1, ?2, ?3)",
                          {in.Month(), in.Figure(), in.Figure()});
                break;
            case 7:
                InsertRow(database, "INSERT INTO run_unknown_names VALUES (?1, ?2, ?3)",
                          {in.Figure(), in.Text(), in.Figure()});
                break;
            case 8: {
                std::int64_t run = in.Figure();
                std::string file = in.Text();
                InsertRow(database, "INSERT INTO run_unshown_tallies VALUES (?1, ?2, ?3)",
                          {run, file, in.Figure()});
                InsertRow(database, "INSERT INTO run_unshown_fields VALUES (?1, ?2, ?3)",
                          {run, file, in.Text()});
                InsertRow(database, "INSERT INTO run_unshown_conferences VALUES (?1, ?2, ?3, ?4)",
                          {run, file, in.Figure(), in.Figure()});
                break;
            }
            case 9:
                InsertRow(database, "INSERT INTO run_shared_names VALUES (?1, ?2, ?3, ?4)",
                          {in.Figure(), in.Text(), in.Text(), in.Figure()});
                break;
            case 10:
                InsertRow(database, "UPDATE store SET value = ?1", {in.Month()});
                break;
        }
    }
    database.Execute("COMMIT");
}

// A run as marfin records it: two networks, a few conferences, mail no box showed.
marfin::history::RunRecord SampleRun(int day, Reader* in = nullptr) {
    marfin::history::RunRecord run;
    run.stamp = "2026-11-" + std::to_string(10 + day) + " 03:00";
    run.system_name = "Fuzz BBS";
    run.log_size = 1000 + static_cast<std::uint64_t>(day);
    run.log_hash[0] = static_cast<unsigned char>(day);
    auto figure = [in, day](std::int64_t plain) { return in ? in->Figure() : plain + day; };
    run.networks = {{"Local", 2, 1, figure(3), 1}, {"PineNet", 1, 1, figure(4), 2}};
    run.conferences = {{1, "Main", "Local", figure(3)}, {7, "Chat", "PineNet", figure(4)}};
    if (in) {
        // Any figure and any name but one with a NUL byte, which a recording refuses.
        auto name = [in] {
            std::string text = in->Text();
            std::replace(text.begin(), text.end(), '\0', ' ');
            return text;
        };
        run.conferences.push_back({in->Figure(), name(), name(), in->Figure()});
    }
    run.unknown_names = {{"Nowhere", figure(1)}};
    // A tally file's records hold counts of four characters: the figure, kept to them.
    const int quiet = static_cast<int>(std::clamp<std::int64_t>(figure(2), -999, 9999));
    char record[64];
    std::snprintf(record, sizeof record, "%4d%-25.25s%4d", 30, "Quiet", quiet);
    run.unshown_files = {{".DAT", {""}, quiet, record}};
    run.shared_names = {{"Chat", {"Local", "PineNet"}, figure(1)}};
    return run;
}

// The bytes of a small history of a few runs, made once.
const std::string& SmallHistory() {
    static const std::string bytes = [] {
        {
            History history = History::Open("small.db");
            for (int day = 0; day < 6; ++day) history.Record(SampleRun(day));
        }
        std::ifstream in("small.db", std::ios::binary);
        std::string file{std::istreambuf_iterator<char>(in), {}};
        fs::remove("small.db");
        return file;
    }();
    return bytes;
}

// The small history with bytes of the input written over it where the input says.
void HistoryOfBytes(Reader& in) {
    std::string file = SmallHistory();
    while (!in.Done()) {
        std::size_t high = in.Byte();
        std::size_t at = (high << 8 | in.Byte()) * 4 % file.size();
        std::string bytes = in.Text();
        file.replace(at, std::min(bytes.size(), file.size() - at),
                     bytes.substr(0, file.size() - at));
    }
    std::ofstream("h.db", std::ios::binary) << file;
}

// Each CSV record is its five fields: the date, network and name quoted, the conference
// and the messages integers; a quote inside a field is doubled.
void CheckCsv(std::string_view csv) {
    constexpr std::string_view kHeader = "date,network,conference,name,messages\r\n";
    Check(csv.substr(0, kHeader.size()) == kHeader, "the CSV begins with its header");
    std::size_t at = kHeader.size();
    auto quoted = [&] {
        Check(at < csv.size() && csv[at] == '"', "a text field is quoted");
        for (++at; at < csv.size(); ++at) {
            if (csv[at] != '"') continue;
            if (at + 1 < csv.size() && csv[at + 1] == '"') {
                ++at;
            } else {
                ++at;
                return;
            }
        }
        Check(false, "a quoted field ends");
    };
    auto integer = [&] {
        std::size_t start = at;
        if (at < csv.size() && csv[at] == '-') ++at;
        while (at < csv.size() && csv[at] >= '0' && csv[at] <= '9') ++at;
        Check(at > start, "a figure is an integer");
    };
    auto comma = [&] {
        Check(at < csv.size() && csv[at] == ',', "fields are parted by commas");
        ++at;
    };
    while (at < csv.size()) {
        quoted();
        comma();
        quoted();
        comma();
        integer();
        comma();
        quoted();
        comma();
        integer();
        Check(csv.substr(at, 2) == "\r\n", "a record ends with CR LF");
        at += 2;
    }
}

// The page's history sections hold the names as text: valid UTF-8, no markup of theirs.
void CheckPage(std::string_view page) {
    Check(page.find(kMarkup) == std::string_view::npos, "a name's markup is text on the page");
    for (std::size_t at = 0; at < page.size();) {
        char32_t code = 0;
        std::size_t length = marfin::Utf8CharacterLength(page.substr(at), code);
        Check(length > 0, "the page is UTF-8");
        at += length;
    }
}

// A JSON document's names are escaped text: no control byte but the line ends between
// its members, and as many closing brackets as opening ones outside its strings.
void CheckJson(std::string_view json) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : json) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') in_string = true;
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        if (depth < 0) std::abort();
    }
    if (in_string || depth != 0) std::abort();
}

// Runs one output: refused with a cause (the history's, or a bulletin's figure too wide for
// its column) is as good an answer as made.
template <typename Output>
void Try(const Output& output) {
    try {
        output();
    } catch (const marfin::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    marfin::fuzz::FreshWorkingDirectory();
    Reader in({reinterpret_cast<const char*>(data), size});
    bool rows = in.Byte() % 2 == 0;
    Try([&] { rows ? HistoryOfRows(in) : HistoryOfBytes(in); });
    if (!fs::exists("h.db")) return 0;
    fs::copy_file("h.db", "recorded.db");
    Try([] {
        History history = History::OpenToRead("h.db");
        marfin::history::Date as_of =
            history.Span().newest.value_or(*marfin::history::ParseDate("2026-11-20"));
        Try([&] {
            marfin::view::PageHistory shown = marfin::view::ReadPageHistory(history, as_of);
            CheckPage(marfin::view::RenderWebPage("\x1b[34mMail\r\n", "Fuzz", &shown));
            std::string json;
            marfin::view::TextOutput out(marfin::view::AppendTo(json));
            marfin::view::WriteHistoryJson(shown, out);
            out.Flush();
            CheckJson(json);
        });
        for (auto period :
             {marfin::history::PeriodKind::Week, marfin::history::PeriodKind::Month}) {
            for (auto shown :
                 {marfin::history::PeriodShown::LastComplete, marfin::history::PeriodShown::SoFar}) {
                Try([&] {
                    marfin::view::WritePeriodBulletins(history, period, as_of, shown, "BULLETIN");
                });
            }
        }
        std::string csv;
        history.WriteCsv([&csv](std::string_view piece) { csv += piece; });
        CheckCsv(csv);
    });
    Reader figures({reinterpret_cast<const char*>(data), size});
    Try([&] { History::Open("recorded.db").Record(SampleRun(20, &figures)); });
    return 0;
}

// The sample runs: counts drawn from the seed, the totals box made to agree with them.
#include "history/history_fixture.h"

#include <cerrno>
#include <map>
#include <set>

#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "platform/fault_seam.h"
#include "support/bbs_fixture.h"

namespace marfin::test {

using history::RunRecord;

// The log size comes from a counter that outlives the call, so two calls with the same mail still
// give runs that SumsOf counts apart, not as a repeat. A network with no mail still gets a totals
// row of zeros.
RunRecord RunOfMail(const std::string& stamp, const std::vector<Mail>& mail,
                    const std::vector<std::string>& networks) {
    static std::uint32_t log = 0;
    RunRecord run;
    run.stamp = stamp;
    run.system_name = "Mail BBS";
    run.log_size = ++log;
    for (const std::string& network : networks) {
        // The second field is a fixed 5, not counted from the mail; the two zeros are filled in
        // below.
        history::NetworkTotals totals{network, 5, 0, 0};
        for (const Mail& m : mail) {
            if (m.network != network) continue;
            // Adds 1 for a conference with mail and nothing for an empty one.
            totals.receiving += m.messages > 0;
            totals.messages += m.messages;
        }
        run.networks.push_back(totals);
    }
    // A conference with 0 messages is kept here, whereas SampleRun leaves it out.
    for (const Mail& m : mail) run.conferences.push_back({m.number, m.name, m.network, m.messages});
    return run;
}

// The same seed gives the same counts, log size and hash whatever the stamp, so recording a seed
// twice is a repeat.
RunRecord SampleRun(const std::string& stamp, std::uint32_t seed) {
    RunRecord run;
    run.stamp = stamp;
    run.system_name = "Marrow Creek BBS";
    run.log_size = 1000 + seed;
    // Low byte first: seed 258 gives 2, 1, 0, 0.
    for (std::size_t i = 0; i < 4; ++i)
        run.log_hash[i] = static_cast<unsigned char>(seed >> (8 * i));
    run.log_hash[15] = 0x5A;
    struct Sample {
        int number;
        const char* name;
        const char* network;
    };
    // Some names carry trailing blanks and one does not; one holds a comma and quotes, which CSV
    // has to escape.
    static const Sample conferences[] = {
        {1, "Main Board               ", "Local"},
        {5, "Amiga Users              ", "ByteNet"},
        {7, "BBS Software             ", "ByteNet"},
        {15, "Astronomy                ", "PineNet"},
        {20, "Birdwatching", "PineNet"},
        {21, "Fishing, \"Tales\"        ", "PineNet"},
    };
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> totals;  // receiving, messages
    // Unsigned arithmetic wraps, so any seed is valid and gives the same counts on each platform.
    std::uint32_t state = seed * 2654435761u + 1;
    for (const Sample& c : conferences) {
        state = state * 1103515245u + 12345u;
        // Taken from the high half, as the low bits of such a generator repeat quickly. With seed
        // 0 the state goes from 1 to 1103527590, whose high half 16838 leaves 3 messages for the
        // first conference.
        std::int64_t messages = (state >> 16) % 7;  // 0: no mail this run
        if (messages > 0) run.conferences.push_back({c.number, c.name, c.network, messages});
        // Runs for conferences without mail too, so the totals agree with the rows pushed above.
        totals[c.network].first += messages > 0;
        totals[c.network].second += messages;
    }
    for (const char* network : {"Local", "ByteNet", "PineNet"}) {
        std::int64_t in_network = std::string(network) == "PineNet" ? 3 : 2;
        run.networks.push_back(
            {network, in_network, totals[network].first, totals[network].second});
    }
    run.unknown_names.push_back({"Nowhere Echo", 1 + seed % 3});
    run.unshown_files.push_back({".DAT", {""}, 2, TallyRecordBytes(30, "Quiet Corner", 2)});
    // Even seeds have a second unshown file, so both cases occur over consecutive days. It adds
    // two network names to the one above: 3 unshown fields instead of 1.
    if (seed % 2 == 0) {
        run.unshown_files.push_back(
            {"LOCAL.DAT", {"LOCAL", "local"}, 1, TallyRecordBytes(31, "Local Only", 1)});
    }
    // These messages count once for each of the two networks in SumsOf. Seed 1 gives 2 here, hence
    // 4, which with 2 of the unknown name and 2 of the unshown file makes 8 unlisted messages.
    run.shared_names.push_back({"Chat", {"ByteNet", "PineNet"}, 1 + seed % 2});
    return run;
}

std::int64_t ConferenceMessages(const RunRecord& run) {
    std::int64_t sum = 0;
    for (const auto& c : run.conferences) sum += c.messages;
    return sum;
}

std::int64_t Value(history::Database& database, const std::string& sql) {
    history::Statement statement(database, sql);
    return statement.Step() ? statement.Int(0) : -1;
}

void Sql(const std::string& path, const char* sql) {
    history::Database database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    database.Execute(sql);
}

std::vector<std::string> Rows(const std::string& path, const std::string& sql, int columns) {
    history::Database database(path, SQLITE_OPEN_READONLY);
    // Declared after the database so that it is destroyed first: SQLite wants statements finalized
    // before their connection closes.
    history::Statement statement(database, sql);
    std::vector<std::string> rows;
    while (statement.Step()) {
        // An empty column keeps its bar, so three columns with the last one empty read "a|b|".
        std::string row;
        for (int column = 0; column < columns; ++column)
            row += (column ? "|" : "") + statement.Text(column);
        rows.push_back(row);
    }
    return rows;
}

std::string IntegrityOf(const std::string& path) {
    history::Database database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    history::Statement check(database, "PRAGMA integrity_check");
    return check.Step() ? check.Text(0) : "";
}

history::Date D(const char* text) { return *history::ParseDate(text); }

// Counting starts at 1. An nth past the last operation leaves fired false, which tells a caller
// stepping through the operations that it has reached the end.
FaultedOpen OpenWithFaultAt(const std::string& path, long nth) {
    FaultedOpen result;
    long seen = 0;
    platform::SetFaultHook([&](platform::FileOp, std::string_view) {
        // Only the nth operation fails; those after it go through again, so cleanup after the
        // failure can work.
        if (++seen != nth) return 0;
        result.fired = true;
        return EIO;
    });
    try {
        // The History is a temporary, destroyed at the end of this statement, so file operations
        // of its closing still meet the hook.
        history::History::Open(path);
    } catch (const Error& e) {
        result.opened = false;
        result.section = e.InSection();
    }
    // The hook refers to this function's locals and must be gone before they are.
    platform::SetFaultHook(nullptr);
    return result;
}

HistorySums SumsOf(const std::string& path) {
    history::Database database(path, SQLITE_OPEN_READONLY);
    HistorySums sums;
    sums.runs = Value(database, "SELECT count(*) FROM runs");
    // SQL's sum over no rows is NULL, not 0, hence the coalesce here and below.
    sums.repeats = Value(database, "SELECT coalesce(sum(repeats), 0) FROM runs");
    sums.network_messages = Value(database, "SELECT coalesce(sum(messages), 0) FROM run_networks");
    // Folding moves conference rows into the month table, so only the two together stay constant.
    sums.conference_messages =
        Value(database, "SELECT coalesce(sum(messages), 0) FROM run_conferences") +
        Value(database, "SELECT coalesce(sum(messages), 0) FROM month_conferences");
    sums.unshown_conference_messages =
        Value(database, "SELECT coalesce(sum(messages), 0) FROM run_unshown_conferences");
    sums.unlisted_messages =
        Value(database, "SELECT coalesce(sum(messages), 0) FROM run_unknown_names") +
        Value(database, "SELECT coalesce(sum(messages), 0) FROM run_unshown_tallies") +
        Value(database, "SELECT coalesce(sum(messages), 0) FROM run_shared_names");
    sums.unshown_fields = Value(database, "SELECT count(*) FROM run_unshown_fields");
    history::Statement check(database, "PRAGMA integrity_check");
    sums.integrity = check.Step() ? check.Text(0) : "";
    // Every row's keys are there (the recording's foreign keys, which SQLite does not check).
    history::Statement orphans(database, "PRAGMA foreign_key_check");
    if (orphans.Step())
        sums.integrity += " but " + orphans.Text(0) + " holds a row of no " + orphans.Text(2);
    return sums;
}

HistorySums SumsOf(const std::vector<RunRecord>& runs) {
    HistorySums sums;
    sums.integrity = "ok";
    std::set<std::pair<std::uint64_t, history::LogHash>> logs;
    for (const RunRecord& run : runs) {
        // Log size and hash together identify an import. The first run with a pair is counted in
        // full; a later one adds to repeats and nothing else.
        if (!logs.insert({run.log_size, run.log_hash}).second) {
            ++sums.repeats;
            continue;
        }
        ++sums.runs;
        for (const auto& n : run.networks) sums.network_messages += n.messages;
        sums.conference_messages += ConferenceMessages(run);
        for (const auto& u : run.unknown_names) sums.unlisted_messages += u.messages;
        for (const auto& t : run.unshown_files) {
            sums.unlisted_messages += t.messages;
            sums.unshown_fields += static_cast<std::int64_t>(t.network_names.size());
            // Kept in a sum of its own, because the file's messages are already in
            // unlisted_messages.
            for (const auto& c : history::ConferencesOf(t.records, "")) {
                sums.unshown_conference_messages += c.messages;
            }
        }
        for (const auto& s : run.shared_names) {
            sums.unlisted_messages += s.messages * static_cast<std::int64_t>(s.networks.size());
        }
    }
    return sums;
}

}  // namespace marfin::test

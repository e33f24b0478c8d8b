// The history's record of a run, from the tally records and the report model.
#include "run/run_history.h"

#include <iterator>

#include "history/calendar.h"

namespace marfin::run {

std::vector<history::NetworkTotals> NetworkLines(const report::ReportModel& model,
                                                 const bbs::NetworkTable& networks) {
    std::vector<history::NetworkTotals> lines;
    std::vector<bool> in_box(networks.size());
    for (const report::TotalsRow& row : model.totals) {
        lines.push_back({networks[row.entry].Name, row.conferences, row.receiving_mail,
                         row.messages_imported, static_cast<std::int64_t>(row.entry) + 1});
        in_box[row.entry] = true;
    }
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (!in_box[i])
            lines.push_back({networks[i].Name, networks[i].ConferenceCount, 0, 0,
                             static_cast<std::int64_t>(i) + 1});
    }
    return lines;
}

history::RunRecord MakeRunRecord(const CompleteRun& run) {
    history::RunRecord record;
    record.stamp = history::StampText(run.moment);
    record.system_name = run.system_name;
    record.log_size = run.log.Size();
    record.log_hash = run.log.Hash();
    record.detail_size = run.log.DetailSize();
    record.detail_hash = run.log.DetailHash();
    // The totals box's lines, and a line of no mail for every other network of the
    // table: a feed that has gone silent is told by its runs without mail.
    record.networks = NetworkLines(run.model, run.networks);
    // Every tally record of the boxes' files, whatever its count; those of the files no box
    // shows are with the mail no box showed.
    for (std::size_t i = 0; i < run.networks.size(); ++i) {
        if (!run.sorted[i]) continue;
        std::vector<history::ConferenceMessages> shown =
            history::ConferencesOf(*run.sorted[i], run.networks[i].Name);
        record.conferences.insert(record.conferences.end(), std::make_move_iterator(shown.begin()),
                                  std::make_move_iterator(shown.end()));
    }
    record.unknown_names = run.unlisted.unknown_names;
    record.unshown_files = run.unlisted.unshown_files;
    record.shared_names = run.unlisted.shared_names;
    return record;
}

}  // namespace marfin::run

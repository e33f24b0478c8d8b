// The history's record of a run, from the tally records and the report model.
#include "run/run_history.h"

#include "history/calendar.h"
#include "tally/tally_record.h"

namespace marfin::run {

namespace {

// The tally records of a file as the history keeps them, each under network.
void AddRecords(std::vector<history::ConferenceMessages>& conferences, std::string_view records,
                const std::string& network) {
    for (tally::TallyRecordView r : tally::TallyRecords(records)) {
        conferences.push_back({r.Number(), std::string(r.NameField()), network, r.Count()});
    }
}

}  // namespace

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
    // Every tally record, shown in a box or not, whatever its count.
    for (std::size_t i = 0; i < run.networks.size(); ++i) {
        if (run.sorted[i]) AddRecords(record.conferences, *run.sorted[i], run.networks[i].Name);
    }
    for (const tally::UnknownName& name : run.unlisted.unknown_names) {
        record.unknown_names.push_back({name.name, name.messages});
    }
    for (const tally::UnshownTallyFile& file : run.unlisted.unshown_files) {
        history::UnshownTally& unshown = record.unshown_tallies.emplace_back(
            history::UnshownTally{file.file, file.network_names, file.messages, {}});
        // Distinct network fields never share a tally file: the records are the field's.
        std::string field = file.network_names.empty() ? "" : file.network_names.front();
        AddRecords(unshown.conferences, file.records, field);
    }
    for (const tally::SharedName& name : run.unlisted.shared_names) {
        history::SharedName shared{name.name, {}};
        for (const std::string& network : name.networks) {
            shared.networks.push_back({network, name.messages});
        }
        record.shared_names.push_back(std::move(shared));
    }
    return record;
}

}  // namespace marfin::run

// Building the report model: the network boxes from the sorted tally records, each message
// count parsed once, and the totals box from the boxes and the NetworkTable.
#include "report/report_model.h"

#include "common/error.h"
#include "report/box_lines.h"
#include "report/report_columns.h"

namespace marfin::report {

namespace {

// The sorted records of network i, or nothing when it has no tally file.
const std::string* NetworkRecords(const ReportInput& input, std::size_t i) {
    return i < input.tallies.size() && input.tallies[i] ? &*input.tallies[i] : nullptr;
}

// Checks that value fits a column of width characters in the totals box.
void CheckWidth(std::int64_t value, std::size_t width, const std::string& what) {
    CheckFigureWidth(value, width, what, "the totals box");
}

struct BoxFigures {
    std::int64_t records = 0, messages = 0;
};

NetworkBox BuildBox(const std::string& name, std::string_view image, BoxFigures& figures) {
    tally::TallyRecords records(image);
    std::size_t count = records.size();
    std::size_t rows = (count + 1) / 2;
    NetworkBox box{name, {}};
    box.rows.reserve(rows);
    for (std::size_t j = 0; j < rows; ++j) {
        BoxRow& row = box.rows.emplace_back(BoxRow{records[j], std::nullopt});
        if (j + rows < count) row.right = records[j + rows];
    }
    for (tally::TallyRecordView record : records) figures.messages += record.Count();
    figures.records = static_cast<std::int64_t>(count);
    return box;
}

TotalsRow BuildTotalsRow(const bbs::NetworkEntry& entry, const BoxFigures& figures) {
    TotalsRow row{entry.Name.substr(0, columns::kName), entry.ConferenceCount, figures.records,
                  figures.messages};
    CheckWidth(row.conferences, columns::kConferences.width, "the conference count");
    CheckWidth(row.receiving_mail, columns::kReceivingMail.width,
               "the count of conferences receiving mail");
    CheckWidth(row.messages_imported, columns::kMessages.width,
               "the message total of network '" + Printable(entry.Name) + "',");
    return row;
}

}  // namespace

void EnterBoxSections(const ReportModel& model, BoxSections sections) {
    if (model.boxes.empty()) return;
    EnterSection(sections.head);
    EnterSection(sections.body);
}

ReportModel BuildReportModel(const ReportInput& input, const bbs::NetworkTable& networks,
                             BoxSections sections) {
    ReportModel model{input.system_name, DateLineText(input.stamp), {}, {}, 0};
    std::vector<BoxFigures> figures(networks.size());
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (const std::string* records = NetworkRecords(input, i)) {
            model.boxes.push_back(BuildBox(networks[i].Name, *records, figures[i]));
            model.grand_total += figures[i].messages;
        }
    }
    EnterBoxSections(model, sections);
    // A network whose tally file holds no whole record has a box but no totals row.
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (figures[i].records == 0) continue;
        model.totals.push_back(BuildTotalsRow(networks[i], figures[i]));
        model.totals.back().entry = i;
    }
    CheckWidth(model.grand_total, columns::kGrandTotal.width, "the grand total of messages");
    return model;
}

}  // namespace marfin::report

// The report writers given arbitrary tally records: the colour report without its
// sequences is the plain report, and the grand total is the sum of the networks' totals.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/error.h"
#include "harness.h"
#include "report/colour_report.h"
#include "report/plain_report.h"

namespace {
// Removes one sequence at a time, searching from the start again after each erase, so a copy that
// forms when an erase joins its two halves goes too.
std::string WithoutColour(std::string text) {
    for (const char* seq :
         {"\x1b[1;30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[37m", "\x1b[1;33m"}) {
        for (std::size_t at; (at = text.find(seq)) != std::string::npos;)
            text.erase(at, std::string(seq).size());
    }
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first three pieces each make one network and its tally bytes; the fourth gives the
    // system name.
    std::vector<std::string> parts =
        marfin::fuzz::Split({reinterpret_cast<const char*>(data), size}, 4);
    marfin::fuzz::FreshWorkingDirectory();
    marfin::bbs::NetworkTable table;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 3; ++i) {
        std::string name = parts[i].substr(0, std::min<std::size_t>(parts[i].size(), 8));
        name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
        // The suffix keeps the three names distinct and never empty, even when the pieces are
        // alike or hold nothing.
        name += "N" + std::to_string(i);
        names.push_back(name);
        table.push_back({name, static_cast<std::int64_t>(parts[i].size())});
    }
    marfin::tally::SortedTallyFiles tallies(3);
    for (std::size_t i = 0; i < 3; ++i) {
        // Piece lengths 4, 9, 14 and so on leave the entry as constructed, so the writers also
        // meet networks without tallies.
        if (parts[i].size() % 5 == 4) continue;  // no tally file
        // The tally bytes start after the eight that named the network. The min keeps substr in
        // range: a piece of 3 bytes gives an empty tally instead of std::out_of_range.
        tallies[i] = parts[i].substr(std::min<std::size_t>(parts[i].size(), 8));
    }
    std::string system = parts[3].substr(0, 40);
    system.erase(std::remove(system.begin(), system.end(), '\0'), system.end());
    // A fixed date makes the reports depend on the input alone, so a failing input replays the
    // same way.
    marfin::report::DateStamp stamp = marfin::report::DateStampOf({2026, 12, 23, 14, 5, 0});
    marfin::report::ReportInput input{"R", system, stamp, tallies};
    try {
        marfin::report::ReportModel model = marfin::report::WritePlainReport(input, table);
        // Needs the model that the plain writer returns, so the plain report must come first.
        marfin::report::WriteColourReport(input.report_base, model);
        std::int64_t sum = 0;
        for (const auto& row : model.totals) sum += row.messages_imported;
        marfin::fuzz::Check(sum == model.grand_total,
                            "the grand total is the sum of the networks' totals");
        std::ifstream p("R.BBS", std::ios::binary), c("R.ANS", std::ios::binary);
        std::string plain{std::istreambuf_iterator<char>(p), {}},
            colour{std::istreambuf_iterator<char>(c), {}};
        // Both without the sequences: the tally records may hold such bytes themselves.
        marfin::fuzz::Check(WithoutColour(plain) == WithoutColour(colour),
                            "the colour report without colour is the plain report");
    } catch (const marfin::Error& e) {
        // An Error from either writer skips the comparisons above and passes only with a section
        // in this range; exceptions of other types leave the harness uncaught.
        marfin::fuzz::Check(
            marfin::Number(e.InSection()) >= 22 && marfin::Number(e.InSection()) <= 27,
            "report failures are sections 22 to 27");
    }
    return 0;
}

// A period of the history as a bulletin, and its files: rendered whole before either file
// is touched, then each replaced by the display files' rules.
#include "view/period_files.h"

#include "common/cp437.h"
#include "report/period_bulletin.h"
#include "report/report_file.h"
#include "view/history_text.h"

namespace marfin::view {

namespace {

// The bulletins are code page 437, as the reports: the history's names come back to the
// BBS's bytes.
report::BulletinNetwork TotalsOf(std::string name, const history::Change& messages) {
    // The figures that cannot be given as text come back as the marker the reports use, so the
    // renderer receives ready strings for the difference and percentage.
    ChangeText change = TextOf(messages, report::kNoFigure);
    // The values go in by position, so they must follow the member order of BulletinNetwork. No
    // conferences are given here: BulletinOf adds them for a network, and the total of all
    // networks stays without.
    return {std::move(name),          {},
            messages.current,         messages.previous,
            change.difference,        change.percent,
            messages.previous_partial};
}

// The order of the tests decides the kind. With current figures ending on the 10th and a first run
// on the 8th, the 11th is Later, the 7th is BeforeHistory, and the 9th is NoRun or Ran by its
// count of runs.
report::BulletinDay::Kind DayKind(const history::PeriodReport& period, history::Date day,
                                  int runs) {
    using Kind = report::BulletinDay::Kind;
    if (day > period.compared.current.last) return Kind::Later;
    // Without a first run, each day that is not Later counts as before the history; testing that
    // first also keeps the empty optional from being read.
    if (!period.first_run || day < *period.first_run) return Kind::BeforeHistory;
    return runs == 0 ? Kind::NoRun : Kind::Ran;
}

// The bulletin of a period the history gives.
report::PeriodBulletin BulletinOf(const history::PeriodReport& period) {
    report::PeriodBulletin bulletin;
    bulletin.monthly = period.kind == history::PeriodKind::Month;
    bulletin.period_text =
        DayAndYearText(period.period.first) + " to " + DayAndYearText(period.period.last);
    const history::Comparison& compared = period.compared;
    // Set only when the figures stop short of the period's last day; a complete period leaves the
    // text as it was constructed.
    if (compared.current.last < period.period.last)
        bulletin.as_of_text = DayAndYearText(compared.current.last);
    SpanHeadings headings = HeadingsOf(compared, period.kind, "-", true);
    bulletin.current_heading = headings.current;
    bulletin.previous_heading = headings.previous;
    if (compared.history_begins)
        bulletin.history_begins_text = DayAndYearText(*compared.history_begins);
    bulletin.conferences_left_out = period.partial;
    for (const history::PeriodNetwork& network : period.networks) {
        report::BulletinNetwork shown = TotalsOf(Cp437Bytes(network.network), network.messages);
        for (const history::PeriodConference& c : network.conferences)
            shown.conferences.push_back({c.number, Cp437Bytes(c.name), c.messages});
        bulletin.networks.push_back(std::move(shown));
    }
    bulletin.all = TotalsOf("", compared.all);
    // daily and runs are read with one index, so runs needs an entry for each entry of daily.
    // Entry i belongs to the period's first day plus i: from Nov 24, entry 2 is Nov 26.
    for (std::size_t i = 0; i < period.daily.size(); ++i) {
        history::Date day = period.period.first + std::chrono::days{i};
        bulletin.days.push_back(
            {DayText(day), DayKind(period, day, period.runs[i]), period.daily[i]});
    }
    return bulletin;
}

}  // namespace

void WritePeriodBulletins(const history::History& history, history::PeriodKind kind,
                          history::Date as_of, history::PeriodShown shown,
                          const std::string& base) {
    report::PeriodBulletin bulletin = BulletinOf(history.Period(kind, as_of, shown));
    // Both renderings come from one bulletin and differ only in the palette, so the two files
    // cannot disagree in their figures.
    std::string plain = report::RenderPeriodBulletin(bulletin, report::PlainPalette());
    std::string colour = report::RenderPeriodBulletin(bulletin, report::ColourSequenceTable());
    std::string period = bulletin.monthly ? "monthly" : "weekly";
    // Both are prepared before either is written.
    report::ReportFile plain_file(base, ".BBS", period + " plain bulletin", "");
    report::ReportFile colour_file(base, ".ANS", period + " colour bulletin", "");
    plain_file.Commit(plain);
    colour_file.Commit(colour);
}

}  // namespace marfin::view

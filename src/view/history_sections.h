// The history's sections of the web page, below the bulletin: a warning of feeds gone
// silent, the mail of the window's days with this week and month against the days before
// like for like, the last 12 months, the mail that no box showed with its fix, the busiest
// conferences and days and the conferences new in the window, and the dormant ones.
#pragma once

#include <vector>

#include "history/history.h"
#include "view/text_output.h"

namespace marfin::view {

// The page's windows: its days (30), and the days without mail that make a conference
// dormant (90).
struct PageWindows {
    int days = history::kWindowDays;
    int dormant_days = history::kDormantDays;
};

// What the page shows of the history, read whole before the page is written.
struct PageHistory {
    history::HistorySpan coverage;
    history::Date as_of;
    std::vector<history::SilentFeed> silent_feeds;
    history::DailyMail daily;
    history::WeekAndMonth compared;
    history::MonthlyMail months;
    history::UnlistedMail unlisted;
    history::BusiestConferences busiest;
    std::vector<history::NewConference> new_conferences;
    std::vector<history::BusyDay> busiest_days;
    history::DormantConferences dormant;
};

// Every query of the page, as of as_of.
PageHistory ReadPageHistory(const history::History& history, history::Date as_of,
                            const PageWindows& windows = {});

// The sections, in page order. The silent feeds' warning is left out when no feed is
// silent; every other section is always there, saying so when it has nothing to list.
void WriteHistorySections(const PageHistory& history, TextOutput& out);

}  // namespace marfin::view

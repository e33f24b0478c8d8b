// A tally file's records as rows of the history.
#include "history/run_record.h"

#include "tally/tally_record.h"

namespace marfin::history {

std::vector<ConferenceMessages> ConferencesOf(std::string_view records,
                                              const std::string& network) {
    std::vector<ConferenceMessages> conferences;
    for (tally::TallyRecordView r : tally::TallyRecords(records)) {
        conferences.push_back({r.Number(), std::string(r.NameField()), network, r.Count()});
    }
    return conferences;
}

}  // namespace marfin::history

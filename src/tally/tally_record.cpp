// TallyRecord layout.
#include "tally/tally_record.h"

#include "common/fixed_field.h"

namespace marfin::tally {

std::string EncodeTallyRecord(const TallyRecord& record) {
    // The order follows the field offsets 0, 4 and 29; widths 4 + 25 + 4 make kTallyRecordLength,
    // 33.
    return Fit(record.ConferenceNumber, kNumberWidth) + Fit(record.ConferenceName, kNameWidth) +
           Fit(record.MessageCount, kCountWidth);
}

}  // namespace marfin::tally

// TallyRecord layout.
#include "tally/tally_record.h"

#include "common/fixed_field.h"

namespace marfin::tally {

TallyRecord DecodeTallyRecord(std::string_view record) {
    return {Fit(record.substr(kNumberOffset, kNumberWidth), kNumberWidth),
            Fit(record.substr(kNameOffset, kNameWidth), kNameWidth),
            Fit(record.substr(kCountOffset, kCountWidth), kCountWidth)};
}

std::string EncodeTallyRecord(const TallyRecord& record) {
    return Fit(record.ConferenceNumber, kNumberWidth) + Fit(record.ConferenceName, kNameWidth) +
           Fit(record.MessageCount, kCountWidth);
}

}  // namespace marfin::tally

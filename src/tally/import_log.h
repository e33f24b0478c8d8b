// The import log the BBS's QWK import writes: a DOS text file of six header lines, then
// detail lines naming a conference in columns 17 to 57 and its message count in columns
// 58 to 63.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/conference_config.h"
#include "tally/tally_update.h"

namespace marfin::tally {

struct DetailLine {
    std::string_view conference_name;  // trailing blanks removed
    std::int64_t message_count;
};

// Only the first 63 columns of a detail line are ever read.
constexpr std::size_t kDetailColumns = 63;

DetailLine ParseDetailLine(std::string_view line);

// Reads the import log (sections 6 to 9) and hands every detail line to the tally; at
// its end the conference configuration is closed with it.
void ReadImportLog(const std::string& import_log, ImportTally& tally,
                   bbs::ConferenceConfiguration& config);

}  // namespace marfin::tally

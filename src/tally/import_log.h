// The import log the BBS's QWK import writes: a DOS text file of six header lines, then
// detail lines naming a conference in columns 17 to 57 and its message count in columns
// 58 to 63.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bbs/conference_config.h"
#include "common/byte_source.h"
#include "tally/detail_line.h"
#include "tally/tally_update.h"
#include "tally/unlisted_mail.h"

namespace marfin::tally {

// Sees each block of the import log's bytes as it is read, in file order, and so every
// byte of the file up to its physical end, also past a Ctrl-Z.
using LogBlockObserver = std::function<void(std::string_view block)>;

// Told where the six header lines end: the offset in the file just past header line 6's CR
// (a line feed right after it belongs to its line end). Told before a block after the one
// that holds that offset is read.
using LogHeaderObserver = std::function<void(std::uint64_t offset)>;

// Reads the import log named by line 3 of the run parameters (sections 6 to 9), hands
// every detail line to the tally and, at its end, closes the conference configuration
// with it. Returns what the tally saw that no box of the reports shows.
UnlistedMail ReadImportLog(const std::string& import_log, ImportTally& tally,
                           bbs::ConferenceConfiguration& config,
                           const LogBlockObserver& observer = {},
                           const LogHeaderObserver& header_end = {});

// The same over the log's bytes from source; path is what cause lines call it.
UnlistedMail ReadImportLog(ByteSource& source, std::string_view path, ImportTally& tally,
                           bbs::ConferenceConfiguration& config,
                           const LogBlockObserver& observer = {},
                           const LogHeaderObserver& header_end = {});

}  // namespace marfin::tally

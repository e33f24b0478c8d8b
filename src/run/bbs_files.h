// The BBS's own files (the run parameters file, SYSDAT1.DAT, MCONF.DAT and the import log)
// against the files the run writes: no tally file, work file or report may be one of them,
// which happens when the tally directory is a BBS directory and a name collides.
#pragma once

#include <string_view>
#include <vector>

#include "bbs/conference_config.h"
#include "platform/file_identity.h"
#include "run/run_parameters.h"
#include "tally/tally_names.h"

namespace marfin::run {

// The BBS's files under the names the run opens them by.
std::vector<platform::GuardedFile> BbsFiles(const RunParameters& params,
                                            const bbs::ConferenceConfiguration& config);

// Section 5, before anything is removed: stops the run when a tally or work file of any
// network would be one of the BBS's files, and names those files for the reports' check.
void GuardBbsFiles(const RunParameters& params, const bbs::ConferenceConfiguration& config,
                   const tally::TallyNames& names);

}  // namespace marfin::run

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

// The BBS's files under the names the run opens them by, MCONF.DAT's as it was found.
std::vector<platform::GuardedFile> BbsFiles(const RunParameters& params,
                                            const std::string& configuration_path);

// Section 5, before anything is removed: stops the run when a tally or work file of any
// network would be one of the BBS's files or of the other files the run writes (the
// history, the metrics file), and names the BBS's files for the reports' check.
void GuardBbsFiles(const RunParameters& params, const bbs::ConferenceConfiguration& config,
                   const tally::TallyNames& names, std::vector<platform::GuardedFile> written = {});

}  // namespace marfin::run

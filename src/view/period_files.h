// The weekly and monthly bulletins from the history: the period's figures laid out as a
// bulletin, and its two display files, BASE.BBS and BASE.ANS, replaced as the reports are.
#pragma once

#include <string>

#include "history/history.h"

namespace marfin::view {

// Writes the bulletins of the week or month shown of as_of (the last complete one, or the
// one that holds it so far) to base + ".BBS" and ".ANS" (names looked up the DOS way, as
// the reports' are). Both files are prepared before either is written, so that a file
// that may not be replaced stops it with nothing changed.
void WritePeriodBulletins(const history::History& history, history::PeriodKind kind,
                          history::Date as_of, history::PeriodShown shown, const std::string& base);

}  // namespace marfin::view

// The web page's section of the mail that no box showed in the window, by cause: each
// cause with the conferences it is about, the tally file as a sysop sees it, the first and
// latest run that had it (fixed, when later runs did not), and its fix.
#pragma once

#include "history/trends.h"
#include "view/text_output.h"

namespace marfin::view {

void WriteUnlistedMail(const history::UnlistedMail& mail, TextOutput& out);

// What a tally file no box shows is, as its name alone does not say: ".DAT" is the tally
// file for an empty network field.
std::string TallyFileMeaning(const history::UnshownTallyMail& tally);

}  // namespace marfin::view

// marfin-view: shows a .BBS or .ANS report on a UTF-8 terminal as a BBS caller sees it,
// or turns it into a web page for the board's web site; from the mail history, the page's
// trends, the weekly and monthly bulletins and the CSV export.
#include <cstdio>

#include "platform/stop_signal.h"
#include "view/viewer.h"

int main(int argc, char** argv) {
    // SIGINT, SIGTERM and SIGHUP stop it at its next file operation, as they stop marfin,
    // so that a page being replaced is left as it was, with no temporary file beside it.
    marfin::platform::CatchStopSignals();
    return marfin::view::RunViewer(argc, argv, stdout, stderr);
}

// Writing the colour report.
#include "report/colour_report.h"

#include "report/report_file.h"
#include "report/report_render.h"

namespace marfin::report {

// Renders the model with the colour sequences and commits the text to the ".ANS" file, which is
// constructed before the rendering starts. A dry run enters the same sections but calls only the
// file check.
void WriteColourReport(const std::string& report_base, const ReportModel& model, RunMode mode) {
    EnterSection(Section::ColourReport);
    if (mode == RunMode::DryRun) {
        ReportFile::Check(report_base, ".ANS", "colour report");
        EnterBoxSections(model, {Section::ColourBoxHead, Section::ColourBoxBody});
        return;
    }
    ReportFile file(report_base, ".ANS", "colour report");
    EnterBoxSections(model, {Section::ColourBoxHead, Section::ColourBoxBody});
    file.Commit(RenderReport(model, ColourSequenceTable()));
}

}  // namespace marfin::report

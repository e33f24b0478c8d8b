// Writing the plain report.
#include "report/plain_report.h"

#include <optional>

#include "report/report_file.h"
#include "report/report_render.h"

namespace marfin::report {

ReportModel WritePlainReport(const ReportInput& input, const bbs::NetworkTable& networks,
                             RunMode mode) {
    EnterSection(Section::PlainReport);
    std::optional<ReportFile> file;
    if (mode == RunMode::Run) {
        file.emplace(input.report_base, ".BBS", "plain report");
    } else {
        ReportFile::Check(input.report_base, ".BBS", "plain report");
    }
    // Laid out once the file is ready: a figure too wide for its column stops the run in
    // the section of the boxes' bodies, or of the report when no network has a box.
    ReportModel model =
        BuildReportModel(input, networks, {Section::PlainBoxHead, Section::PlainBoxBody});
    if (file) file->Commit(RenderReport(model, PlainPalette()));
    return model;
}

}  // namespace marfin::report

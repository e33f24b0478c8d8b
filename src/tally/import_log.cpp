// Reading the import log.
#include "tally/import_log.h"

#include "common/dos_text.h"
#include "common/error.h"
#include "common/fixed_field.h"
#include "common/number.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::tally {

DetailLine ParseDetailLine(std::string_view line) {
    return {TrimTrailingBlanks(Columns(line, 16, 41)), ParseCount(Columns(line, 57, 6))};
}

void ReadImportLog(const std::string& import_log, ImportTally& tally,
                   bbs::ConferenceConfiguration& config) {
    SetSection(6);
    std::string path = platform::ResolveDosName(import_log);
    platform::File file = platform::File::Open(path, platform::OpenMode::Read, "import log");
    DosTextReader reader(file);
    reader.SetDescription(Cause("import log", path, "read past the end"));
    std::string line;
    for (int header = 1; header <= 6; ++header) {
        if (header == 3) SetSection(7);
        if (header == 5) SetSection(8);
        if (reader.AtEnd()) {
            throw Error(Cause("import log", path,
                              "ends before header line " + std::to_string(header) +
                                  " (it opens with six header lines)"));
        }
        reader.ReadLine(line, kDetailColumns);
    }
    while (!reader.AtEnd()) {
        reader.ReadLine(line, kDetailColumns);
        SetSection(9);
        DetailLine detail = ParseDetailLine(line);
        tally.TallyImportLine(detail.conference_name, detail.message_count);
    }
    bbs::CloseConferenceConfiguration(config);
}

}  // namespace marfin::tally

// The conversion and restore passes of the tally sort cycle.
#include "tally/sort_cycle.h"

#include "common/dos_text.h"
#include "common/error.h"
#include "common/fixed_field.h"
#include "common/record_file.h"
#include "platform/command.h"
#include "platform/file.h"
#include "tally/tally_record.h"

namespace marfin::tally {

namespace {

using platform::RunCommand;

// Records to sort lines. A work file left by a run that stopped half-way is emptied
// first, so its old lines never end up in the tally file.
void ConvertToText(const std::string& tally_file, const std::string& work_file) {
    std::string image = platform::ReadWholeFile(tally_file, "tally file");
    platform::File work = platform::File::Open(work_file, platform::OpenMode::Replace, "work file");
    std::string text;
    std::size_t count = RecordCount(image.size(), kTallyRecordLength);
    for (std::size_t r = 1; r <= count; ++r) {
        AppendDosLine(
            text, std::string_view(image).substr((r - 1) * kTallyRecordLength, kTallyRecordLength));
    }
    work.Write(text);
    work.Close();
}

// Sorted lines back to records numbered from 1.
void RestoreRecords(const std::string& tally_file, const std::string& work_file) {
    StringSource sorted(platform::ReadWholeFile(tally_file, "sorted tally file"));
    DosTextReader reader(sorted);
    reader.SetDescription(Cause("sorted tally file", tally_file, "read past the end"));
    platform::File work = platform::File::Open(work_file, platform::OpenMode::Replace, "work file");
    std::string records, line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        records += RecordFromSortLine(line);
    }
    work.Write(records);
    work.Close();
}

}  // namespace

std::string RecordFromSortLine(std::string_view line) {
    std::string_view last =
        line.size() > kCountWidth ? line.substr(line.size() - kCountWidth) : line;
    return EncodeTallyRecord({Fit(Columns(line, 0, kNumberWidth), kNumberWidth),
                              Fit(Columns(line, kNameOffset, kNameWidth), kNameWidth),
                              Fit(last, kCountWidth)});
}

void RunTallySortCycle(const bbs::NetworkTable& networks, const TallyNames& names) {
    // Each pass handles the networks in table order; one without a tally file is passed over.
    auto each_tally_file = [&](auto handle) {
        for (const bbs::NetworkEntry& entry : networks) {
            const std::string& base = names.BaseName(entry.Name);
            std::string tally_file = TallyFileName(base);
            if (platform::FileExists(tally_file)) handle(tally_file, WorkFileName(base));
        }
    };
    SetSection(18);
    each_tally_file([](const std::string& tally_file, const std::string& work_file) {
        ConvertToText(tally_file, work_file);
        SetSection(19);
        RunCommand(platform::DeleteCommand(tally_file));
        RunCommand(platform::SortCommand(work_file, tally_file));
        RunCommand(platform::DeleteCommand(work_file));
    });
    SetSection(20);
    each_tally_file([](const std::string& tally_file, const std::string& work_file) {
        RestoreRecords(tally_file, work_file);
        SetSection(21);
        RunCommand(platform::DeleteCommand(tally_file));
        RunCommand(platform::RenameCommand(work_file, tally_file));
    });
}

}  // namespace marfin::tally

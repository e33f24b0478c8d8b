// The conversion and restore passes of the tally sort cycle, in memory.
#include "tally/sort_cycle.h"

#include <algorithm>
#include <numeric>

#include "common/byte_source.h"
#include "common/bytes.h"
#include "common/dos_text.h"
#include "common/error.h"
#include "common/fixed_field.h"
#include "platform/file.h"
#include "tally/tally_record.h"

namespace marfin::tally {

namespace {

// True when no record can change on its way through text lines: none holds a byte that
// ends, splits or drops part of a line.
bool PlainText(std::string_view records) {
    for (char c : {'\r', '\n', '\0', '\x1a'}) {
        if (records.find(c) != std::string_view::npos) return false;
    }
    return true;
}

// The lines of DOS text, as the text reader gives them.
std::vector<std::string> Lines(std::string text) {
    MemorySource source(std::move(text));
    DosTextReader reader(source);
    std::vector<std::string> lines;
    for (std::string_view line; reader.NextLine(line);) lines.emplace_back(line);
    return lines;
}

// The order of SORT /+5: by the text from the fifth character on (empty for a shorter
// line), bytes compared with a-z folded to A-Z as the DOS filter ignores letter case; a
// text that is the start of a longer one comes first, and lines with equal keys keep
// their order. Gives the positions of the lines in that order. The keys are folded once,
// so that the sort compares them as plain bytes.
template <typename Lines>
std::vector<std::uint32_t> SortOrder(const Lines& lines) {
    std::vector<std::size_t> start(lines.size() + 1);  // each key's place in folded
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t size = std::string_view(lines[i]).size();
        start[i + 1] = start[i] + size - std::min(kNameOffset, size);
    }
    std::string folded(start.back(), '\0');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        for (std::size_t k = start[i], j = line.size() - (start[i + 1] - k); k < start[i + 1]; ++k)
            folded[k] = AsciiUpper(line[j++]);
    }
    auto key = [&](std::uint32_t i) {
        return std::string_view(folded.data() + start[i], start[i + 1] - start[i]);
    };
    std::vector<std::uint32_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    return order;
}

// The text round trip itself: records to sort lines, sorted, written, read back.
std::string SortThroughText(std::string_view records) {
    std::string text;
    for (TallyRecordView record : TallyRecords(records)) AppendDosLine(text, record.Bytes());
    std::vector<std::string> lines = Lines(std::move(text));
    std::string sorted;
    for (std::uint32_t i : SortOrder(lines)) AppendDosLine(sorted, lines[i]);
    std::string out;
    for (const std::string& line : Lines(std::move(sorted))) out += RecordFromSortLine(line);
    return out;
}

// A work file left by a run that stopped in the middle of the cycle is removed; the
// directory as read at the start of the cycle says whether there is one.
void RemoveLeftoverWorkFile(const std::string& work_file,
                            const std::optional<platform::DirectoryListing>& listing,
                            RunMode mode) {
    if (listing && !listing->count(work_file)) return;
    RemoveStaleFile(work_file, mode);
}

}  // namespace

std::string RecordFromSortLine(std::string_view line) {
    std::string_view last =
        line.size() > kCountWidth ? line.substr(line.size() - kCountWidth) : line;
    return EncodeTallyRecord({Fit(Columns(line, 0, kNumberWidth), kNumberWidth),
                              Fit(Columns(line, kNameOffset, kNameWidth), kNameWidth),
                              Fit(last, kCountWidth)});
}

std::string SortTallyRecords(std::string_view records) {
    if (!PlainText(records)) return SortThroughText(records);
    // Each record is its own line of 33 characters: the records in the order of their
    // lines give the same bytes.
    std::vector<std::string_view> lines;
    lines.reserve(TallyRecords(records).size());
    for (TallyRecordView record : TallyRecords(records)) lines.push_back(record.Bytes());
    std::string out;
    out.reserve(lines.size() * kTallyRecordLength);
    for (std::uint32_t r : SortOrder(lines)) out.append(lines[r]);
    return out;
}

SortedTallyFiles RunTallySortCycle(const bbs::NetworkTable& networks, const TallyNames& names,
                                   ImportTally& tally) {
    std::vector<std::optional<std::size_t>> file_of(networks.size());
    for (std::size_t i = 0; i < networks.size(); ++i) file_of[i] = tally.NetworkFile(i);
    // A tally file named after no NetworkTable entry is neither sorted nor reported.
    for (std::size_t f = 0; f < tally.FileCount(); ++f) {
        if (tally.Created(f) && !tally.Shown(f)) tally.WriteOut(f, tally.Records(f));
    }

    // The conversion pass: nothing of it is left to fail in memory, but its sections
    // stand as the passes set them.
    EnterSection(Section::SortConversion);
    bool any_file = false;
    for (const auto& file : file_of) {
        if (file) EnterSection(Section::SortCommands);
        any_file = any_file || file;
    }
    EnterSection(Section::SortRestore);
    SortedTallyFiles sorted(networks.size());
    // The directory is read once, when there is a tally file, for the work files an
    // earlier run may have left.
    std::optional<platform::DirectoryListing> listing;
    if (any_file) listing = platform::ListDirectory(".");
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (!file_of[i]) continue;
        std::string records = SortTallyRecords(tally.Records(*file_of[i]));
        RemoveLeftoverWorkFile(WorkFileName(names.BaseName(networks[i].Name)), listing,
                               tally.Mode());
        tally.WriteOut(*file_of[i], records);
        EnterSection(Section::SortRename);
        sorted[i] = std::move(records);
    }
    return sorted;
}

}  // namespace marfin::tally

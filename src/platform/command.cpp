// DEL, SORT /+5 and RENAME as file operations of the program's own.
#include "platform/command.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/bytes.h"
#include "common/dos_text.h"
#include "common/error.h"
#include "platform/file.h"

namespace marfin::platform {

namespace {

// Carries out a Command in-process: RunCommand builds the DOS text with CommandLine, used only for
// the length limit and its error message, then switches to a file operation that works on the
// names themselves. Sorting holds the whole input in memory and orders it with SortLines, whose
// rule is SortKeyLess. Failures leave as Error, and no state is kept between commands.
void Sort(const std::string& input, const std::string& output) {
    std::vector<std::string> lines;
    {
        MemorySource in(ReadWholeFile(input, "sort input"));
        DosTextReader reader(in);
        reader.SetDescription("sort input '" + input + "'");
        while (!reader.AtEnd()) reader.ReadLine(lines.emplace_back());
    }
    SortLines(lines);
    std::string sorted;
    for (const std::string& line : lines) AppendDosLine(sorted, line);
    // Opened only once the input is read and sorted, so an input that cannot be read leaves an
    // earlier output as it was.
    File out = File::Open(output, OpenMode::Replace, "sort output");
    out.Write(sorted);
    out.Close();
}

void Delete(const std::string& name) {
    int e = RemoveFile(name);
    if (e != 0 && e != ENOENT) throw Error(SystemCause("cannot delete", name, e));
}

void Rename(const std::string& from, const std::string& to) {
    if (int e = RenameFile(from, to)) {
        throw Error(SystemCause("cannot rename", from, e) + " (to '" + to + "')");
    }
}

}  // namespace

bool SortKeyLess(std::string_view a, std::string_view b) {
    // Both texts are compared from their fifth character (or their end).
    a.remove_prefix(std::min<std::size_t>(4, a.size()));
    // remove_prefix past the end is undefined, hence the min: lines of four characters or fewer
    // get an empty key, tie with each other and come before longer ones.
    b.remove_prefix(std::min<std::size_t>(4, b.size()));
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Where char is signed, byte 0x84 would compare as -124, before the letters; unsigned it
        // is 132, after 'Z' at 90.
        auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
        auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void SortLines(std::vector<std::string>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return SortKeyLess(a, b); });
}

Command DeleteCommand(std::string name) { return {Command::Kind::Delete, std::move(name), {}}; }
Command SortCommand(std::string input, std::string output) {
    return {Command::Kind::Sort, std::move(input), std::move(output)};
}
Command RenameCommand(std::string from, std::string to) {
    return {Command::Kind::Rename, std::move(from), std::move(to)};
}

std::string CommandLine(const Command& command) {
    switch (command.kind) {
        case Command::Kind::Delete:
            return "DEL " + command.first;
        case Command::Kind::Sort:
            return "SORT /+5 <" + command.first + " >" + command.second;
        case Command::Kind::Rename:
            return "RENAME " + command.first + " " + command.second;
    }
    return {};
}

void RunCommand(const Command& command) {
    std::string line = CommandLine(command);
    // Checked before a file is touched. The verb and separators count too: RENAME uses 8
    // characters, which leaves 116 for both names together.
    if (line.size() > kMaxCommandLine) {
        throw Error(Cause("command line too long", Printable(line), "over 124 characters"));
    }
    switch (command.kind) {
        case Command::Kind::Delete:
            Delete(command.first);
            break;
        case Command::Kind::Sort:
            Sort(command.first, command.second);
            break;
        case Command::Kind::Rename:
            Rename(command.first, command.second);
            break;
    }
}

}  // namespace marfin::platform

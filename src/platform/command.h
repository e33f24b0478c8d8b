// The three DOS commands the tally phases rely on (DEL, SORT /+5 and RENAME), carried out
// in-process on literal file names. No shell is ever started and nothing in a name is
// interpreted: a name such as "a;rm x" or "$(touch y)" is just a strange file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marfin::platform {

struct Command {
    enum class Kind { Delete, Sort, Rename };
    Kind kind;
    std::string first;   // the file deleted, sorted from or renamed
    std::string second;  // the file sorted into or renamed to
};

Command DeleteCommand(std::string name);
Command SortCommand(std::string input, std::string output);
Command RenameCommand(std::string from, std::string to);

// The DOS command line the command stands for, e.g. "SORT /+5 <Local.BAK >Local.DAT".
std::string CommandLine(const Command& command);

// Longest command line the DOS command interpreter accepts.
constexpr std::size_t kMaxCommandLine = 124;

// The order of SORT /+5: by the text from the fifth character on, bytes compared with
// a-z folded to A-Z as the DOS filter ignores letter case; a shorter text that is the
// start of a longer one comes first.
bool SortKeyLess(std::string_view a, std::string_view b);

// Puts lines in that order; lines with equal keys keep theirs.
void SortLines(std::vector<std::string>& lines);

// Carries the command out; it has finished when this returns. Deleting a file that is
// not there is not noticed. Anything else that keeps the command from its effect (a
// file that cannot be removed, read, written or renamed) throws Error under the section
// in force, as does a command line over the DOS limit.
//
// SORT /+5 puts the lines of the input, a DOS text file, in ascending order of their
// text from the fifth character on, comparing bytes with a-z folded to A-Z as the DOS
// filter ignores letter case; equal keys keep their order. Each line is written with
// CR LF.
void RunCommand(const Command& command);

}  // namespace marfin::platform

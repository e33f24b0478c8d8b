// Small BBS fixtures built in memory: configuration records, import logs, tally files,
// and text written with box glyphs and {Colour} marks turned into the report's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/conference_config.h"

namespace marfin::test {

struct Conference {
    std::string name;
    std::string network;  // the NetworkName field
    bool networked = true;
};

// One ConferenceRecord: NetworkedFlag at offset 2, ConferenceName at 20 and NetworkName
// at 61, each name cut to its 41-byte field (a name of 41 characters leaves no NUL), zero
// bytes elsewhere.
std::string ConferenceRecordBytes(std::uint16_t networked_flag, std::string_view conference_name,
                                  std::string_view network_name);

// MCONF.DAT bytes for the conferences, in order.
std::string ConferenceFile(const std::vector<Conference>& conferences);

// The configuration the loader builds from MCONF.DAT bytes handed to it in pieces of that
// many bytes (all at once when 0), as it hands over the blocks it reads.
bbs::ConferenceConfiguration Configuration(std::string_view image, std::size_t piece = 0);

// A detail line: 16 columns of its own, the name in columns 17-57, the count in 58-63.
std::string DetailLine(std::string_view name, std::string_view count);
std::string DetailLine(std::string_view name, std::int64_t count);

// Six header lines, then the detail lines, each ended by CR LF.
std::string ImportLog(const std::vector<std::string>& detail_lines);

// A tally record: number and count right-justified in 4, name filled to 25.
std::string TallyRecordBytes(int number, std::string_view name, int count);

// Report text as written in a test: "·" for a blank, box glyphs for their code page 437
// codes, {DarkGrey} {Blue} {Green} {Cyan} {White} {Yellow} {Red} for the colour sequences,
// and "\n" for CR LF.
std::string ReportBytes(std::string_view text);

// The visible text: every colour sequence of the table removed.
std::string WithoutColour(std::string_view ansi);

// The four lines of a run parameters file.
std::string RunParametersFile(std::string_view conference_directory,
                              std::string_view system_directory, std::string_view import_log,
                              std::string_view report_base);

// A report with its date line (line 5) taken out: runs made a minute apart agree.
std::string WithoutDateLine(std::string report);

// SYSDAT1.DAT with the system name in record 1.
std::string SystemFile(std::string_view system_name);

}  // namespace marfin::test

// Building BBS fixtures.
#include "support/bbs_fixture.h"

#include <algorithm>
#include <cstdio>

namespace marfin::test {

// Lays out the binary records and text files a board would hold, as plain strings. Fixed-width
// records start as a zero-filled buffer or come from a padded format, and text files are joined
// from lines ending in CR LF. ConferenceFile strings records together and Configuration feeds such
// an image to the loader's builder. ReportBytes puts colour sequences in and WithoutColour takes
// the same seven out. No state is kept between calls.
std::string ConferenceRecordBytes(std::uint16_t networked_flag, std::string_view conference_name,
                                  std::string_view network_name) {
    constexpr std::size_t kField = 41;
    std::string record(bbs::kConferenceRecordLength, '\0');
    // The flag is stored low byte first whatever the host's byte order: 0x0102 gives 02 at offset
    // 2 and 01 at offset 3.
    record[2] = static_cast<char>(networked_flag & 0xFF);
    record[3] = static_cast<char>(networked_flag >> 8);
    // copy stops at 41 bytes and adds no NUL, so a long name ends at offset 60, just before the
    // network name; a shorter one is ended by the buffer's zeros.
    conference_name.copy(&record[20], kField);
    network_name.copy(&record[61], kField);
    return record;
}

std::string ConferenceFile(const std::vector<Conference>& conferences) {
    std::string bytes;
    for (const Conference& c : conferences) {
        bytes += ConferenceRecordBytes(c.networked ? 1 : 0, c.name, c.network);
    }
    return bytes;
}

bbs::ConferenceConfiguration Configuration(std::string_view image, std::size_t piece) {
    bbs::ConfigurationBuilder builder("MCONF.DAT", image.size());
    if (piece == 0) piece = std::max<std::size_t>(image.size(), 1);
    // substr shortens the last piece: 10 bytes in pieces of 4 arrive as 4, 4 and 2. An empty image
    // makes no Add call and goes straight to Finish.
    for (std::size_t at = 0; at < image.size(); at += piece) builder.Add(image.substr(at, piece));
    return std::move(builder).Finish();
}

std::string DetailLine(std::string_view name, std::string_view count) {
    std::string line = "    1   03:00   ";
    line += name;
    // The prefix is 16 characters, so a 41-character name just reaches 57. A longer name is not
    // cut and pushes the count to the right.
    if (line.size() < 57) line.resize(57, ' ');
    return line + std::string(count);
}

std::string DetailLine(std::string_view name, std::int64_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(count));
    return DetailLine(name, std::string_view(text));
}

std::string ImportLog(const std::vector<std::string>& detail_lines) {
    std::string log = "QWK import\r\nheader 2\r\nheader 3\r\n\r\nheader 5\r\n------\r\n";
    for (const std::string& line : detail_lines) log += line + "\r\n";
    return log;
}

std::string TallyRecordBytes(int number, std::string_view name, int count) {
    char text[64];
    // The precision cuts a long name and the width pads a short one, so 7, "Main", 12 gives "
    // 7Main", 21 blanks and "  12", 33 bytes in all. The view is copied to a string because %s
    // needs a terminating NUL.
    std::snprintf(text, sizeof text, "%4d%-25.25s%4d", number, std::string(name).c_str(), count);
    return text;
}

std::string ReportBytes(std::string_view text) {
    struct Mark {
        std::string_view from, to;
    } marks[] = {
        {"·", " "},        {"┌", "\xDA"},          {"─", "\xC4"},       {"┐", "\xBF"},
        {"│", "\xB3"},     {"└", "\xC0"},          {"┘", "\xD9"},       {"├", "\xC3"},
        {"┤", "\xB4"},     {"┬", "\xC2"},          {"┴", "\xC1"},       {"\n", "\r\n"},
        {"{DarkGrey}", "\x1b[1;30m"}, {"{Blue}", "\x1b[34m"}, {"{Green}", "\x1b[32m"},
        {"{Cyan}", "\x1b[36m"},       {"{White}", "\x1b[37m"}, {"{Yellow}", "\x1b[1;33m"},
        {"{Red}", "\x1b[31m"},
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const Mark& m : marks) {
            // Glyphs are several bytes in the source text, so whole marks are compared; near the
            // end substr is shorter and simply does not match. The replacement goes to out and is
            // not scanned again, so the LF of a new CR LF is not expanded twice.
            if (text.substr(i, m.from.size()) == m.from) {
                out += m.to;
                i += m.from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::string WithoutColour(std::string_view ansi) {
    // These must stay in step with the colours in ReportBytes: a sequence not listed here is kept
    // in the result as ordinary text.
    static const std::string_view sequences[] = {"\x1b[1;30m", "\x1b[34m",   "\x1b[32m", "\x1b[36m",
                                                 "\x1b[37m",   "\x1b[1;33m", "\x1b[31m"};
    std::string out;
    for (std::size_t i = 0; i < ansi.size();) {
        bool skipped = false;
        for (std::string_view s : sequences) {
            if (ansi.substr(i, s.size()) == s) {
                i += s.size();
                skipped = true;
                break;
            }
        }
        if (!skipped) out += ansi[i++];
    }
    return out;
}

std::string RunParametersFile(std::string_view conference_directory,
                              std::string_view system_directory, std::string_view import_log,
                              std::string_view report_base) {
    return std::string(conference_directory) + "\r\n" + std::string(system_directory) + "\r\n" +
           std::string(import_log) + "\r\n" + std::string(report_base) + "\r\n";
}

std::string SystemFile(std::string_view system_name) {
    std::string record(256, '\0');
    // Overwrites as many zeros as the name has bytes, so the record stays 256 bytes long for a
    // name that fits.
    record.replace(0, system_name.size(), system_name);
    return record;
}

std::string WithoutDateLine(std::string report) {
    std::size_t at = 0;
    for (int line = 1; line < 5 && at != std::string::npos; ++line)
        at = report.find("\r\n", at) + 2;
    std::size_t end = report.find("\r\n", at);
    if (at != std::string::npos && end != std::string::npos) report.erase(at, end - at);
    return report;
}

}  // namespace marfin::test

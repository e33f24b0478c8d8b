// A whole run in a private directory built from the input: a configuration, a system
// record, an import log and a stale tally file. It completes or fails in a section, and
// never writes to the BBS's files; --check, first, says it completes or stops in the section
// it stops in, with its cause. The same board is run again with --history --metrics
// --summary: the reports (but for the date line), the tally files, the console and the
// exit status are those of the plain run, and a complete run's rows in the history add up
// to its totals box and to the mail no box showed.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "harness.h"
#include "history/database.h"
#include "platform/console.h"
#include "run/check.h"
#include "run/run_sequence.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a run leaves: its exit status, its console, and every file of its directory (the
// reports without their date line, the fifth), those of the options' files aside.
struct Left {
    int status = 0;
    std::string console, errors;
    std::map<std::string, std::string> files;
    int check_status = 0;  // --check's of the board before the run
    std::string check_errors;
};

std::string WithoutDateLine(const std::string& report) {
    std::size_t at = 0;
    for (int line = 1; line < 5 && at != std::string::npos; ++line) {
        at = report.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return report;
    std::size_t end = report.find('\n', at);
    return report.substr(0, at) + (end == std::string::npos ? "" : report.substr(end));
}

Left RunIn(const fs::path& dir, const std::vector<std::string>& parts,
           const marfin::run::RunOptions& options) {
    fs::create_directories(dir / "bbs");
    fs::create_directory(dir / "gen");
    Write(dir / "bbs/MCONF.DAT", parts[0]);
    Write(dir / "bbs/SYSDAT1.DAT", parts[1]);
    Write(dir / "bbs/IMPORT.LOG", parts[2]);
    Write(dir / "Local.DAT", parts[3]);
    Write(dir / "run.cfg", "bbs/\r\nbbs/\r\nbbs/IMPORT.LOG\r\ngen/NEWMAIL\r\n");
    fs::path home = fs::current_path();
    fs::current_path(dir);
    auto text = [](std::FILE* file) {
        std::string bytes;
        std::rewind(file);
        char block[4096];
        while (std::size_t n = std::fread(block, 1, sizeof block, file)) bytes.append(block, n);
        std::fclose(file);
        return bytes;
    };
    Left left;
    std::FILE* check_out = std::tmpfile();
    std::FILE* check_err = std::tmpfile();
    left.check_status = marfin::run::CheckRun(options, check_out, check_err);
    std::fclose(check_out);
    left.check_errors = text(check_err);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
        marfin::platform::Console console(out, marfin::platform::Console::Mode::Lines);
        left.status = marfin::run::RunSequence(options, console, err);
        console.Finish();
    }
    left.console = text(out);
    left.errors = text(err);
    marfin::fuzz::Check(Read("bbs/MCONF.DAT") == parts[0] && Read("bbs/SYSDAT1.DAT") == parts[1] &&
                            Read("bbs/IMPORT.LOG") == parts[2],
                        "the BBS's files are never written");
    for (const auto& e : fs::recursive_directory_iterator(".")) {
        std::string name = e.path().lexically_relative(".").string();
        if (!e.is_regular_file() || name == "h.db" || name == "m.prom") continue;
        std::string bytes = Read(e.path());
        bool report = name == "gen/NEWMAIL.BBS" || name == "gen/NEWMAIL.ANS";
        marfin::fuzz::Check(report || name.rfind("gen/", 0) != 0, "no temporary report is left");
        left.files[name] = report ? WithoutDateLine(bytes) : bytes;
    }
    fs::current_path(home);
    return left;
}

std::int64_t Value(marfin::history::Database& database, const char* sql) {
    marfin::history::Statement statement(database, sql);
    return statement.Step() ? statement.Int(0) : -1;
}

// The history's rows of its one run add up: each network's conference rows to its line of
// the totals box, each tally file no box shows to its rows, the boxes' figures to the
// grand total the summary line gives.
void CheckTheRowsAddUp(const std::string& summary) {
    marfin::history::Database database("h.db", SQLITE_OPEN_READONLY);
    marfin::fuzz::Check(
        Value(database,
              "SELECT count(*) FROM run_networks t WHERE messages IS NOT "
              "(SELECT total(m.messages) FROM run_conferences m JOIN conferences c "
              " USING (conference_id) WHERE m.run_id = t.run_id "
              " AND c.network_id = t.network_id) "
              "OR receiving < (SELECT count(*) FROM run_conferences m JOIN "
              " conferences c USING (conference_id) WHERE m.run_id = t.run_id "
              " AND c.network_id = t.network_id)") == 0,
        "a network's conference rows add up to its line of the totals box (a row for each "
        "of its conferences receiving mail: records of one number and name are one row)");
    marfin::fuzz::Check(Value(database,
                              "SELECT count(*) FROM run_unshown_tallies t WHERE messages IS NOT "
                              "(SELECT total(u.messages) FROM run_unshown_conferences u "
                              " WHERE u.run_id = t.run_id AND u.file = t.file)") == 0,
                        "a tally file no box shows adds up to its conference rows");
    std::int64_t shown = Value(database, "SELECT coalesce(sum(messages), 0) FROM run_networks");
    marfin::fuzz::Check(
        summary.find("summary: " + std::to_string(shown) + " messages shown") != std::string::npos,
        "the totals box's lines add up to the grand total");
    std::int64_t unshown =
        Value(database, "SELECT coalesce(sum(messages), 0) FROM run_unshown_tallies");
    marfin::fuzz::Check(
        summary.find(" " + std::to_string(unshown) + " in tally files no box shows") !=
            std::string::npos,
        "the tally files no box shows add up to the mail the summary says no box shows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts =
        marfin::fuzz::Split({reinterpret_cast<const char*>(data), size}, 4);
    marfin::fuzz::FreshWorkingDirectory();
    const fs::path work = fs::current_path();
    marfin::run::RunOptions plain;
    plain.run_parameters = "run.cfg";
    Left without = RunIn(work / "plain", parts, plain);
    marfin::fuzz::Check(without.status == 0 || (without.status >= 3 && without.status <= 27),
                        "a run ends in a section");
    marfin::fuzz::Check(
        without.check_status == without.status && without.check_errors == without.errors,
        "--check stops where the run stops, with its cause");

    marfin::run::RunOptions options = plain;
    options.history = "h.db";
    options.metrics = "m.prom";
    options.summary = true;
    Left with = RunIn(work / "history", parts, options);
    marfin::fuzz::Check(with.status == without.status,
                        "the options change no run's exit status (with --history, a run "
                        "never fails where the run without it completes)");
    marfin::fuzz::Check(with.console == without.console, "the options change no console");
    marfin::fuzz::Check(with.files == without.files,
                        "the options change no report and no tally file");
    std::size_t summary = with.errors.rfind("marfin: summary: ");
    marfin::fuzz::Check(summary != std::string::npos, "--summary ends the run with its line");
    marfin::fuzz::Check(
        with.check_status == with.status && with.check_errors == with.errors.substr(0, summary),
        "--check --history --metrics stops where the run stops, with its cause");
    marfin::fuzz::Check(with.errors.substr(0, summary) == without.errors,
                        "the options add only the summary line to standard error");
    std::string metrics = Read(work / "history/m.prom");
    marfin::fuzz::Check(metrics.find("marfin_last_run_section " + std::to_string(with.status) +
                                     "\n") != std::string::npos,
                        "the metrics file tells the run's section");
    if (with.status == 0) {
        fs::current_path(work / "history");
        CheckTheRowsAddUp(with.errors.substr(summary));
        fs::current_path(work);
    }
    return 0;
}

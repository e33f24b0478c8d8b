// Reading the options and the command tail.
#include "run/command_line.h"

#include "common/error.h"
#include "history/retention.h"

namespace marfin::run {

namespace {

// Turns argv into a CommandLine or a UsageError in two loops that share one index: the first takes
// options up to the first argument that is not one, the second joins the rest into the file's
// name. No file is opened and nothing is printed here. The usage text is written by hand, its 400
// days included, so a change to the options or to the default retention has to be made here too.
constexpr std::string_view kUsage =
    "Usage: marfin [OPTION]... FILE\n"
    "       marfin --check FILE\n"
    "Tally the messages of a QWK mail import per conference and network, and write\n"
    "the plain (.BBS) and colour (.ANS) reports for the BBS's callers.\n"
    "\n"
    "FILE is the run parameters file, four lines:\n"
    "  1  conference-configuration directory (holds MCONF.DAT), ends in a separator\n"
    "  2  system data directory (holds SYSDAT1.DAT), ends in a separator\n"
    "  3  import log\n"
    "  4  report base path (.BBS and .ANS are added)\n"
    "Tally files are kept in the current directory. Options come before FILE.\n"
    "\n"
    "  --check           read everything as a run would and change nothing; show\n"
    "                    what the boxes will hold and every warning with its fix;\n"
    "                    exit with the section a run would stop in\n"
    "  --history HISTORY record the run in HISTORY, the mail history (an SQLite\n"
    "                    file, made when missing); an import recorded already is\n"
    "                    counted, not added\n"
    "  --retention DAYS  keep each run's conference figures DAYS days (400), then\n"
    "                    one sum per conference and month\n"
    "  --metrics METRICS replace METRICS, a Prometheus text file for node_exporter,\n"
    "                    with the run's figures, complete or not\n"
    "  --summary         end with one line on standard error: the messages shown,\n"
    "                    in how many conferences and networks, and those not shown\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 after a complete run, otherwise the section number that failed.\n"
    "See marfin(1) for the files, the console and every section, marfin(5) for the\n"
    "files' formats and the history's tables.\n";

// A lone "-" and an empty argument are not options, so either one ends the options and begins the
// file's name.
bool LooksLikeAnOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

std::string_view Usage() { return kUsage; }

std::variant<CommandLine, UsageError> ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The marker itself is stepped over, so the name starts at the next argument and may begin
        // with a dash.
        if (arg == "--") {
            ++i;
            break;
        }
        if (!LooksLikeAnOption(arg)) break;
        if (arg == "-h" || arg == "--help") {
            // Help replaces any other request, while --check and --version take effect only if
            // none came before: "--version --check" stays Version. Parsing goes on, so a bad
            // option after --help is still a usage error.
            line.request = Request::Help;
        } else if (arg == "--check") {
            if (line.request == Request::Run) line.request = Request::Check;
        } else if (arg == "--history") {
            if (i + 1 >= argc) return UsageError{"'--history' needs the name of the history file"};
            // The next argument is taken whatever it looks like, even with a leading dash; if the
            // option is repeated, the last value stays.
            line.options.history = argv[++i];
        } else if (arg == "--retention") {
            std::string_view days = i + 1 < argc ? argv[i + 1] : "";
            // The order matters: the text must be one to six digits before std::stoi sees it, so
            // the conversion neither throws nor overflows (999999 at most). "030" is refused for
            // its leading zero.
            if (days.empty() || days.size() > 6 ||
                days.find_first_not_of("0123456789") != std::string_view::npos ||
                (days[0] == '0' && days.size() > 1) ||
                std::stoi(std::string(days)) < history::kLeastRetentionDays) {
                return UsageError{"'--retention' needs a number of days, " +
                                  std::to_string(history::kLeastRetentionDays) + " or more"};
            }
            line.options.retention_days = std::stoi(std::string(days));
            ++i;
        } else if (arg == "--metrics") {
            if (i + 1 >= argc) return UsageError{"'--metrics' needs the name of the metrics file"};
            line.options.metrics = argv[++i];
        } else if (arg == "--summary") {
            line.options.summary = true;
        } else if (arg == "--version") {
            if (line.request == Request::Run) line.request = Request::Version;
        } else {
            return UsageError{"unknown option '" + Printable(arg) + "'"};
        }
    }
    // With nothing left the name stays empty and no error is returned here.
    for (int first = i; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The first argument is exempt, as it may follow "--". After it, "run.par --check" is
        // refused rather than read as a name with a blank.
        if (i > first && (LooksLikeAnOption(arg) && arg != "-")) {
            return UsageError{"'" + Printable(arg) + "' comes after the run parameters file '" +
                              Printable(line.options.run_parameters) + "': options go before it"};
        }
        if (i > first) line.options.run_parameters += ' ';
        line.options.run_parameters += arg;
    }
    return line;
}

}  // namespace marfin::run

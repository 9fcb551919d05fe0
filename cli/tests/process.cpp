/*
 * Runs the oru binary, or any other program, as a child in a given folder and returns its exit
 * status and both output streams, captured through ".stdout" and ".stderr" in that folder or
 * through a pseudo-terminal. run uses the oru binary with a bare environment; run_program searches
 * PATH and also passes HOME. reopens checks a written file by running "info" on it, describe
 * formats a result for failure messages, and words_of splits text at ASCII whitespace.
 */
#include "cli/tests/process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace oru::cli::test {

namespace fs = std::filesystem;

// A non-empty ORU_BUILD_DIR gives <dir>/bin/oru; otherwise oru is expected beside the running test
// binary, found through /proc/self/exe.
fs::path oru_binary() {
    if (const char* dir = std::getenv("ORU_BUILD_DIR"); dir && *dir) return fs::path(dir) / "bin" / "oru";
    return fs::read_symlink("/proc/self/exe").parent_path() / "oru";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

Result spawn(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd, const Env& env,
             const RunOptions& options, bool search) {
    fs::path out = cwd / ".stdout", err = cwd / ".stderr";
    // A single pseudo-terminal serves whichever streams ask for one; if it cannot be opened, an
    // empty Result comes back.
    bool terminal = options.terminal_err || options.terminal_out;
    int master = -1, slave = -1;
    if (terminal) {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
        // Raw: the bytes the program writes arrive as written (no CR added before each LF).
        termios mode;
        if (::tcgetattr(slave, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(slave, TCSANOW, &mode);
        }
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        // Status 127 for a failed chdir or exec and 126 for a failed limit stop the child before
        // it can run as a second copy of the test.
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        if (options.memory_limit) {
            // Setting the soft and hard address-space limits to the same value keeps the program
            // from raising its own.
            rlimit limit{options.memory_limit, options.memory_limit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        // Standard input is /dev/null, so the program never waits for input.
        int in = ::open("/dev/null", O_RDONLY);
        int o = options.terminal_out ? slave : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = options.terminal_err ? slave : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0), ::dup2(o, 1), ::dup2(e, 2);
        std::string bin = program;
        std::vector<char*> argv{bin.data()};
        std::vector<std::string> owned(args);
        for (auto& a : owned) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The environment is built from scratch, PATH plus the given variables, so the runner's
        // LANG or LC_* cannot change the language; HOME is added only for searched programs.
        std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
        if (const char* home = std::getenv("HOME"); search && home) env_text.push_back(std::string("HOME=") + home);
        for (auto& [k, v] : env) env_text.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e2 : env_text) envp.push_back(e2.data());
        envp.push_back(nullptr);
        if (search) {
            // execvp takes its environment from environ, so environ is replaced first.
            environ = envp.data();
            ::execvp(bin.c_str(), argv.data());
        } else {
            ::execve(bin.c_str(), argv.data(), envp.data());
        }
        ::_exit(127);
    }
    Result r;
    std::string shown;  // what reached the terminal
    // The parent closes its slave descriptor so that read on master ends once the child exits, and
    // reads before waitpid so a full terminal buffer cannot stall the child.
    if (terminal) {
        ::close(slave);
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<std::size_t>(n));
        ::close(master);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal reports -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = options.terminal_out ? shown : slurp(out);
    // With both streams on the terminal, everything shown lands in out and err stays empty.
    r.err = options.terminal_err ? (options.terminal_out ? std::string() : shown) : slurp(err);
    return r;
}

}  // namespace

Result run(const std::vector<std::string>& args, const fs::path& cwd, const Env& env, bool terminal) {
    RunOptions options;
    options.env = env;
    options.terminal_err = terminal;
    return run(args, cwd, options);
}

Result run(const std::vector<std::string>& args, const fs::path& cwd, const RunOptions& options) {
    return spawn(oru_binary().string(), args, cwd, options.env, options, false);
}

Result run_program(const std::vector<std::string>& argv, const fs::path& cwd) {
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    return spawn(argv.front(), rest, cwd, {}, {}, true);
}

::testing::AssertionResult reopens(const fs::path& cwd, const fs::path& file) {
    // An output counts only if it is a regular file that "info" opens with status 0 and nothing on
    // stderr.
    if (!fs::is_regular_file(cwd / file)) return ::testing::AssertionFailure() << file << " was not written";
    Result r = run({"info", file.string()}, cwd);
    if (r.status != 0 || !r.err.empty())
        return ::testing::AssertionFailure() << file << " does not open again: " << describe(r);
    return ::testing::AssertionSuccess();
}

std::string describe(const Result& r) { return "status " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err; }

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (!w.empty()) words.push_back(std::move(w));
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    return words;
}

}  // namespace oru::cli::test

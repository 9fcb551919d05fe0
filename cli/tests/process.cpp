#include "cli/tests/process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace oru::cli::test {

namespace fs = std::filesystem;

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
             bool terminal, bool search) {
    fs::path out = cwd / ".stdout", err = cwd / ".stderr";
    int master = -1, slave = -1;
    if (terminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        int in = ::open("/dev/null", O_RDONLY);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = terminal ? slave : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0), ::dup2(o, 1), ::dup2(e, 2);
        std::string bin = program;
        std::vector<char*> argv{bin.data()};
        std::vector<std::string> owned(args);
        for (auto& a : owned) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
        if (const char* home = std::getenv("HOME"); search && home) env_text.push_back(std::string("HOME=") + home);
        for (auto& [k, v] : env) env_text.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e2 : env_text) envp.push_back(e2.data());
        envp.push_back(nullptr);
        if (search) {
            environ = envp.data();
            ::execvp(bin.c_str(), argv.data());
        } else {
            ::execve(bin.c_str(), argv.data(), envp.data());
        }
        ::_exit(127);
    }
    Result r;
    if (terminal) {
        ::close(slave);
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
        ::close(master);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    if (!terminal) r.err = slurp(err);
    return r;
}

}  // namespace

Result run(const std::vector<std::string>& args, const fs::path& cwd, const Env& env, bool terminal) {
    return spawn(oru_binary().string(), args, cwd, env, terminal, false);
}

Result run_program(const std::vector<std::string>& argv, const fs::path& cwd) {
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    return spawn(argv.front(), rest, cwd, {}, false, true);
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

#pragma once
// Running build/bin/oru as a process in a folder of the test's own, with a controlled environment,
// and reading and writing the files around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace oru::cli::test {

std::filesystem::path oru_binary();

std::string slurp(const std::filesystem::path& p);
void spit(const std::filesystem::path& p, std::string_view bytes);

struct Result {
    int status = -1;  // the exit status; -1 when the process did not exit normally
    std::string out, err;
};

using Env = std::map<std::string, std::string>;

// Runs oru with these arguments in `cwd`, with an environment of PATH and `env` only, standard
// input empty and standard output and error caught in files (or standard error on a terminal).
Result run(const std::vector<std::string>& args, const std::filesystem::path& cwd, const Env& env = {}, bool terminal = false);

struct RunOptions {
    Env env;
    bool terminal_err = false;          // standard error on a terminal
    bool terminal_out = false;          // standard output on a terminal (raw: no line-end translation)
    std::uint64_t memory_limit = 0;     // the address space the process may use (RLIMIT_AS); 0: no limit
};
Result run(const std::vector<std::string>& args, const std::filesystem::path& cwd, const RunOptions& options);

// Every file the command line writes is opened again by it: `oru info` on the file exits with 0
// and says nothing on standard error. For EXPECT_TRUE / ASSERT_TRUE.
::testing::AssertionResult reopens(const std::filesystem::path& cwd, const std::filesystem::path& file);

// Runs any program the same way (no terminal), PATH searched; for the peers the tests compare with.
Result run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

std::string describe(const Result& r);

// The words of a text: runs of characters other than white space.
std::vector<std::string> words_of(std::string_view text);

}  // namespace oru::cli::test

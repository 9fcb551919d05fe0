// oru: the command-line front of the core.
#include <cstdio>
#include <cstring>
#include <string>

#include "wasm/version.h"

namespace {

int usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: oru --version\n"
                 "       oru help\n");
    return out == stderr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    std::string cmd = argv[1];
    if (cmd == "--version" || cmd == "version") {
        std::printf("oru %s\n", oru::bridge::kCoreVersion);
        return 0;
    }
    if (cmd == "help" || cmd == "--help" || cmd == "-h") return usage(stdout);
    std::fprintf(stderr, "oru: unknown command '%s'\n", cmd.c_str());
    return usage(stderr);
}

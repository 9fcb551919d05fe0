# Turns the command line's messages.json into a C++ source holding its bytes.
# Run as: cmake -DINPUT=... -DOUTPUT=... -P embed_messages.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
"// Generated at build time from cli/messages.json; do not edit.\n"
"#include <cstddef>\n"
"namespace oru::cli {\n"
"extern const unsigned char kCliMessagesJson[];\n"
"extern const std::size_t kCliMessagesJsonSize;\n"
"const unsigned char kCliMessagesJson[] = {\n${bytes}0};\n"
"const std::size_t kCliMessagesJsonSize = ${size};\n"
"}  // namespace oru::cli\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

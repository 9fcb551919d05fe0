# Turns messages.json into a C++ source holding its bytes, so that the catalogues are built into
# the program and the same file serves the page. Run as: cmake -DINPUT=... -DOUTPUT=... -P embed.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes to a line keeps the generated file readable in an editor.
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
"// Generated at build time from core/i18n/messages.json; do not edit.\n"
"#include <cstddef>\n"
"namespace oru::i18n {\n"
"extern const unsigned char kMessagesJson[];\n"
"extern const std::size_t kMessagesJsonSize;\n"
"const unsigned char kMessagesJson[] = {\n${bytes}0};\n"
"const std::size_t kMessagesJsonSize = ${size};\n"
"}  // namespace oru::i18n\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

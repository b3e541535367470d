# Writes OUTPUT, a C++ source defining the array SYMBOL with the bytes of
# INPUT. Run as a script: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}.\n#include <cstdint>\n\n#include \"res/module_data.h\"\n\nstatic_assert(${size} == sizeof(${SYMBOL}));\n\nconst std::uint8_t ${SYMBOL}[${size}] = {\n    ${bytes}\n};\n")

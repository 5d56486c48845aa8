# cmake -DINPUT=<text file> -DOUTPUT=<source> -DHEADER=<header> -DSYMBOL=<qualified function name>
#       -P EmbedText.cmake
#
# Writes a C++ source defining `std::string_view SYMBOL()`, declared in HEADER, that returns the
# text file's bytes as one raw string literal. The file must not contain the literal's delimiter.
file(READ ${INPUT} content)
string(FIND "${content}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\n"
     "std::string_view ${SYMBOL}()\n{\n    return R\"embedded(${content})embedded\";\n}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

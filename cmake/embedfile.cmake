# Writes a file's bytes as C++ source: a byte array and a function NAME in
# namespace udtool that returns them. A byte array has no length limit on
# any compiler, where a string literal has (16 KB a piece on MSVC).
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=name -DHEADER=name.h -P embedfile.cmake
file(READ "${INPUT}" hex HEX)
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
    "// Made from ${INPUT} when udtool is built.\n"
    "#include \"${HEADER}\"\n\n"
    "namespace {\nconst unsigned char kBytes[] = {\n${bytes}\n};\n}\n\n"
    "std::string_view udtool::${NAME}()\n{\n"
    "    return {reinterpret_cast<const char *>(kBytes), sizeof kBytes};\n}\n")
# Left as it is when nothing changed, so that nothing is built again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

# Writes a C++ source holding data files as byte arrays, so the rule core
# carries the piece catalogues and the hexagonal board's lines itself.
# Called as: cmake -DOUT=file.cpp -DNAMES="a|b" -DFILES="x.xml|y.xml" -P embed.cmake
# Each name NAME becomes `std::string_view NAME()` in namespace varnel::builtin.
string(REPLACE "|" ";" NAMES "${NAMES}")
string(REPLACE "|" ";" FILES "${FILES}")
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
set(text "// Generated from the data files by cmake/embed.cmake; do not edit.\n")
string(APPEND text "#include <string_view>\n\nnamespace varnel::builtin {\n")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
  string(APPEND text "\nnamespace {\nconst char k_${name}[] = {\n${bytes}0};\n}  // namespace\n")
  string(APPEND text "std::string_view ${name}() { return {k_${name}, ${size}}; }\n")
endforeach()
string(APPEND text "\n}  // namespace varnel::builtin\n")
# Rewritten only when it changes, so a touched file does not rebuild the core.
set(part "${OUT}.part")
file(WRITE "${part}" "${text}")
file(COPY_FILE "${part}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${part}")

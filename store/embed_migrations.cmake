# Writes OUTPUT, a C++ source defining builtin_migrations() from the migration files INPUTS (a ;-list).
# A file named NNNN_words_of_description.sql becomes version NNNN with the description "words of description".
# The bytes are copied as they are: the ledger stores the SHA-384 of exactly these bytes.

set(entries "")
set(arrays "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME_WE)
  if(NOT name MATCHES "^([0-9]+)_(.+)$")
    message(FATAL_ERROR "migration file name must look like 0001_description.sql: ${input}")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  string(REPLACE "_" " " description "${CMAKE_MATCH_2}")
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # One generated line per source line keeps the array readable.
  string(REPLACE "'\\x0a'," "'\\x0a',\n    " bytes "${bytes}")
  string(APPEND arrays "const char kMigration${index}[] = {\n    ${bytes}'\\0'};\n")
  string(APPEND entries "      {${version}, \"${description}\", std::string(kMigration${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp "// Generated from store/migrations/*.sql by store/embed_migrations.cmake; do not edit.
#include \"store/migrations.h\"

namespace zellivant::store {
namespace {
${arrays}}  // namespace

const std::vector<Migration>& builtin_migrations() {
  static const std::vector<Migration> migrations{
${entries}  };
  return migrations;
}

}  // namespace zellivant::store
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

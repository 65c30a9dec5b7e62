# quil_embed_resources(<target> NAME <symbol> FILES <files...>)
#
# Embeds files of the repository (pictures, help texts) into <target>: a
# generated source defines `extern const EmbeddedFile <symbol>[]` and
# `extern const int <symbol>Count` (platform/api/resources.h), one entry per
# file named by its file name, and is made again when a file changes. A
# program registers its resources from the table at start-up.
function(quil_embed_resources target)
  cmake_parse_arguments(ARG "" "NAME" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_embedded.cc)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_resources_script.cmake)
  list(TRANSFORM ARG_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  string(REPLACE ";" "|" files "${ARG_FILES}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAME=${ARG_NAME} -DFILES=${files} -P ${script}
    DEPENDS ${ARG_FILES} ${script}
    COMMENT "Embedding ${ARG_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

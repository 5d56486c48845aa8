# vamber_add_resources(<target> MODULE <name> SCRIPTS <script.rc>...)
#
# Compiles a deliverable's resource scripts (one per language: <name>.en.rc, <name>.pl.rc, ...)
# with the resource compiler into one C++ source, and adds it to <target>. The tables register
# with the resource chain when the binary loads: as the program's when <target> is an executable,
# as a library's when it is a shared or module library. Static libraries are refused, because the
# linker would drop the unreferenced registration. Headers the scripts #include and the PNG files
# they name are dependencies of the build through the compiler's depfile.
function(vamber_add_resources target)
  cmake_parse_arguments(R "" "MODULE" "SCRIPTS" ${ARGN})
  if(NOT R_MODULE OR NOT R_SCRIPTS)
    message(FATAL_ERROR "vamber_add_resources(${target}): MODULE and SCRIPTS are required")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(kind library)
  else()
    message(FATAL_ERROR "vamber_add_resources(${target}): the target must be an executable or a shared library")
  endif()

  set(scripts)
  foreach(script ${R_SCRIPTS})
    get_filename_component(script ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND scripts ${script})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${R_MODULE}Resources.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND vamber_rc --module ${R_MODULE} --kind ${kind} --output ${output} --depfile ${output}.d ${scripts}
    DEPENDS vamber_rc ${scripts}
    DEPFILE ${output}.d
    COMMENT "Compiling resources of ${R_MODULE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  if(NOT target STREQUAL "platform")
    target_link_libraries(${target} PRIVATE platform)
  endif()
endfunction()

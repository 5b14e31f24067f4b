# The few commands that every folder's CMakeLists.txt is written in.

# The build's image of the host program's folder: programs, libraries and data files. scripts/setup copies it to
# runtime/, and tests lay their own host folders out from it.
set(KESTRUM_STAGE ${PROJECT_BINARY_DIR}/stage)

# kestrum_add_folders(<pattern>...)
# Adds each matching folder that has a CMakeLists.txt.
function(kestrum_add_folders)
  foreach(pattern IN LISTS ARGN)
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern}/CMakeLists.txt)
    foreach(list IN LISTS lists)
      cmake_path(GET list PARENT_PATH folder)
      add_subdirectory(${folder})
    endforeach()
  endforeach()
endfunction()

# kestrum_link_packages(<target> <pkg-config name>...)
function(kestrum_link_packages target)
  foreach(package IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER ${package} id)
    if(NOT TARGET PkgConfig::${id})
      pkg_check_modules(${id} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
    endif()
    target_link_libraries(${target} PRIVATE PkgConfig::${id})
  endforeach()
endfunction()

# kestrum_module(<name> [USES <module>...] [PACKAGES <pkg-config name>...] [LIBRARIES <library>...])
# Makes the current folder, with its subfolders, the target kestrum_<name> and a part of the shared library.
# Includes are spelt from the repository's root, but a module sees only its own folder and those of the modules that
# it uses, so an include against the layering does not compile.
function(kestrum_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PACKAGES;LIBRARIES")
  set(target kestrum_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
  add_library(${target} OBJECT ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(view ${PROJECT_BINARY_DIR}/include/${target})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${view}/${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${view})

  list(TRANSFORM arg_USES PREPEND kestrum_)
  target_link_libraries(${target} PUBLIC ${arg_USES} PRIVATE ${arg_LIBRARIES})
  kestrum_link_packages(${target} ${arg_PACKAGES})
  target_link_libraries(kestrum PRIVATE ${target})
endfunction()

# The libraries that the shared library loads from its own folder on first use.
set(KESTRUM_COMPANIONS kmrArchiveLib kmrBarcodeLib kmrNetLib kmrPrintLib)

# kestrum_companion(<name> <source>... [PACKAGES <pkg-config name>...] [LIBRARIES <library>...])
# One of KESTRUM_COMPANIONS: not a part of the shared library, which loads it beside itself on first use (see
# CompanionLibrary in platform/runtime/System.h), so that a program which never needs it does not load the libraries
# that it links.
function(kestrum_companion name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PACKAGES;LIBRARIES;LABELS")
  add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${KESTRUM_STAGE})
  target_link_libraries(${name} PRIVATE kestrum ${arg_LIBRARIES})
  kestrum_link_packages(${name} ${arg_PACKAGES})
  if(NOT KESTRUM_SANITIZERS)
    target_link_options(${name} PRIVATE LINKER:-z,defs)
  endif()
endfunction()

# kestrum_program(<name> <source>... [LIBRARIES <library>...])
# A program of the host program's folder, linked to the shared library. Its target is <name>_program.
function(kestrum_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  add_executable(${name}_program ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name}_program PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${KESTRUM_STAGE})
  target_link_libraries(${name}_program PRIVATE kestrum ${arg_LIBRARIES})
  add_dependencies(${name}_program ${KESTRUM_COMPANIONS})
endfunction()

# kestrum_stage(<folder> <destination>...)
# Copies the files under <folder> to each destination, a folder relative to the host program's.
function(kestrum_stage folder)
  cmake_path(ABSOLUTE_PATH folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
  foreach(destination IN LISTS ARGN)
    foreach(file IN LISTS files)
      configure_file(${folder}/${file} ${KESTRUM_STAGE}/${destination}/${file} COPYONLY)
    endforeach()
  endforeach()
endfunction()

# kestrum_test(<name> [PACKAGES <pkg-config name>...] [LIBRARIES <library>...] [LABELS <ctest label>...])
# Makes the current folder, with its subfolders, the test program <name>_test.
function(kestrum_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PACKAGES;LIBRARIES;LABELS")
  set(target ${name}_test)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # Test bodies take long to optimise and gain nothing by it.
  target_compile_options(${target} PRIVATE -O0)
  target_link_libraries(${target} PRIVATE kestrum_test_support GTest::gmock GTest::gtest_main ${arg_LIBRARIES})
  kestrum_link_packages(${target} ${arg_PACKAGES})
  gtest_discover_tests(${target} TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES PROPERTIES TIMEOUT 600 LABELS "${arg_LABELS}")
endfunction()

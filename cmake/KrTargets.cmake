# Helpers that keep the per-folder CMake files short.

set(KR_FOLDER_LIBRARIES "" CACHE INTERNAL "")

# kr_folder_library(<name> [DEPS targets...] [PUBLIC_LIBS libs...])
# Builds every .cpp/.c below the calling folder into the static library kr_<name>;
# a sub-folder with a CMakeLists.txt of its own is a library of its own and is left out.
function(kr_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE sublists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sublist IN LISTS sublists)
    get_filename_component(subdir ${sublist} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${subdir}/")
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(kr_${name} STATIC ${srcs})
  target_include_directories(kr_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(kr_${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  set(KR_FOLDER_LIBRARIES ${KR_FOLDER_LIBRARIES} kr_${name} CACHE INTERNAL "")
endfunction()

# kr_folder_bundle(<name> PARTS libraries... [DEPS targets...])
# The static library kr_<name> of the objects of a split folder's libraries,
# for the code outside the folder that links the folder whole (the parts are
# compiled once; the shared library takes the parts themselves).
function(kr_folder_bundle name)
  cmake_parse_arguments(ARG "" "" "PARTS;DEPS" ${ARGN})
  set(objects "")
  foreach(part IN LISTS ARG_PARTS)
    list(APPEND objects $<TARGET_OBJECTS:${part}>)
  endforeach()
  add_library(kr_${name} STATIC ${objects})
  target_include_directories(kr_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(kr_${name} PUBLIC ${ARG_DEPS})
endfunction()

set(KR_TEST_TMPDIR "${CMAKE_BINARY_DIR}/test-tmp")

# The tests' own sources are compiled without optimisation: their assertions
# cost the compiler several times more at -O2 than they give back at run time
# (the work is the engine's, whose libraries keep their own flags).
set(KR_TEST_OPTIMIZE "-O0" CACHE STRING "Optimisation flags of the tests' own sources")

# kr_test_objects(<name> SOURCES files... [LIBS targets...])
# Test helpers that several test binaries of a folder share, compiled once;
# a binary names <name> among its LIBS.
function(kr_test_objects name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${KR_TEST_OPTIMIZE})
endfunction()
file(MAKE_DIRECTORY "${KR_TEST_TMPDIR}")

# kr_test_binary(<name> LIBS targets... [LABELS labels...] [FIXTURES fixtures...]
#                [ENV NAME=value...] [COST seconds])
# One GoogleTest binary from the given sources of the calling test folder;
# ENV sets further environment variables for its tests.
function(kr_test_binary name)
  cmake_parse_arguments(ARG "" "COST" "LIBS;LABELS;SOURCES;FIXTURES;ENV" ${ARGN})
  # The programs tools/armhf.sh runs under qemu carry the label armhf, their
  # only one: the test discovery passes a single label through.
  if(name IN_LIST KR_ARMHF_TESTS)
    if(ARG_LABELS)
      message(FATAL_ERROR "kr_test_binary(${name}): labelled ${ARG_LABELS}, so not armhf as well")
    endif()
    set(ARG_LABELS armhf)
  endif()
  set(srcs ${ARG_SOURCES})
  if(NOT srcs)
    message(FATAL_ERROR "kr_test_binary(${name}): no SOURCES")
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${KR_TEST_OPTIMIZE})
  # Each build folder has a temporary folder of its own, so that test runs of
  # two builds on one machine never write the same scratch files.
  set(props ENVIRONMENT "KR_CORPUS_DIR=${KR_CORPUS_DIR}"
            ENVIRONMENT_MODIFICATION "TEST_TMPDIR=set:${KR_TEST_TMPDIR}")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  # A cost makes CTest start the binary's tests early, before the short ones
  # (tests that ran before are ordered by their last times instead).
  if(ARG_COST)
    list(APPEND props COST "${ARG_COST}")
  endif()
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY KR_TEST_BINARIES_${label} ${name})
  endforeach()
  # The listing and every test run through env(1) with the variables: a
  # test's own environment takes one variable a property.
  # A cross build runs them under its emulator instead, which sets them itself.
  if(ARG_ENV AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    foreach(variable IN LISTS ARG_ENV)
      list(APPEND emulator -E ${variable})
    endforeach()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  elseif(ARG_ENV)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${ARG_ENV}")
  endif()
  # A test that starts a program of the build through the shell starts it
  # through the emulator (its words joined by blanks: no blanks in them).
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator_words)
    target_compile_definitions(${name} PRIVATE "KR_TEST_EMULATOR=\"${emulator_words} \"")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# Shared build helpers: flags, precompiled headers, libraries, programs, tests, fuzz targets, benchmarks.

# ORV_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer everywhere.
# ORV_FUZZ (clang): the same sanitizers, the libraries instrumented for libFuzzer
# (-fsanitize=fuzzer-no-link) and the fuzz targets linked with libFuzzer. One such build serves the
# tests and the fuzz targets: the tests link the instrumented libraries without libFuzzer (the
# sanitizer runtime supplies the coverage callbacks).
macro(orv_setup_flags)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  # Qt asks -fPIC of every user; programs that do not link Qt get it too, so a precompiled header
  # made for one executable fits all of them.
  add_compile_options(-fPIC)
  if(ORV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (CXX=clang++)")
  endif()
  if(ORV_SANITIZE OR ORV_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # lld links the sanitizer builds' large test programs several times faster than ld.bfd.
  find_program(ORV_LLD ld.lld)
  if(ORV_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endmacro()

# Precompiled headers. Every library, test and program made by the functions below that reaches Qt
# or fmt gets one, chosen from what it links: the Qt Widgets headers (Qt Widgets in its link
# closure), the Qt Core headers (Qt Core) or none; with the standard library and fmt, and GoogleTest
# for tests. (The QT_PCH keyword the functions still accept changes nothing.) Each set is compiled once, in a small host target, and reused by every target of its kind
# (libraries and executables are compiled with different flags, so each has its own host). The
# choice is made once all folders are read.
macro(orv_setup_pch)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orv_assign_pch)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orv_assign_moc)
endmacro()

# The listed sources of TARGET as absolute paths (generator expressions left out).
function(_orv_source_files target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(files "")
  foreach(f IN LISTS sources)
    if(f MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY "${dir}" NORMALIZE)
    list(APPEND files "${f}")
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Qt's moc runs only for targets that declare Qt classes: a file of the target, or the header of
# the same name beside it, with Q_OBJECT, Q_GADGET or Q_NAMESPACE (where AUTOMOC itself looks).
# The others are spared the moc step and the compile of an empty moc file. Decided once all
# folders are read, so sources added to a target later count too.
function(_orv_assign_moc)
  get_property(targets GLOBAL PROPERTY ORV_MOC_TARGETS)
  foreach(t IN LISTS targets)
    _orv_source_files(${t} sources)
    set(files "")
    foreach(f IN LISTS sources)
      cmake_path(REMOVE_EXTENSION f LAST_ONLY OUTPUT_VARIABLE base)
      list(APPEND files "${f}" "${base}.h" "${base}.hpp")
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(moc OFF)
    foreach(f IN LISTS files)
      if(EXISTS "${f}")
        file(STRINGS "${f}" hits REGEX "(Q_OBJECT|Q_GADGET|Q_NAMESPACE)" LIMIT_COUNT 1)
        if(hits)
          set(moc ON)
          break()
        endif()
      endif()
    endforeach()
    set_target_properties(${t} PROPERTIES AUTOMOC ${moc})
  endforeach()
endfunction()

# Targets whose compile-time usage requirements reach TARGET through its link libraries.
function(_orv_usage_closure target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<" OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(real "${item}" ALIASED_TARGET)
    if(real)
      set(item "${real}")
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(more "${item}" INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND queue ${more})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Whether TARGET's own files include Qt headers: the listed sources and the headers of their folder
# they include. Plain C++ that only reaches Qt through a library it links must not see Qt's macros
# (slots, signals, emit).
function(_orv_includes_qt target out)
  _orv_source_files(${target} files)
  set(seen "")
  while(files)
    list(POP_FRONT files f)
    if(f IN_LIST seen OR NOT EXISTS "${f}")
      continue()
    endif()
    list(APPEND seen "${f}")
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "include[ \t]*<Q")
        set(${out} TRUE PARENT_SCOPE)
        return()
      elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
        cmake_path(GET f PARENT_PATH here)
        list(APPEND files "${here}/${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_orv_assign_pch)
  get_property(targets GLOBAL PROPERTY ORV_PCH_TARGETS)
  foreach(t IN LISTS targets)
    _orv_usage_closure(${t} libs)
    set(headers <algorithm> <cstdint> <cstring> <functional> <map> <memory> <optional> <stdexcept>
      <string> <string_view> <utility> <vector>)
    _orv_includes_qt(${t} uses_qt)
    if(NOT uses_qt)
      list(FILTER libs EXCLUDE REGEX "^Qt6::")
    endif()
    if(Qt6::Widgets IN_LIST libs)
      set(key "qtwidgets")
      list(APPEND headers <QtWidgets> <QtGui> <QtCore>)
      set(host_libs Qt6::Widgets)
    elseif(Qt6::Core IN_LIST libs)
      set(key "qtcore")
      list(APPEND headers <QtCore>)
      set(host_libs Qt6::Core)
    elseif(fmt::fmt IN_LIST libs)
      set(key "fmt")
      set(host_libs "")
    else()
      continue() # neither Qt nor fmt: the standard headers alone are not worth a shared header
    endif()
    # Qt's targets nearly all reach fmt too (through the platform libraries), so one set serves both.
    list(APPEND headers <fmt/format.h>)
    list(APPEND host_libs fmt::fmt)
    get_target_property(type ${t} TYPE)
    get_property(is_test TARGET ${t} PROPERTY ORV_IS_TEST)
    if(type STREQUAL "STATIC_LIBRARY")
      set(host "orv_pch_lib_${key}")
    elseif(is_test)
      set(host "orv_pch_test_${key}")
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
      list(APPEND host_libs GTest::gtest GTest::gmock)
    else()
      set(host "orv_pch_exe_${key}")
    endif()
    if(NOT TARGET ${host})
      set(anchor "${CMAKE_BINARY_DIR}/pch/${host}.cpp")
      if(type STREQUAL "STATIC_LIBRARY")
        file(WRITE "${anchor}" "// anchors a shared precompiled header\n")
        add_library(${host} STATIC "${anchor}")
        _orv_instrument_library(${host})
      else()
        file(WRITE "${anchor}" "// anchors a shared precompiled header\nint main() { return 0; }\n")
        add_executable(${host} "${anchor}")
        set_target_properties(${host} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
      target_link_libraries(${host} PRIVATE ${host_libs})
      target_precompile_headers(${host} PRIVATE ${headers})
    endif()
    target_precompile_headers(${t} REUSE_FROM ${host})
  endforeach()
endfunction()

# Unity builds (ORV_UNITY, on by default): the files of each library, test and program made by the
# functions below are compiled ORV_UNITY_BATCH at a time, each batch as one translation unit, so the
# headers they share are read and their inline code generated once per batch rather than once per
# file. The files of one batch therefore share one scope: two files of a target must not both
# define a name at file scope, also not in an anonymous namespace or as `static` (with 16 files a
# batch, nearly every target is one batch). When a new file clashes with another file of its
# target ("redefinition of ..."), give one of the two a distinct name, or move a helper both need
# into one place (a header of the library or of its test support). Where files cannot be combined,
# the functions take NO_UNITY (the whole target compiled file by file) and UNITY_EXCLUDE files...
# (just those files compiled alone). Configure with -DORV_UNITY=OFF to compile every file alone,
# e.g. to check that a file includes all it uses.
function(_orv_unity target no_unity exclude)
  if(NOT ORV_UNITY OR no_unity)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORV_UNITY_BATCH})
  if(exclude)
    set_source_files_properties(${exclude} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Libraries of a fuzz build carry libFuzzer's coverage instrumentation.
function(_orv_instrument_library target)
  if(ORV_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# orv_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [NO_UNITY] [UNITY_EXCLUDE ...])
function(orv_library name)
  cmake_parse_arguments(A "QT_PCH;NO_UNITY" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;UNITY_EXCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORV_MOC_TARGETS ${name})
  _orv_instrument_library(${name})
  _orv_unity(${name} "${A_NO_UNITY}" "${A_UNITY_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${name})
endfunction()

# orv_program(name SOURCES ... LIBS ... [NO_UNITY] [UNITY_EXCLUDE ...]): a program of the suite,
# installed to bin/.
function(orv_program name)
  cmake_parse_arguments(A "QT_PCH;NO_UNITY" "" "SOURCES;LIBS;UNITY_EXCLUDE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  set_property(GLOBAL APPEND PROPERTY ORV_MOC_TARGETS ${name})
  _orv_unity(${name} "${A_NO_UNITY}" "${A_UNITY_EXCLUDE}")
  list(LENGTH A_SOURCES n)
  if(n GREATER 1)
    set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${name})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# orv_test(name SOURCES ... LIBS ... LABELS ... [NETNS] [TIMEOUT s] [LOCKS ...] [NO_UNITY]
#          [UNITY_EXCLUDE ...])
# One GoogleTest executable = one CTest test; CTest runs them in parallel. NETNS runs it inside a
# private network namespace (loopback up) so it may use the real SNMP ports without touching the
# host. LOCKS names what the test uses that others may use too (a fixed port outside a namespace,
# a fixed file): tests sharing a lock never run at the same time.
function(orv_test name)
  if(NOT ORV_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "NETNS;QT_PCH;NO_UNITY" "TIMEOUT" "SOURCES;LIBS;LABELS;LOCKS;UNITY_EXCLUDE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ORV_IS_TEST ON)
  set_property(GLOBAL APPEND PROPERTY ORV_MOC_TARGETS ${name})
  _orv_unity(${name} "${T_NO_UNITY}" "${T_UNITY_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${name})
  if(T_NETNS)
    add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/tests/support/netns-run" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORV_BINARY_DIR=${CMAKE_BINARY_DIR};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(T_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()

# orv_fuzz(name SOURCES ... LIBS ...): a libFuzzer target, built only with ORV_FUZZ.
function(orv_fuzz name)
  if(NOT ORV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  set_property(GLOBAL APPEND PROPERTY ORV_FUZZ_TARGETS ${name})
endfunction()

# orv_bench(name SOURCES ... LIBS ...): a Google Benchmark program under bench/.
function(orv_bench name)
  if(NOT ORV_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/bench/support")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

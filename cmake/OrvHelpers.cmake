# Shared build helpers: flags, precompiled headers, libraries, programs, tests, fuzz targets, benchmarks.

# ORV_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer everywhere.
# ORV_FUZZ (clang): the same sanitizers, the libraries instrumented for libFuzzer
# (-fsanitize=fuzzer-no-link) and the fuzz targets linked with libFuzzer. One such build serves the
# tests and the fuzz targets: the tests link the instrumented libraries without libFuzzer (the
# sanitizer runtime supplies the coverage callbacks).
macro(orv_setup_flags)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(ORV_WERROR)
    add_compile_options(-Werror)
  endif()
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
    # One that does not takes fmt's definitions all the same: a compiler checks that a target's
    # macros are those the shared header was made with (g++ refuses the header otherwise).
    list(APPEND headers <fmt/format.h>)
    list(APPEND host_libs fmt::fmt)
    if(NOT fmt::fmt IN_LIST libs)
      target_compile_definitions(${t} PRIVATE $<TARGET_PROPERTY:fmt::fmt,INTERFACE_COMPILE_DEFINITIONS>)
    endif()
    get_target_property(type ${t} TYPE)
    get_property(is_test TARGET ${t} PROPERTY ORV_IS_TEST)
    set(host_options "")
    if(type STREQUAL "STATIC_LIBRARY")
      set(host "orv_pch_lib_${key}")
    elseif(is_test)
      set(host "orv_pch_test_${key}")
      set(host_options ${ORV_TEST_CODE_FLAGS})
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
      target_compile_options(${host} PRIVATE ${host_options})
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
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORV_MOC_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY ORV_PRODUCT_TARGETS ${name})
  _orv_defer_product_check()
  _orv_instrument_library(${name})
  _orv_unity(${name} "${A_NO_UNITY}" "${A_UNITY_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${name})
endfunction()

# orv_support_library(name [BENCH] SOURCES ... [PUBLIC_LIBS ...] ...): a library of test fixtures,
# defined only where the tests are built, or with BENCH where the tests or the benchmarks are built
# (fixtures the benchmarks share with the tests). The programs and the libraries of the suite never
# link one, and a benchmark links only BENCH ones: configuring fails, naming the chain, when one
# does (checked in every configuration, also where the library is not defined).
function(orv_support_library name)
  cmake_parse_arguments(S "BENCH" "" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORV_SUPPORT_LIBS ${name})
  if(NOT S_BENCH)
    set_property(GLOBAL APPEND PROPERTY ORV_TEST_ONLY_LIBS ${name})
  endif()
  if(ORV_TESTS OR (S_BENCH AND ORV_BENCH))
    orv_library(${name} ${S_UNPARSED_ARGUMENTS})
    set_property(TARGET ${name} PROPERTY ORV_SUPPORT ON)
  endif()
  _orv_defer_product_check()
endfunction()

function(_orv_defer_product_check)
  get_property(deferred GLOBAL PROPERTY ORV_PRODUCT_CHECK_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY ORV_PRODUCT_CHECK_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orv_check_products)
  endif()
endfunction()

# orv_program(name SOURCES ... LIBS ... [NO_UNITY] [UNITY_EXCLUDE ...]): a program of the suite,
# installed to bin/.
function(orv_program name)
  cmake_parse_arguments(A "QT_PCH;NO_UNITY" "" "SOURCES;LIBS;UNITY_EXCLUDE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  set_property(GLOBAL APPEND PROPERTY ORV_MOC_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY ORV_PRODUCT_TARGETS ${name})
  _orv_defer_product_check()
  _orv_unity(${name} "${A_NO_UNITY}" "${A_UNITY_EXCLUDE}")
  list(LENGTH A_SOURCES n)
  if(n GREATER 1)
    set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${name})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# orv_test(name SOURCES ... LIBS ... LABELS ... [NETNS] [TIMEOUT s] [COST s] [LOCKS ...] [NO_UNITY]
#          [UNITY_EXCLUDE ...] [SPLIT part FILTER])
# One GoogleTest executable = one CTest test; CTest runs them in parallel. SPLIT runs the cases
# that the GoogleTest FILTER finds as a CTest test of their own, `part`, beside the others (the same
# executable, the same limits). NETNS runs it inside a
# private network namespace (loopback up) so it may use the real SNMP ports without touching the
# host. LOCKS names what the test uses that others may use too (a fixed port outside a namespace,
# a fixed file): tests sharing a lock never run at the same time. COST is about how many seconds
# the test takes in the test build: CTest starts the costliest tests first, so that a long one does
# not start last and keep the run going alone. Without it the cost comes from cmake/TestCosts.cmake,
# else from the times CTest measured in that build (0 in a fresh one).
function(orv_test name)
  if(NOT ORV_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "NETNS;QT_PCH;NO_UNITY" "TIMEOUT;COST" "SOURCES;LIBS;LABELS;LOCKS;UNITY_EXCLUDE;SPLIT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ORV_IS_TEST ON)
  target_compile_options(${name} PRIVATE ${ORV_TEST_CODE_FLAGS})
  set_property(GLOBAL APPEND PROPERTY ORV_MOC_TARGETS ${name})
  _orv_unity(${name} "${T_NO_UNITY}" "${T_UNITY_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${name})
  set(tests ${name})
  set(filters "")
  if(T_SPLIT)
    list(GET T_SPLIT 0 part)
    list(GET T_SPLIT 1 filter)
    list(APPEND tests ${part})
    set(filters "GTEST_FILTER=-${filter}" "GTEST_FILTER=${filter}")
  endif()
  foreach(test IN LISTS tests)
    if(T_NETNS)
      add_test(NAME ${test} COMMAND "${CMAKE_SOURCE_DIR}/tests/support/netns-run" $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${test} COMMAND ${name})
    endif()
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The time given is about the longest the test was seen to take on a loaded machine. The limit
  # is there to end a test that hangs, never one that a busy machine slows down (two tests a core,
  # other work beside them): three times that.
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  # Memory freed in a test, and in every program it starts, is overwritten at once: the sanitizer
  # does not see uses of freed memory inside Qt, which is not built with it, and its quarantine keeps
  # freed memory as it was, so an object Qt still used after it was freed (a connection deleted under
  # its own signal) would run on here and crash only outside the tests.
  set_tests_properties(${tests} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORV_BINARY_DIR=${CMAKE_BINARY_DIR};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:max_free_fill_size=4096;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  foreach(test filter IN ZIP_LISTS tests filters)
    if(filter)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${filter}")
    endif()
  endforeach()
  if(T_LOCKS)
    set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
  if(NOT T_COST)
    list(FIND ORV_TEST_COSTS ${name} at)
    if(at GREATER -1)
      math(EXPR at "${at} + 1")
      list(GET ORV_TEST_COSTS ${at} T_COST)
    endif()
  endif()
  if(T_COST)
    set_tests_properties(${tests} PROPERTIES COST ${T_COST})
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

# orv_bench(name SOURCES ... LIBS ...): a Google Benchmark program under bench/, linked with what
# the benchmarks share (bench/support).
function(orv_bench name)
  if(NOT ORV_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} orv_benchsupport benchmark::benchmark)
  target_compile_options(${name} PRIVATE ${ORV_TEST_CODE_FLAGS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  set_property(GLOBAL APPEND PROPERTY ORV_BENCH_TARGETS ${name})
  _orv_defer_product_check()
endfunction()

# orv_widget_free(target...): libraries that must not link Qt Widgets (the codec, transport, compiler
# engine, data layer, file formats and other cores the windows are built on). Checked once all
# folders are read: configuring fails, naming the chain of libraries, when Qt6::Widgets is anywhere
# in one's link closure, public or private.
function(orv_widget_free)
  set_property(GLOBAL APPEND PROPERTY ORV_WIDGET_FREE ${ARGN})
  get_property(deferred GLOBAL PROPERTY ORV_WIDGET_FREE_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY ORV_WIDGET_FREE_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orv_check_widget_free)
  endif()
endfunction()

# The link chain from TARGET to one of FORBIDDEN (a list of names; as "a -> b -> c"), or "" when
# none is in TARGET's link closure. Private links count (a static library passes them on as
# LINK_ONLY). A forbidden name is found also where it is no target of this configuration.
function(_orv_link_chain target forbidden out)
  set(queue "${target}")
  set(seen "${target}")
  while(queue)
    list(POP_FRONT queue item)
    set(libs "")
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${item} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
        set(lib "${CMAKE_MATCH_1}")
      endif()
      if(lib MATCHES "^\\$<")
        continue()
      endif()
      if(TARGET "${lib}")
        get_target_property(real "${lib}" ALIASED_TARGET)
        if(real)
          set(lib "${real}")
        endif()
      elseif(NOT lib IN_LIST forbidden)
        continue()
      endif()
      if(lib IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${lib}")
      set(via_${lib} "${item}")
      if(lib IN_LIST forbidden)
        set(chain "${lib}")
        set(step "${item}")
        while(step)
          set(chain "${step} -> ${chain}")
          set(step "${via_${step}}")
        endwhile()
        set(${out} "${chain}" PARENT_SCOPE)
        return()
      endif()
      list(APPEND queue "${lib}")
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(_orv_check_widget_free)
  get_property(targets GLOBAL PROPERTY ORV_WIDGET_FREE)
  set(errors "")
  foreach(t IN LISTS targets)
    if(NOT TARGET ${t})
      string(APPEND errors "\n  ${t}: no such library")
      continue()
    endif()
    _orv_link_chain(${t} Qt6::Widgets chain)
    if(chain)
      string(APPEND errors "\n  ${chain}")
    endif()
  endforeach()
  if(errors)
    message(FATAL_ERROR "Libraries that must not link Qt Widgets link them:${errors}")
  endif()
endfunction()

# The programs and libraries of the suite link no test support library, the benchmarks only those
# the benchmarks share with the tests.
function(_orv_check_products)
  get_property(support GLOBAL PROPERTY ORV_SUPPORT_LIBS)
  get_property(test_only GLOBAL PROPERTY ORV_TEST_ONLY_LIBS)
  get_property(products GLOBAL PROPERTY ORV_PRODUCT_TARGETS)
  get_property(benches GLOBAL PROPERTY ORV_BENCH_TARGETS)
  set(errors "")
  foreach(t IN LISTS products)
    get_target_property(is_support ${t} ORV_SUPPORT)
    if(NOT is_support)
      _orv_link_chain(${t} "${support}" chain)
      if(chain)
        string(APPEND errors "\n  ${chain}")
      endif()
    endif()
  endforeach()
  foreach(t IN LISTS benches)
    _orv_link_chain(${t} "${test_only}" chain)
    if(chain)
      string(APPEND errors "\n  ${chain} (a benchmark)")
    endif()
  endforeach()
  if(errors)
    message(FATAL_ERROR "Programs, libraries or benchmarks link libraries made for tests only:${errors}")
  endif()
endfunction()

# Precompiled Qt headers shared by every target.
#
# Reading the Qt headers takes a few seconds per compiler run, about half of a
# clean build. They are compiled once for the whole build into two precompiled
# headers, one with the optimised flags of the shipped code and one with the
# unoptimised flags of the tests, held by two small host targets. The compiler
# only accepts a precompiled header made with the same flags and the same
# command-line defines it reads, so the header holds only Qt headers that no
# module define (QT_GUI_LIB, QT_STATICPLUGIN, QT_TESTCASE_*) changes, and the
# hosts define nothing but what every target defines. -Winvalid-pch says when
# a target's flags still differ.
#
# The header must come before anything else a file reads (the tests read
# their own test header next), so it is added by hand rather than through
# target_precompile_headers(REUSE_FROM). gcc takes the precompiled header
# for an #include of its name; clang only when named with -include-pch (an
# #include reads the header's text, with include folders the target may not
# have), and refuses one made with other flags.
option(QUORVEL_PCH "Compile the common Qt headers once for all targets" ON)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_quorvel_pch_clang ON)
endif()

set(_quorvel_pch_header ${CMAKE_SOURCE_DIR}/cmake/pch/QtPch.h)
set(_quorvel_pch_test_header ${CMAKE_SOURCE_DIR}/cmake/pch/TestQtPch.h)

# A host compiles only its header, with the Qt include paths but none of the
# module defines that linking Qt's targets would add.
function(_quorvel_pch_host name header)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/PchHost.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
  foreach(_module Core Gui Qml QmlIntegration Quick Concurrent)
    target_include_directories(${name} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_OPTIONS> ${ARGN})
  if(_quorvel_pch_clang)
    # Without the headers' times in it, a header that ccache hands back still
    # matches a fresh checkout's headers.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_precompile_headers(${name} PRIVATE ${header})
endfunction()

if(QUORVEL_PCH)
  _quorvel_pch_host(quorvel_pch_shipped ${_quorvel_pch_header})
  _quorvel_pch_host(quorvel_pch_tests ${_quorvel_pch_test_header} -O0)
endif()

# Puts the host's precompiled header first in target's C++ compiler runs. In
# a batched build it is the first include of each batch, so that the target's
# moc collection (mostly empty: sources include their moc output) does not
# load it for nothing; otherwise it is the first -include of every file.
# clang loads it for every file by -include-pch, which costs little.
function(_quorvel_use_pch target host)
  get_target_property(_host_dir ${host} BINARY_DIR)
  set(_pch ${_host_dir}/CMakeFiles/${host}.dir/cmake_pch.hxx)
  get_target_property(_options ${target} COMPILE_OPTIONS)
  if(NOT _options)
    set(_options)
  endif()
  if(_quorvel_pch_clang)
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS
      "SHELL:$<$<COMPILE_LANGUAGE:CXX>:-include-pch \"${_pch}.pch\">" ${_options})
  elseif(QUORVEL_UNITY_BUILD)
    get_target_property(_before ${target} UNITY_BUILD_CODE_BEFORE_INCLUDE)
    set(_code "#include \"${_pch}\"")
    if(_before)
      string(APPEND _code "\n${_before}")
    endif()
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_CODE_BEFORE_INCLUDE "${_code}")
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "$<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>" ${_options})
  else()
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS
      "$<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>" "SHELL:$<$<COMPILE_LANGUAGE:CXX>:-include \"${_pch}\">" ${_options})
  endif()
  add_dependencies(${target} ${host})
endfunction()

# Every target with C++ code of its own uses the precompiled header that
# matches its flags; the helper's hardened code (other defines), sanitized
# code and compiled resources (nothing to read) compile as they are.
function(quorvel_apply_pch)
  if(NOT QUORVEL_PCH)
    return()
  endif()
  quorvel_compiled_targets(_targets ${CMAKE_SOURCE_DIR})
  foreach(_target IN LISTS _targets)
    if(_target MATCHES "^quorvel_pch_")
      continue()
    endif()
    get_target_property(_options ${_target} COMPILE_OPTIONS)
    if(_target MATCHES "_resources_[0-9]+$")
      # Qt gives a resource object its owner's options; compiled resource
      # data reads no header.
      list(FILTER _options EXCLUDE REGEX "^\\$<TARGET_PROPERTY:.*,COMPILE_OPTIONS>$")
      set_property(TARGET ${_target} PROPERTY COMPILE_OPTIONS ${_options})
      set_property(TARGET ${_target} PROPERTY POSITION_INDEPENDENT_CODE ON)
      continue()
    endif()
    # Sanitized code (the fuzz targets under clang) has flags of its own.
    set(_sanitized ${_options})
    list(FILTER _sanitized INCLUDE REGEX "-fsanitize=")
    if("-fstack-protector-strong" IN_LIST _options OR _sanitized)
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    get_target_property(_automoc ${_target} AUTOMOC)
    if(NOT _sources AND NOT _automoc)
      continue()
    endif()
    if("-O0" IN_LIST _options)
      _quorvel_use_pch(${_target} quorvel_pch_tests)
    else()
      _quorvel_use_pch(${_target} quorvel_pch_shipped)
    endif()
  endforeach()
endfunction()

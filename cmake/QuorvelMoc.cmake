# moc reads every header a file includes, to the end of the C and C++
# libraries, which AUTOMOC passes it as include folders. Nothing moc needs is
# in there (its predefined macros come from moc_predefs.h), and reading them is
# most of its time: a small wrapper drops those folders from its command line.
get_target_property(_quorvel_moc_real Qt6::moc IMPORTED_LOCATION)
set(_quorvel_moc_skipped)
foreach(_dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  list(APPEND _quorvel_moc_skipped "\"-I${_dir}\"")
endforeach()
if(_quorvel_moc_real AND _quorvel_moc_skipped)
  list(JOIN _quorvel_moc_skipped "|" QUORVEL_MOC_SKIPPED)
  set(QUORVEL_MOC_REAL ${_quorvel_moc_real})
  set(_quorvel_moc ${CMAKE_BINARY_DIR}/quorvel-moc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc.sh.in ${_quorvel_moc}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# Every target runs moc through the wrapper.
function(quorvel_apply_moc)
  if(NOT _quorvel_moc)
    return()
  endif()
  quorvel_compiled_targets(_targets ${CMAKE_SOURCE_DIR})
  set_property(TARGET ${_targets} PROPERTY AUTOMOC_EXECUTABLE ${_quorvel_moc})
endfunction()

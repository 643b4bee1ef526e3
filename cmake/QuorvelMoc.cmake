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

# Every target under dir runs moc through the wrapper.
function(quorvel_apply_moc dir)
  if(NOT _quorvel_moc)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      set_property(TARGET ${_target} PROPERTY AUTOMOC_EXECUTABLE ${_quorvel_moc})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    quorvel_apply_moc(${_subdir})
  endforeach()
endfunction()

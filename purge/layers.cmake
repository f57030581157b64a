# The layer rule of bx-sweep's sources, run as the test purge_layers:
#   cmake -DPURGE_DIR=<this folder> -P layers.cmake
# Each folder is a layer; a source may include headers of its own layer and
# of the layers below it, never of one above. The test code (*_test.cc and
# its helpers test_*.h, *_fixture.h) drives whole runs and may include any
# layer. A folder that is no layer fails too, so a new one is placed here.
cmake_minimum_required(VERSION 3.20)
set(layers core users messages .)  # lowest first; "." is the driver

if(NOT PURGE_DIR)
  message(FATAL_ERROR "PURGE_DIR is not set")
endif()

function(layer_rank folder out)
  list(FIND layers "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${PURGE_DIR} ${PURGE_DIR}/*.cc ${PURGE_DIR}/*.h)
foreach(source ${sources})
  if(source MATCHES "(_test\\.cc|/test_[^/]*\\.h|_fixture\\.h)$")
    continue()
  endif()
  get_filename_component(folder ${source} DIRECTORY)
  if(folder STREQUAL "")
    set(folder .)
  endif()
  layer_rank(${folder} rank)
  if(rank EQUAL -1)
    string(APPEND failures "\n  ${source}: the folder ${folder} is no layer")
    continue()
  endif()
  file(STRINGS ${PURGE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"purge/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"purge/([^\"]*)\".*$" "\\1" header "${line}")
    get_filename_component(target ${header} DIRECTORY)
    if(target STREQUAL "")
      set(target .)
    endif()
    layer_rank(${target} targetRank)
    if(targetRank EQUAL -1)
      string(APPEND failures "\n  ${source} includes purge/${header}: the folder ${target} is no layer")
    elseif(targetRank GREATER rank)
      string(APPEND failures "\n  ${source} (layer ${folder}) includes purge/${header} (layer ${target}, above it)")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "bx-sweep's layer rule is broken:${failures}")
endif()
list(LENGTH sources count)
message(STATUS "bx-sweep layers hold: ${count} files checked")

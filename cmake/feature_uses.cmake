# The feature folders and the feature folders each may use, as src/feature_uses.txt declares them,
# and the check that they hold no loop. Included by CMakeLists.txt; run on its own with
#   cmake -DFEATURE_USES_FILE=<file> -P cmake/feature_uses.cmake
# it only checks the file, so a planted loop can be shown to stop the build.
cmake_minimum_required(VERSION 3.25)

# Sets FEATURES and FEATURE_USES_<feature> in the caller's scope.
macro(read_feature_uses file)
  set(FEATURES "")
  file(STRINGS ${file} feature_lines REGEX "^[a-z]+:")
  foreach(line ${feature_lines})
    string(REGEX MATCH "^([a-z]+):(.*)$" matched "${line}")
    set(feature_name ${CMAKE_MATCH_1})
    set(feature_used "${CMAKE_MATCH_2}")
    string(REGEX MATCHALL "[a-z]+" FEATURE_USES_${feature_name} "${feature_used}")
    list(APPEND FEATURES ${feature_name})
  endforeach()
endmacro()

# Stops with the path of the first loop found, or on a use of a folder without a line of its own.
function(walk_feature_uses feature path)
  foreach(used ${FEATURE_USES_${feature}})
    if(NOT used IN_LIST FEATURES)
      message(FATAL_ERROR "feature_uses.txt: ${feature} uses ${used}, which has no line of its own")
    endif()
    if(used IN_LIST path)
      string(REPLACE ";" " " shown "${path};${used}")
      message(FATAL_ERROR "feature_uses.txt: feature folders use each other in a loop: ${shown}")
    endif()
    walk_feature_uses(${used} "${path};${used}")
  endforeach()
endfunction()

macro(check_feature_uses)
  foreach(feature ${FEATURES})
    walk_feature_uses(${feature} ${feature})
  endforeach()
endmacro()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED FEATURE_USES_FILE)
  read_feature_uses(${FEATURE_USES_FILE})
  check_feature_uses()
  message(STATUS "feature_uses.txt: no loop")
endif()

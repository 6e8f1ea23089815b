# A layer's library must link with the layers below it alone. Each check
# links every object of one library (whole archive) into a program with
# nothing but its own dependencies and no undefined symbol allowed, so a
# call into a layer above it fails the build.
function(qingwu_layer_check library)
  string(REGEX REPLACE "^qingwu_" "qingwu_layer_check_" check ${library})
  add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/layer_check_main.cc)
  get_target_property(below ${library} LINK_LIBRARIES)
  if(NOT below)
    set(below "")
  endif()
  target_link_libraries(${check} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>" ${below})
  target_link_options(${check} PRIVATE -Wl,--no-undefined)
endfunction()

# Every library that qingwu_layer() made: each layer, and each room of
# spreadsheet/.
if(NOT QINGWU_FUZZ)
  get_property(libraries GLOBAL PROPERTY QINGWU_LIBRARIES)
  foreach(library ${libraries})
    qingwu_layer_check(${library})
  endforeach()
endif()

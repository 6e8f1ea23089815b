# A layer's library must link with the layers below it alone. Each check
# links every object of one library (whole archive) into a program with
# nothing but its own dependencies and no undefined symbol allowed, so a
# call into a layer above it fails the build.
function(qingwu_layer_check layer)
  set(check qingwu_layer_check_${layer})
  add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/layer_check_main.cc)
  get_target_property(below qingwu_${layer} LINK_LIBRARIES)
  if(NOT below)
    set(below "")
  endif()
  target_link_libraries(${check} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,qingwu_${layer}>" ${below})
  target_link_options(${check} PRIVATE -Wl,--no-undefined)
endfunction()

if(NOT QINGWU_FUZZ)
  foreach(layer ${QINGWU_LAYERS})
    qingwu_layer_check(${layer})
  endforeach()
endif()

# nx_layer(TARGET LAYER): TARGET exports the headers of src/LAYER, and only those, as
# "LAYER/name.h". Each layer gets an include root of its own in the build tree holding one link
# to its folder, so a file can include another layer's header only when its target links that
# layer: a header of a layer above it is not found at all.
function(nx_layer target layer)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  if(NOT EXISTS ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Fails the configure step when a target links Qt: the core and the Qt-free system services
# are shared by nx-ipar, which must run where no Qt is installed.
function(nx_forbid_qt target)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  foreach(_lib IN LISTS _libs)
    if(_lib MATCHES "Qt")
      message(FATAL_ERROR "${target} links ${_lib}; it must stay free of Qt")
    endif()
  endforeach()
endfunction()

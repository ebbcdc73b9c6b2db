# A library that depends on nothing else of the project, so that UNZDLL.DLL
# and the program can both link it: its users see its one folder of the
# tree, and nothing of it is visible from outside UNZDLL.DLL.
function(moltravik_leaf_library target folder)
  get_filename_component(name ${folder} NAME)
  set(include ${CMAKE_BINARY_DIR}/layer-includes/${target})
  file(MAKE_DIRECTORY ${include})
  file(CREATE_LINK ${folder} ${include}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include})
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
  )
endfunction()

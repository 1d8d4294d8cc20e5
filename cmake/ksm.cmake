# Helpers shared by every folder's CMakeLists.

function(ksm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KSM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ksm_library(<name> <folder relative to the source root> [DEPS ...])
# Builds every .cpp of the folder (not its sub-folders) into a static library.
# The library sees only its own folder and, through DEPS, the folders below it:
# each library gets a private include root that holds a link to its folder
# alone, so an include of a higher layer fails to compile.
function(ksm_library name folder)
  cmake_parse_arguments(KL "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(ex ${KL_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${ex})
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${folder} has no sources yet.\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${KL_DEPS})
  ksm_warnings(${name})
endfunction()

# Links static libraries whole, so that registrations made by static
# initialisers (nothing else refers to them) are kept by the linker.
function(ksm_link_whole target)
  set(files)
  foreach(lib ${ARGN})
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  add_dependencies(${target} ${ARGN})
endfunction()

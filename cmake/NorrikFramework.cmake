# The framework's modules, from the bottom up. A module may use only modules below it.
set(NORRIK_FRAMEWORK_ORDER core io hist tree graf g3d)

# norrik_framework_module(NAME [DEPENDS module...] [LIBRARIES library...])
#
# Declares the module framework/NAME, called from framework/NAME/CMakeLists.txt:
#   framework/NAME/inc/*.h   its public headers (installed with all others in include/norrik)
#   framework/NAME/src/*.cxx its sources, and private headers beside them
# DEPENDS names the modules below it whose headers it includes (theirs come along);
# LIBRARIES the outside libraries its sources need. Its sources are compiled with its own
# headers and those of the modules it depends on only, and configuring stops when one of its
# files includes a header of any other module. The objects of all modules make one library,
# libNorrikFramework (norrik_framework_library).
#
#   norrik_framework_module(hist DEPENDS core io)
function(norrik_framework_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;LIBRARIES")
  list(FIND NORRIK_FRAMEWORK_ORDER ${name} level)
  if(level LESS 0)
    message(FATAL_ERROR "framework module ${name}: not one of ${NORRIK_FRAMEWORK_ORDER}")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(visible ${name})
  foreach(dep IN LISTS arg_DEPENDS)
    list(FIND NORRIK_FRAMEWORK_ORDER ${dep} dep_level)
    if(dep_level LESS 0 OR NOT dep_level LESS level)
      message(FATAL_ERROR "framework module ${name} may depend only on modules below it, not on ${dep}")
    endif()
    if(NOT TARGET NorrikFramework_${dep})
      message(FATAL_ERROR "framework module ${name} depends on ${dep}, which is not declared")
    endif()
    get_property(dep_visible GLOBAL PROPERTY NORRIK_FRAMEWORK_USES_${dep})
    list(APPEND visible ${dep_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY NORRIK_FRAMEWORK_USES_${name} ${visible})

  _norrik_framework_check_includes(${name} "${visible}")

  file(GLOB sources CONFIGURE_DEPENDS ${dir}/src/*.cxx)
  add_library(NorrikFramework_${name} OBJECT ${sources})
  set(include_dirs "")
  foreach(module IN LISTS visible)
    list(APPEND include_dirs ${CMAKE_SOURCE_DIR}/framework/${module}/inc)
  endforeach()
  target_include_directories(NorrikFramework_${name} PRIVATE ${include_dirs})
  target_link_libraries(NorrikFramework_${name} PRIVATE ${arg_LIBRARIES})
  if(NORRIK_FUZZ)
    target_compile_options(NorrikFramework_${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()

  set_property(GLOBAL APPEND PROPERTY NORRIK_FRAMEWORK_MODULES ${name})
  set_property(GLOBAL APPEND PROPERTY NORRIK_FRAMEWORK_INCLUDE_DIRS ${dir}/inc)
  set_property(GLOBAL APPEND PROPERTY NORRIK_FRAMEWORK_LIBRARIES ${arg_LIBRARIES})
endfunction()

# Every header a file of the module includes by name is its own or one of a module it uses;
# header names are unique across the framework, since all are installed in one folder.
function(_norrik_framework_check_includes name visible)
  set(root ${CMAKE_SOURCE_DIR}/framework)
  file(GLOB files ${root}/${name}/inc/*.h ${root}/${name}/src/*.h ${root}/${name}/src/*.cxx)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      file(GLOB owners RELATIVE ${root} ${root}/*/inc/${header})
      list(LENGTH owners count)
      if(count GREATER 1)
        message(FATAL_ERROR "framework header ${header} exists in more than one module: ${owners}")
      endif()
      if(count EQUAL 0)
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" owner "${owners}")
      if(NOT owner IN_LIST visible)
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown} includes ${header} of framework module ${owner}, "
                            "which module ${name} may not use (it uses: ${visible})")
      endif()
    endforeach()
  endforeach()
endfunction()

# libNorrikFramework: the objects of every declared module in one shared library, so that
# programs link -lNorrikFramework whichever modules exist.
function(norrik_framework_library)
  get_property(modules GLOBAL PROPERTY NORRIK_FRAMEWORK_MODULES)
  get_property(include_dirs GLOBAL PROPERTY NORRIK_FRAMEWORK_INCLUDE_DIRS)
  get_property(libraries GLOBAL PROPERTY NORRIK_FRAMEWORK_LIBRARIES)
  add_library(NorrikFramework SHARED)
  foreach(module IN LISTS modules)
    target_sources(NorrikFramework PRIVATE $<TARGET_OBJECTS:NorrikFramework_${module}>)
  endforeach()
  target_include_directories(NorrikFramework PUBLIC
    "$<BUILD_INTERFACE:${include_dirs}>"
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/norrik>)
  target_link_libraries(NorrikFramework PRIVATE ${libraries})
  set_target_properties(NorrikFramework PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

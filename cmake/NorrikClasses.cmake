# norrik_class_library(NAME
#                      CLASSES class[=file] ...
#                      DICTIONARY dictionary
#                      [HEADER_DIR dir] [SOURCE_DIR dir]
#                      [SOURCES source...]
#                      [LINK target...])
#
# A shared library of classes in the framework's conventions (ClassDef/ClassImp), with the
# interpreter dictionary generated from the same class list. CLASSES lists the classes in
# the order in which they register at load, each with its header HEADER_DIR/<file>.h and its
# source SOURCE_DIR/<file>.cxx, where file is the class name unless given as class=file.
# Configuring stops when a class misses either file. SOURCES are further sources of the
# library, compiled after the classes; the dictionary's source comes last. LINK names the
# libraries its headers use. HEADER_DIR and SOURCE_DIR default to inc and src beside the
# calling CMakeLists.txt.
#
#   norrik_class_library(NorrikReco DICTIONARY NorrikRecoCint
#                        HEADER_DIR reco/inc SOURCE_DIR reco/src
#                        CLASSES TKaNoise TKaCluster LINK Norrik)
#
# Sets <NAME>_HEADERS and <NAME>_SOURCES (absolute paths) in the caller's scope.
function(norrik_class_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DICTIONARY;HEADER_DIR;SOURCE_DIR" "CLASSES;SOURCES;LINK")
  foreach(required CLASSES DICTIONARY)
    if(NOT arg_${required})
      message(FATAL_ERROR "norrik_class_library(${name}): ${required} is missing")
    endif()
  endforeach()
  if(NOT arg_HEADER_DIR)
    set(arg_HEADER_DIR inc)
  endif()
  if(NOT arg_SOURCE_DIR)
    set(arg_SOURCE_DIR src)
  endif()
  get_filename_component(header_dir ${arg_HEADER_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(source_dir ${arg_SOURCE_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  set(classes "")
  set(headers "")
  set(sources "")
  foreach(entry IN LISTS arg_CLASSES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 class)
    list(GET parts -1 file)
    foreach(path ${header_dir}/${file}.h ${source_dir}/${file}.cxx)
      if(NOT EXISTS ${path})
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${path})
        message(FATAL_ERROR "${name}: class ${class} has no ${shown}")
      endif()
    endforeach()
    list(APPEND classes ${class})
    list(APPEND headers ${header_dir}/${file}.h)
    list(APPEND sources ${source_dir}/${file}.cxx)
  endforeach()
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()

  # The dictionary generator's class list, written from CLASSES.
  set(linkdef ${CMAKE_CURRENT_BINARY_DIR}/dict/${name}LinkDef.h)
  set(text "// The classes of the dictionary ${arg_DICTIONARY}, in the order they register at load.\n")
  string(APPEND text "// Written by CMake from the class list of ${name}.\n#ifdef __CINT__\n\n")
  string(APPEND text "#pragma link off all globals;\n#pragma link off all classes;\n#pragma link off all functions;\n\n")
  foreach(class IN LISTS classes)
    string(APPEND text "#pragma link C++ class ${class};\n")
  endforeach()
  string(APPEND text "\n#endif\n")
  file(CONFIGURE OUTPUT ${linkdef} CONTENT "${text}")

  _norrik_dictionary(${arg_DICTIONARY} ${linkdef} "${headers}" ${source_dir} dictionary_source)

  add_library(${name} SHARED ${sources} ${dictionary_source})
  add_library(Norrik::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${header_dir}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/norrik>)
  target_link_libraries(${name} PUBLIC ${arg_LINK})
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  if(NORRIK_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()

  set(${name}_HEADERS ${headers} PARENT_SCOPE)
  set(${name}_SOURCES ${sources} PARENT_SCOPE)
endfunction()

# The interpreter dictionary `name` of the classes in `linkdef`, generated at build time
# from their headers; its source file in `out`.
function(_norrik_dictionary name linkdef headers source_dir out)
  if(NOT NORRIK_DICTGEN_PYTHON)
    find_program(NORRIK_DICTGEN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
    if(NOT NORRIK_DICTGEN_PYTHON)
      message(FATAL_ERROR "The dictionary generator needs Debian's /usr/bin/python3 (package python3)")
    endif()
    execute_process(COMMAND ${NORRIK_DICTGEN_PYTHON} -c "import clang.cindex; clang.cindex.Index.create()"
                    RESULT_VARIABLE clang_bindings_missing OUTPUT_QUIET ERROR_QUIET)
    if(clang_bindings_missing)
      message(FATAL_ERROR "The dictionary generator needs libclang's Python bindings (package python3-clang-19)")
    endif()
  endif()
  set(dictgen ${CMAKE_SOURCE_DIR}/tools/dictgen/norrik-dictgen.py)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/dict/${name}.cxx)
  get_property(framework_include_dirs GLOBAL PROPERTY NORRIK_FRAMEWORK_INCLUDE_DIRS)
  list(TRANSFORM framework_include_dirs APPEND /*.h OUTPUT_VARIABLE framework_header_patterns)
  file(GLOB framework_headers CONFIGURE_DEPENDS ${framework_header_patterns})
  # The class headers' own folders first, then those of the libraries below.
  set(include_dirs "")
  foreach(header IN LISTS headers)
    get_filename_component(dir ${header} DIRECTORY)
    list(APPEND include_dirs ${dir})
  endforeach()
  list(APPEND include_dirs ${CMAKE_SOURCE_DIR}/inc ${framework_include_dirs})
  list(REMOVE_DUPLICATES include_dirs)
  list(TRANSFORM include_dirs PREPEND -I OUTPUT_VARIABLE include_options)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${NORRIK_DICTGEN_PYTHON} ${dictgen}
            --name ${name} --linkdef ${linkdef} --output ${source}
            ${include_options} --source-dir ${source_dir} ${headers}
    DEPENDS ${dictgen} ${linkdef} ${headers} ${framework_headers}
    COMMENT "Generating the dictionary ${name}"
    VERBATIM)
  set(${out} ${source} PARENT_SCOPE)
endfunction()

# Installs the npm package jsroot into DEST (a folder of the build tree) when it is not there.
#   cmake -DDEST=<folder> -DVERSION=<version> -P InstallJsroot.cmake
set(package ${DEST}/node_modules/jsroot/package.json)
if(EXISTS ${package})
  file(READ ${package} manifest)
  string(JSON installed GET "${manifest}" version)
  if(installed STREQUAL VERSION)
    return()
  endif()
endif()
find_program(NPM npm REQUIRED)
file(MAKE_DIRECTORY ${DEST})
execute_process(
  COMMAND ${NPM} install --ignore-scripts --no-audit --no-fund --no-save --prefix ${DEST} jsroot@${VERSION}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm install jsroot@${VERSION} failed")
endif()

# The libraries behind the workbooks (zlib, expat, libzip, libxlsxwriter), built for MinGW-w64
# when the Windows build is configured: Debian's own source packages, with Debian's patches,
# fetched by debian-source.sh into the build folder, compiled as static libraries with the
# project's toolchain and installed under it, where the find_package calls then look. Built once
# per build folder; delete windows-libraries/ in it to build them anew.
set(windows_libraries ${CMAKE_BINARY_DIR}/windows-libraries)
set(windows_prefix ${windows_libraries}/prefix)
list(APPEND CMAKE_FIND_ROOT_PATH ${windows_prefix})
list(APPEND CMAKE_PREFIX_PATH ${windows_prefix})

if(NOT EXISTS ${windows_libraries}/built)
  message(STATUS "Building the workbook libraries for Windows from Debian's source packages")
  file(REMOVE_RECURSE ${windows_libraries})
  file(MAKE_DIRECTORY ${windows_libraries})
  execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian-source.sh ${windows_libraries}
                          zlib expat libzip libxlsxwriter
                  OUTPUT_FILE ${windows_libraries}/sources.log COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB zlib_source LIST_DIRECTORIES true ${windows_libraries}/zlib-*)
  file(GLOB expat_source LIST_DIRECTORIES true ${windows_libraries}/expat-*)
  file(GLOB libzip_source LIST_DIRECTORIES true ${windows_libraries}/libzip-*)
  file(GLOB xlsxwriter_source LIST_DIRECTORIES true ${windows_libraries}/libxlsxwriter-*)
  include(ProcessorCount)
  ProcessorCount(jobs)

  # Each step's output goes to a log beside the sources, which an error points to: the libraries'
  # own warnings are not the project's.
  function(windows_library_step log)
    execute_process(COMMAND ${ARGN} OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "Building a workbook library for Windows failed; see ${log}")
    endif()
  endfunction()
  # Configures the CMake project in source for Windows, as static libraries.
  function(configure_windows_library source)
    windows_library_step(
      ${source}-configure.log ${CMAKE_COMMAND} -S ${source} -B ${source}/build-windows
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
              -DCMAKE_INSTALL_PREFIX=${windows_prefix} -DBUILD_SHARED_LIBS=OFF
              -DZLIB_INCLUDE_DIR=${windows_prefix}/include
              -DZLIB_LIBRARY=${windows_prefix}/lib/libz.a ${ARGN})
  endfunction()
  # Builds a configured project's target (by default, installs it).
  function(build_windows_library source)
    set(target install)
    if(ARGC GREATER 1)
      set(target ${ARGV1})
    endif()
    windows_library_step(${source}-build.log ${CMAKE_COMMAND} --build ${source}/build-windows
                         -j ${jobs} --target ${target})
  endfunction()
  # zlib's static library alone, as libz.a, the name everyone looks for.
  configure_windows_library(${zlib_source})
  build_windows_library(${zlib_source} zlibstatic)
  file(INSTALL ${zlib_source}/zlib.h ${zlib_source}/build-windows/zconf.h
       DESTINATION ${windows_prefix}/include)
  file(INSTALL ${zlib_source}/build-windows/libzlibstatic.a DESTINATION ${windows_prefix}/lib
       RENAME libz.a)
  set(expat ${expat_source}/expat)
  configure_windows_library(${expat} -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF
                            -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF
                            -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF)
  # Debian's patches test XML_DTD as its autotools build defines it, as 1; expat's CMake build
  # defines it empty.
  file(READ ${expat}/build-windows/expat_config.h expat_config)
  string(REPLACE "#define XML_DTD\n" "#define XML_DTD 1\n" expat_config "${expat_config}")
  file(WRITE ${expat}/build-windows/expat_config.h "${expat_config}")
  build_windows_library(${expat})
  # Neither encryption nor compression beyond deflate: a workbook needs only deflate.
  configure_windows_library(
    ${libzip_source} -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF)
  build_windows_library(${libzip_source})
  # Its own copy of minizip, which its source package carries; Debian's build takes the system's.
  configure_windows_library(${xlsxwriter_source} -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF
                            -DBUILD_EXAMPLES=OFF)
  build_windows_library(${xlsxwriter_source})
  file(TOUCH ${windows_libraries}/built)
endif()

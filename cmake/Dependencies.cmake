# The image libraries, built static by scripts/build-deps.sh. Imported as plain
# targets so that the link order (png before zlib) is stated once, here.
function(kw_import_static name header lib)
    find_library(${name}_LIBRARY NAMES ${lib} PATHS "${PIXMO_DEPS_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_path(${name}_INCLUDE_DIR ${header} PATHS "${PIXMO_DEPS_PREFIX}/include"
              PATH_SUFFIXES openjpeg-2.5 openjpeg-2.4 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    add_library(kwdep::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(kwdep::${name} PROPERTIES IMPORTED_LOCATION "${${name}_LIBRARY}"
                          INTERFACE_INCLUDE_DIRECTORIES "${${name}_INCLUDE_DIR}")
endfunction()

find_library(ZLIB_STATIC libz.a REQUIRED)
add_library(kwdep::zlib STATIC IMPORTED GLOBAL)
set_target_properties(kwdep::zlib PROPERTIES IMPORTED_LOCATION "${ZLIB_STATIC}")

kw_import_static(png png.h libpng16.a)
set_property(TARGET kwdep::png PROPERTY INTERFACE_LINK_LIBRARIES kwdep::zlib)
kw_import_static(jpeg jpeglib.h libjpeg.a)
kw_import_static(tiff tiffio.h libtiff.a)
kw_import_static(openjp2 openjpeg.h libopenjp2.a)
set_property(TARGET kwdep::openjp2 PROPERTY INTERFACE_COMPILE_DEFINITIONS OPJ_STATIC)

set(GTest_DIR "${PIXMO_DEPS_PREFIX}/lib/cmake/GTest" CACHE PATH "" FORCE)

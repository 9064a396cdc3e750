# The browser build (emscripten). Its libraries come from scripts/setup-web.sh,
# which builds them into a cache folder outside the checkout.

set(VARNEL_WEB_PREFIX "" CACHE PATH "Where scripts/setup-web.sh installed the browser build's libraries")
if(NOT VARNEL_WEB_PREFIX)
  if(NOT "$ENV{VARNEL_WEB_CACHE}" STREQUAL "")
    set(_cache "$ENV{VARNEL_WEB_CACHE}")
  elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_cache "$ENV{XDG_CACHE_HOME}/varnel-web")
  else()
    set(_cache "$ENV{HOME}/.cache/varnel-web")
  endif()
  set(VARNEL_WEB_PREFIX "${_cache}/prefix" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${VARNEL_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${VARNEL_WEB_PREFIX}: run scripts/setup-web.sh first")
endif()
# Ahead of emscripten's own folder, whose SDL2 package would download SDL.
list(PREPEND CMAKE_FIND_ROOT_PATH "${VARNEL_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${VARNEL_WEB_PREFIX}")

# Tests and benchmarks run on the desktop build; the page is tested in a browser.
set(VARNEL_TESTS OFF CACHE BOOL "" FORCE)
set(VARNEL_BENCH OFF CACHE BOOL "" FORCE)

# The game throws and catches (parsing, the command line).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its clang takes the coroutine names from the TS header (engine/coroutine.h)
# and says so at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Static builds of the libraries name their targets "-static".
function(varnel_web_static_targets)
  foreach(name SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer SDL2_image::SDL2_image pugixml::pugixml)
    if(NOT TARGET ${name} AND TARGET ${name}-static)
      add_library(${name} ALIAS ${name}-static)
    endif()
  endforeach()
endfunction()

# The page: the program's script, wasm and data package, with the page
# itself, its manifest, offline cache and icons beside them in site/.
function(varnel_web_page target)
  set(site "${CMAKE_BINARY_DIR}/site")
  set(web "${CMAKE_SOURCE_DIR}/web")
  file(GLOB page_files CONFIGURE_DEPENDS "${web}/*.html" "${web}/*.webmanifest" "${web}/sw.js" "${web}/icons/*")
  foreach(f ${page_files})
    file(RELATIVE_PATH rel "${web}" "${f}")
    configure_file("${f}" "${site}/${rel}" COPYONLY)
  endforeach()
  # A first visit downloads the data package whole, so it carries less: the
  # fonts cut to the characters the game can show (scripts/font_chars.py: its
  # sources, assets and translations, and a safety set of letters), the
  # sound effects as Ogg Vorbis instead of WAV.
  set(fonts /usr/share/fonts/truetype/dejavu)
  set(cut "${CMAKE_BINARY_DIR}/web-assets")
  file(GLOB_RECURSE shown CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h"
    "${CMAKE_SOURCE_DIR}/assets/*.xml" "${CMAKE_SOURCE_DIR}/po/*.po")
  set(cut_fonts "${cut}/fonts/DejaVuSans.ttf" "${cut}/fonts/DejaVuSans-Bold.ttf")
  add_custom_command(OUTPUT ${cut_fonts}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${cut}/fonts"
    COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/font_chars.py" "${cut}/font-chars.txt" "${CMAKE_SOURCE_DIR}"
    COMMAND pyftsubset "${fonts}/DejaVuSans.ttf" "--unicodes-file=${cut}/font-chars.txt" "--layout-features=*"
      --notdef-outline "--output-file=${cut}/fonts/DejaVuSans.ttf"
    COMMAND pyftsubset "${fonts}/DejaVuSans-Bold.ttf" "--unicodes-file=${cut}/font-chars.txt" "--layout-features=*"
      --notdef-outline "--output-file=${cut}/fonts/DejaVuSans-Bold.ttf"
    DEPENDS ${shown} "${CMAKE_SOURCE_DIR}/scripts/font_chars.py"
    COMMENT "Cutting the fonts to the characters the game shows" VERBATIM)
  file(GLOB wavs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sounds/*.wav")
  set(oggs "")
  foreach(wav ${wavs})
    get_filename_component(name "${wav}" NAME_WE)
    add_custom_command(OUTPUT "${cut}/sounds/${name}.ogg"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${cut}/sounds"
      COMMAND sox "${wav}" -C 5 "${cut}/sounds/${name}.ogg"
      DEPENDS "${wav}" VERBATIM)
    list(APPEND oggs "${cut}/sounds/${name}.ogg")
  endforeach()
  add_custom_target(${target}_web_assets DEPENDS ${cut_fonts} ${oggs})
  add_dependencies(${target} ${target}_web_assets)
  # The catalogues go into the data package too (at /locale), so a changed
  # translation links the page again.
  set(catalogues "")
  foreach(lang IN LISTS VARNEL_LINGUAS)
    list(APPEND catalogues "${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/varnel.mo")
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}"
    LINK_DEPENDS "${web}/shell.js;${cut_fonts};${oggs};${catalogues}")
  # Precompressed copies beside the program's files at every link, so a
  # server that sends them never sends an old one (scripts/build-web.sh
  # compresses the rest of the site, and these again, harder).
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND gzip -9 -n -k -f "${site}/varnel.js" "${site}/varnel.wasm" "${site}/varnel.data"
    VERBATIM)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    -lidbfs.js
    "SHELL:--pre-js ${web}/shell.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${cut}/fonts/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${cut}/fonts/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf"
    "SHELL:--preload-file ${cut}/sounds@/assets/sounds"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/locale@/locale"
    "SHELL:--exclude-file *.md"
    "SHELL:--exclude-file *.wav"
    # SDL's audio calls JS helpers that nothing else pulls in; their names
    # start with '$', which the makefiles' link line cannot carry.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-functions.json"
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
endfunction()

# SDL2_image reads PNG and JPEG with its built-in stb code, yet its package
# file still asks for libpng and libjpeg: empty stand-ins answer it.
foreach(name JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED)
  endif()
endforeach()

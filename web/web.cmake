# The page: gridbrawl.js and gridbrawl.wasm (the game), gridbrawl.data (the level, its pictures
# and the font) and index.html, together in build/web/site, a folder any static file server serves.

# The game catches exceptions (level data, the store). What the web toolchain's libc++ 13 lacks
# of g++ 12's library (<coroutine>, float from_chars and to_chars) comes from platform/compat/std,
# searched before it; its coroutines are the experimental ones, which clang 14 warns about. And
# clang takes a coroutine's endless loop for endless recursion.
target_compile_options(gb_warnings INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine
                       -Wno-infinite-recursion)
target_include_directories(gb_warnings SYSTEM BEFORE INTERFACE ${CMAKE_SOURCE_DIR}/platform/compat/std)
target_link_options(gb_warnings INTERFACE -fexceptions)

set(GB_SITE_DIR "${CMAKE_BINARY_DIR}/site")
file(GLOB_RECURSE GB_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
add_executable(gridbrawl_web app/web_main.cpp web/stb_implementation.cpp web/no_child_processes.cpp)
target_link_libraries(gridbrawl_web PRIVATE gb_app gb_game gb_platform gb_window)
target_include_directories(gridbrawl_web PRIVATE "${GRIDBRAWL_WEB_PREFIX}/include")
set_target_properties(gridbrawl_web PROPERTIES OUTPUT_NAME gridbrawl SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${GB_SITE_DIR}" LINK_DEPENDS "${GB_WEB_CONTENT};${GRIDBRAWL_FONT_FILE}")
target_link_options(gridbrawl_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=ccall,FS -lidbfs.js
  # Packed at fixed places of the page's file system; web_main names them.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${GRIDBRAWL_FONT_FILE}@${GRIDBRAWL_FONT_FILE}")
add_custom_command(TARGET gridbrawl_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html ${GB_SITE_DIR}/index.html)

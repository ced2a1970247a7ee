# The browser build's libraries under the names the desktop build gives them: Bullet, SQLite and
# SDL2 compiled for the web by tools/web from Debian's source packages into its cache (the prefix
# below), and the header-only nlohmann-json, glm and stb linked there from Debian's packages.
set(GRIDBRAWL_WEB_PREFIX "$ENV{HOME}/.cache/gridbrawl-web/prefix" CACHE PATH
    "Where tools/web put the web builds of Bullet, SQLite and SDL2")
set(GRIDBRAWL_WINDOW ON)
foreach(library libBulletDynamics.a libsqlite3.a libSDL2.a)
  if(NOT EXISTS "${GRIDBRAWL_WEB_PREFIX}/lib/${library}")
    message(FATAL_ERROR "${GRIDBRAWL_WEB_PREFIX}/lib/${library} is missing: tools/web builds it (or -DGRIDBRAWL_WEB_PREFIX=...)")
  endif()
endforeach()

set(web_include "${GRIDBRAWL_WEB_PREFIX}/include")
set(web_lib "${GRIDBRAWL_WEB_PREFIX}/lib")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}/bullet"
  INTERFACE_LINK_LIBRARIES "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}"
  INTERFACE_LINK_LIBRARIES "${web_lib}/libsqlite3.a")
# nlohmann/ and glm/ are folders under the prefix's include directory.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
# SDL2 with its emscripten video driver, GLES 3 as WebGL 2 (emscripten's own headers), stb.
add_library(PkgConfig::WINDOW_DEPS INTERFACE IMPORTED)
set_target_properties(PkgConfig::WINDOW_DEPS PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}/SDL2;${web_include}/stb"
  INTERFACE_LINK_LIBRARIES "${web_lib}/libSDL2.a")
foreach(target PkgConfig::BULLET SQLite::SQLite3 nlohmann_json::nlohmann_json glm::glm PkgConfig::WINDOW_DEPS)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set_property(TARGET ${target} PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
endforeach()

# Dépendances de la construction Windows : rien de Linux n'est lié, tout vient de MinGW ou des sources Debian.

# API de Windows 10 en UTF-16 ; windows.h sans l'ancien winsock.h ni les macros min/max.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# nlohmann/json est un en-tête seul : un dossier qui ne contient que lui (jamais /usr/include entier,
# dont les en-têtes de la glibc masqueraient ceux de MinGW).
set(KALOMA_ENTETES_JSON ${CMAKE_BINARY_DIR}/entetes-json)
file(MAKE_DIRECTORY ${KALOMA_ENTETES_JSON})
file(CREATE_LINK /usr/include/nlohmann ${KALOMA_ENTETES_JSON}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${KALOMA_ENTETES_JSON})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# zlib de MinGW (libz-mingw-w64-dev) pour la table embarquée.
find_library(KALOMA_ZLIB NAMES libz.a z REQUIRED)
find_path(KALOMA_ZLIB_ENTETES zlib.h REQUIRED)
add_library(kaloma_zlib INTERFACE)
target_link_libraries(kaloma_zlib INTERFACE ${KALOMA_ZLIB})
target_include_directories(kaloma_zlib INTERFACE ${KALOMA_ZLIB_ENTETES})

# GoogleTest construit depuis les sources Debian avec la même chaîne (cibles GTest::gtest, GTest::gtest_main).
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

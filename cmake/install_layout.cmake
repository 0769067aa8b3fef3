# Where an install puts the game (GNUInstallDirs under CMAKE_INSTALL_PREFIX, honouring DESTDIR), and the
# one relative step by which the binary finds its game files from the folder it runs in. The build tree
# keeps the same step, so the build tree, an installed game moved to another prefix and the package all
# find their files without a path compiled in.
include(GNUInstallDirs)

# Debian's policy for games: the binary in <prefix>/games (on every user's default PATH there) and the
# static data in <prefix>/share/games/<package>. Systems that keep games in bin set DB_INSTALL_GAMESDIR=bin.
set(DB_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the game binary, relative to the install prefix")
set(DB_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/doodlebloom"
    CACHE STRING "Folder of the game's pictures, sprites and sounds, relative to the install prefix")
foreach(v DB_INSTALL_GAMESDIR DB_INSTALL_GAMEDATADIR)
  if(IS_ABSOLUTE "${${v}}")
    message(FATAL_ERROR "${v} (${${v}}) must be relative to the install prefix, so that the installed game "
                        "can find its files wherever it is moved")
  endif()
endforeach()

# "../share/games/doodlebloom" with the defaults.
file(RELATIVE_PATH DB_GAME_FILES_FROM_BINARY "/prefix/${DB_INSTALL_GAMESDIR}" "/prefix/${DB_INSTALL_GAMEDATADIR}")

# The build tree's game files: the same step from <build>/bin, holding a link to the source content (so
# edits to pictures show at the next run) and the sounds synthesised at build time.
cmake_path(ABSOLUTE_PATH DB_GAME_FILES_FROM_BINARY BASE_DIRECTORY "${PROJECT_BINARY_DIR}/bin" NORMALIZE
           OUTPUT_VARIABLE DB_BUILD_GAME_FILES)
cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${DB_BUILD_GAME_FILES}" NORMALIZE db_inside_build)
if(NOT db_inside_build)
  message(FATAL_ERROR "DB_INSTALL_GAMESDIR and DB_INSTALL_GAMEDATADIR put the game files at "
                      "${DB_GAME_FILES_FROM_BINARY} from the binary, which leaves the build tree")
endif()
file(MAKE_DIRECTORY "${DB_BUILD_GAME_FILES}")
file(CREATE_LINK "${PROJECT_SOURCE_DIR}/content" "${DB_BUILD_GAME_FILES}/content" SYMBOLIC)
set(DB_SOUND_DIR "${DB_BUILD_GAME_FILES}/sounds")

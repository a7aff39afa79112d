# Puts the pristine database into the program folder, but only when the
# program folder has none yet: a rebuild never overwrites a database that
# may hold a user's data.
#   cmake -DSOURCE=<pristine.gdb> -DTARGET=<bin/DbData/hAcunt.gdb> -P PlaceDatabase.cmake
if(NOT EXISTS "${TARGET}")
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
  # Household data: readable and writable by the owner only.
  file(CHMOD "${TARGET}" PERMISSIONS OWNER_READ OWNER_WRITE)
  message(STATUS "Delivered database placed at ${TARGET}")
endif()

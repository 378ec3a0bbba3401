# Copies the installation data into the program folder without touching what the
# program wrote there itself (the database, the settings file, layouts in use).
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f ${files})
  get_filename_component(dir ${DST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${DST}/${f} OR ${SRC}/${f} IS_NEWER_THAN ${DST}/${f})
    file(COPY_FILE ${SRC}/${f} ${DST}/${f})
  endif()
endforeach()
foreach(d set_ini excel database report photo bookpic skin backup)
  file(MAKE_DIRECTORY ${DST}/${d})
endforeach()

# The config files of the program folders (config.ini, the factory copy, version files, the day's log),
# as the build left them: MODE=save records them in STATE before the tests, MODE=check fails after the
# tests when one was written, changed or deleted. Tests keep such files in folders of their own.
#   cmake -DMODE=save|check -DSTATE=<file> -DFOLDERS=<folder>|<folder>... -P program-folders.cmake
string(REPLACE "|" ";" folders "${FOLDERS}")
set(listing "")
foreach(folder IN LISTS folders)
  file(GLOB files LIST_DIRECTORIES false "${folder}/*.ini" "${folder}/*.txt" "${folder}/*.log"
       "${folder}/log/*")
  list(SORT files)
  foreach(file IN LISTS files)
    file(SHA256 "${file}" hash)
    list(APPEND listing "${file} ${hash}")
  endforeach()
endforeach()

if(MODE STREQUAL "save")
  file(WRITE "${STATE}" "${listing}")
  return()
endif()
file(READ "${STATE}" before)
if(NOT before STREQUAL listing)
  set(gone ${before})
  list(REMOVE_ITEM gone ${listing})
  set(new ${listing})
  list(REMOVE_ITEM new ${before})
  list(JOIN gone "\n  " gone)
  list(JOIN new "\n  " new)
  message(FATAL_ERROR "A test changed the program folders' config files.\nBefore:\n  ${gone}\nAfter:\n  ${new}")
endif()

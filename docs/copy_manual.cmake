# Copies the manual beside the program: its pictures move from
# "screenshots/" to "User Manual/" (written "User%20Manual/" in the links), and
# only those it shows are copied.
#   cmake -DSOURCE=... -DOUTPUT=... -DSCREENSHOTS=... -P copy_manual.cmake
file(READ "${SOURCE}" html)
string(REPLACE "src=\"screenshots/" "src=\"User%20Manual/" html "${html}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(pictures "${folder}/User Manual")
file(REMOVE_RECURSE "${pictures}")
file(MAKE_DIRECTORY "${pictures}")
string(REGEX MATCHALL "src=\"User%20Manual/[^\"]+\"" references "${html}")
foreach(reference IN LISTS references)
  string(REGEX REPLACE "^src=\"User%20Manual/([^\"]+)\"$" "\\1" name "${reference}")
  # scripts/screenshots.sh makes the pictures (with the program built first).
  if(EXISTS "${SCREENSHOTS}/${name}")
    file(COPY "${SCREENSHOTS}/${name}" DESTINATION "${pictures}")
  else()
    message(WARNING "The manual shows ${name}, which is not in ${SCREENSHOTS}: run scripts/screenshots.sh")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${html}")

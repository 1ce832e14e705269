# Writes a generated file only when its text changes, so that nothing that depends on
# it is rebuilt for nothing.
function(sorvane_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

# Writes a .qrc listing every file under a folder, so that adding a picture, a QML
# document or a catalogue needs no edit of a resource list. Paths in the resource
# system are the paths under the folder, with the given prefix.
function(sorvane_resource_qrc folder out prefix)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)(\\.|CMakeLists\\.txt$|README)")
  list(SORT files)
  set(body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/${prefix}\">\n")
  foreach(f ${files})
    string(APPEND body "  <file alias=\"${f}\">${folder}/${f}</file>\n")
  endforeach()
  string(APPEND body "</qresource>\n</RCC>\n")
  sorvane_write_if_changed(${out} "${body}")
endfunction()

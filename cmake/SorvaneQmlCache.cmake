# The QML documents and scripts compiled ahead of time. Each .qml and .js under the folder
# becomes a compiled unit in C++, so that no start of the program parses or compiles QML
# (a first start spent over half a second on it). The documents stay in the resources
# as they are: the engine takes a unit compiled here in place of the text of the same
# resource path, and whatever walks or reads the resources still finds the files.
#
# sorvane_qml_ahead_of_time(<object library> <folder> <qrc>) makes an object library holding
# the resource (from <qrc>, which lists the folder), the compiled units and the table that
# hands them to the engine. Link it into every program that loads the documents.
function(sorvane_qml_ahead_of_time library folder qrc)
  find_package(Qt5 COMPONENTS Qml REQUIRED)
  get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
  get_filename_component(qt_bin ${qmake} DIRECTORY)
  find_program(SORVANE_QMLCACHEGEN qmlcachegen HINTS ${qt_bin} ${_qt5Core_install_prefix}/lib/qt5/bin
               NO_DEFAULT_PATH)
  if(NOT SORVANE_QMLCACHEGEN)
    message(FATAL_ERROR "qmlcachegen not found (package qtdeclarative5-dev-tools)")
  endif()

  file(GLOB_RECURSE documents CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.qml ${folder}/*.js)
  list(SORT documents)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/qmlcache)
  set(units)
  foreach(doc ${documents})
    string(MAKE_C_IDENTIFIER ${doc} stem)
    set(unit ${out_dir}/${stem}.cpp)
    add_custom_command(OUTPUT ${unit}
                       COMMAND ${SORVANE_QMLCACHEGEN} --resource=${qrc} ${folder}/${doc} -o ${unit}
                       DEPENDS ${folder}/${doc} ${qrc}
                       COMMENT "Compiling ${doc} ahead of time" VERBATIM)
    list(APPEND units ${unit})
  endforeach()

  # The table of units registers itself together with the resource: the tool names the
  # resource's start-up function after the list it reads and calls the one of the copy
  # that is compiled in, so the resource is a copy of the list under another name.
  get_filename_component(qrc_name ${qrc} NAME_WE)
  set(compiled_qrc ${out_dir}/${qrc_name}_files.qrc)
  configure_file(${qrc} ${compiled_qrc} COPYONLY)
  # the tool writes the table only when the output's name ends so
  set(table ${out_dir}/qmlcache_loader.cpp)
  add_custom_command(OUTPUT ${table}
                     COMMAND ${SORVANE_QMLCACHEGEN} --resource-file-mapping=${qrc}=${compiled_qrc}
                             ${qrc} -o ${table}
                     DEPENDS ${qrc} VERBATIM)

  add_library(${library} OBJECT ${units} ${table} ${compiled_qrc})
  set_target_properties(${library} PROPERTIES AUTOMOC OFF AUTORCC ON POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${library} PUBLIC Qt5::Core Qt5::Qml)
endfunction()

# The translations: i18n/catalogue/*.json → tools/gen_translations.py → one .ts per
# language in the build tree → lrelease → .qm → resources ":/<language>.qm".
# The catalogue is the only source; nothing generated is kept in the repository.
# Sets SORVANE_TRANSLATION_SOURCES (the compiled resource) for the core library, whose
# sorvaneInitResources() registers it as Q_INIT_RESOURCE(translations).
set(SORVANE_LANGUAGES Arabic German en_US French Japanese Korean Portuguese Russian
    Spanish Tibetan Uyghur Vietnamese zh_hans zh_hant)

# The generator needs only the standard library; the system interpreter is preferred.
find_program(SORVANE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SORVANE_PYTHON3)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(SORVANE_PYTHON3 ${Python3_EXECUTABLE})
endif()
file(GLOB sorvane_catalogue CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/i18n/catalogue/*.json)

set(i18n_dir ${CMAKE_BINARY_DIR}/i18n)
set(i18n_ts)
set(i18n_qm)
foreach(lang ${SORVANE_LANGUAGES})
  list(APPEND i18n_ts ${i18n_dir}/${lang}.ts)
  list(APPEND i18n_qm ${i18n_dir}/${lang}.qm)
endforeach()

add_custom_command(OUTPUT ${i18n_ts}
  COMMAND ${SORVANE_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/gen_translations.py
          --catalogue ${CMAKE_SOURCE_DIR}/i18n/catalogue --out ${i18n_dir}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_translations.py ${sorvane_catalogue}
  COMMENT "Writing the translation sources from the catalogue"
  VERBATIM)

foreach(lang ${SORVANE_LANGUAGES})
  add_custom_command(OUTPUT ${i18n_dir}/${lang}.qm
    COMMAND Qt5::lrelease -silent ${i18n_dir}/${lang}.ts -qm ${i18n_dir}/${lang}.qm
    DEPENDS ${i18n_dir}/${lang}.ts
    VERBATIM)
endforeach()

set(i18n_qrc_body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
foreach(lang ${SORVANE_LANGUAGES})
  string(APPEND i18n_qrc_body "  <file alias=\"${lang}.qm\">${i18n_dir}/${lang}.qm</file>\n")
endforeach()
string(APPEND i18n_qrc_body "</qresource>\n</RCC>\n")
set(i18n_qrc ${i18n_dir}/translations.qrc)
sorvane_write_if_changed(${i18n_qrc} "${i18n_qrc_body}")

# rcc is run by hand: AUTORCC would read the list before the .qm files exist.
set(i18n_cpp ${i18n_dir}/qrc_translations.cpp)
add_custom_command(OUTPUT ${i18n_cpp}
  COMMAND Qt5::rcc --name translations --output ${i18n_cpp} ${i18n_qrc}
  DEPENDS ${i18n_qrc} ${i18n_qm}
  VERBATIM)
set_source_files_properties(${i18n_cpp} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
set(SORVANE_TRANSLATION_SOURCES ${i18n_cpp})

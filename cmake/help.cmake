# The user manual: data/help/gx2025Help.md (or .html) turned into gx2025Help.pdf beside the
# executables, where the help window looks for it. Part of every normal build.
add_executable(make_help tools/make_help.cpp)
target_link_libraries(make_help PRIVATE Qt6::Gui)
set_target_properties(make_help PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

if(EXISTS ${CMAKE_SOURCE_DIR}/data/help/gx2025Help.html)
  set(GROSSUP_HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/help/gx2025Help.html)
else()
  set(GROSSUP_HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/help/gx2025Help.md)
endif()
set(GROSSUP_HELP_PDF ${GROSSUP_RUNTIME_DIR}/gx2025Help.pdf)

add_custom_command(
  OUTPUT ${GROSSUP_HELP_PDF}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:make_help> ${GROSSUP_HELP_SOURCE} ${GROSSUP_HELP_PDF}
  DEPENDS make_help ${GROSSUP_HELP_SOURCE}
  COMMENT "Building the help document gx2025Help.pdf"
  VERBATIM)
add_custom_target(help_pdf ALL DEPENDS ${GROSSUP_HELP_PDF})

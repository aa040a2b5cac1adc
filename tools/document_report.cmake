# orvane-inspect: prints what a document or a published program holds and what of it is broken.
add_executable(orvane-inspect
  ${CMAKE_CURRENT_LIST_DIR}/document_report_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVindelDocumentReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVindelActionListScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VindelBehaviourRecordText.cpp)
target_link_libraries(orvane-inspect PRIVATE orvane)
target_compile_options(orvane-inspect PRIVATE -Wall -Wextra -Wno-unused-parameter)
# The tests run it as a process.
if(TARGET orvane-tests)
  add_dependencies(orvane-tests orvane-inspect)
endif()

# The window tests need a QApplication (widgets, fonts), so they bring their own main instead
# of the shared one, which makes a QCoreApplication.
get_target_property(ui_test_sources ${target} SOURCES)
list(REMOVE_ITEM ui_test_sources ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
set_target_properties(${target} PROPERTIES SOURCES "${ui_test_sources}")

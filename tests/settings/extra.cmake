# The layout pane's commands read databases in the legacy launcher format: the model tests'
# fixture builds them.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/model/LegacyDatabaseFixture.cpp)

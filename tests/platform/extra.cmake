# Resources for the resource chain tests: the test program's own tables, two libraries that the
# tests load and unload to check the chain's order, and the compiler itself, which the tests run on
# faulty scripts.
set(core_resources ${CMAKE_CURRENT_SOURCE_DIR}/core/resources)
vamber_add_resources(platform_core_tests MODULE CoreTest
  SCRIPTS ${core_resources}/CoreTest.en.rc ${core_resources}/CoreTest.pl.rc ${core_resources}/CoreTest.hu.rc)
add_library(CoreTestLibA MODULE)
vamber_add_resources(CoreTestLibA MODULE CoreTestLibA
  SCRIPTS ${core_resources}/CoreTestLibA.en.rc ${core_resources}/CoreTestLibA.pl.rc)
add_library(CoreTestLibB MODULE)
vamber_add_resources(CoreTestLibB MODULE CoreTestLibB SCRIPTS ${core_resources}/CoreTestLibB.en.rc)
add_dependencies(platform_core_tests CoreTestLibA CoreTestLibB vamber_rc)
target_compile_definitions(platform_core_tests PRIVATE
  VAMBER_RC="$<TARGET_FILE:vamber_rc>"
  CORE_RESOURCES_DIR="${core_resources}"
  CORE_TEST_LIB_A="$<TARGET_FILE:CoreTestLibA>"
  CORE_TEST_LIB_B="$<TARGET_FILE:CoreTestLibB>")

# Peer programs of the session-bus tests: real processes that own windows on the bus.
add_executable(ipc_bus_peer ${CMAKE_CURRENT_SOURCE_DIR}/ipc/peers/BusPeer.cpp)
target_include_directories(ipc_bus_peer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ipc ${PROJECT_SOURCE_DIR}/tools/fakes/common)
target_link_libraries(ipc_bus_peer PRIVATE platform)
add_dependencies(platform_ipc_tests ipc_bus_peer)
target_compile_definitions(platform_ipc_tests PRIVATE IPC_BUS_PEER="$<TARGET_FILE:ipc_bus_peer>")

# The device tests talk to simulated devices on real pseudo-terminals.
if(TARGET platform_devices_tests)
  target_link_libraries(platform_devices_tests PRIVATE simharness)
endif()

# The windows tests synthesize Qt input and talk to the bus peer program.
target_link_libraries(platform_ui_tests PRIVATE Qt6::Test)
target_include_directories(platform_ui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ipc ${PROJECT_SOURCE_DIR}/tools/fakes/common)
add_dependencies(platform_ui_tests ipc_bus_peer)
target_compile_definitions(platform_ui_tests PRIVATE IPC_BUS_PEER="$<TARGET_FILE:ipc_bus_peer>")

# Document strings of the document template tests.
vamber_add_resources(platform_ui_tests MODULE UiTest
  SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/ui/resources/UiTest.en.rc)
target_include_directories(platform_ipc_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/fakes/common)

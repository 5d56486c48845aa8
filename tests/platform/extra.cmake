# Peer programs of the session-bus tests: real processes that own windows on the bus.
add_executable(ipc_bus_peer ${CMAKE_CURRENT_SOURCE_DIR}/ipc/peers/BusPeer.cpp)
target_include_directories(ipc_bus_peer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ipc)
target_link_libraries(ipc_bus_peer PRIVATE platform)
add_dependencies(platform_ipc_tests ipc_bus_peer)
target_compile_definitions(platform_ipc_tests PRIVATE IPC_BUS_PEER="$<TARGET_FILE:ipc_bus_peer>")

# The device tests talk to simulated devices on real pseudo-terminals.
if(TARGET platform_devices_tests)
  target_link_libraries(platform_devices_tests PRIVATE simharness)
endif()
